// The output manager's queue and events, and the avrdude output filter with its table of replacements.
#include "TELBO_BRENNIX_PKG/OutputManager.h"

#include <memory>

#include "KIV_EVENT/SEvent.h"
#include "KIV_UTIL/SRegExp.h"

namespace {

struct Replacement {
    const char* pattern;
    const char* replacement;
};

// avrdude 7.1's lines ("avrdude: ", "avrdude error: ", progress bars) and those of the USB
// programmers, in order. Texts from the console agent arrive HTML-escaped, so a quote in
// avrdude's output reads &quot; here. avrdude prints its phrases at a line's start ("m": after
// every line feed of a text): the same words further into a line (a file name) are not its, and
// a row that removes a whole line removes its line end with it, never the line end before it.
const Replacement rows[] = {
    // A USB programmer found: its name and the last four digits of its serial number as port.
    {"/^\\s*avrdude: usbdev_open\\(\\): Found ([^,]*), serno: [0-9a-f]+([0-9a-f][0-9a-f])([0-9a-f][0-9a-f])/i",
     "gefunden: <b>{{1}}</b> an <b>usb:{{2}}:{{3}}</b>&nbsp;<a href=\"kiv:cmd:setPort:usb:{{2}}:{{3}}\">"
     "&uuml;bernehmen</a>"},
    {"/^[ \\t]*avrdude(?: error)?: expected signature for (\\S*) is (\\w\\w\\s\\w\\w\\s\\w\\w)/im",
     "Der gefundene Prozessor ist kein {{1}}."},
    {"/^[ \\t]*double check chip,? or use -f to override this check[^\\n]*\\n?/im", ""},
    {"/^[ \\t]*avrdude: usbdev_open\\(\\):/im", "USB Device:"},
    {"/^[ \\t]*using /im", ""},
    {"/^[ \\t]*avrdude:/im", ""},
    {"/^[ \\t]*(?:avrdude error:[ \\t]*)?(?:Double check connections and try again, or use -F to override|- double "
     "check the connections and try again)[^\\r\\n]*/im",
     "Bitte überprüfen Sie den Anschluss und ihre Einstellungen genau."},
    {"/^[ \\t]*(?:- use -F to override )?this check[^\\n]*\\n?/im", ""},
    {"/^[ \\t]*(?:avrdude error:[ \\t]*)?AVR device not responding[^\\n]*\\n?/im", ""},
    {"/^[ \\t]*(?:avrdude error:[ \\t]*)?initialization failed[^\\r\\n]*/im", "Initialisierung fehlgeschlagen."},
    {"/usb:[?]{2}:[?]{2}/i", "<i>unbekannt</i>"},
    {"/\\*\\*\\*failed;/i", "FEHLER"},
    {"/ISP-Speed: (\\d*) ok/i", "ISP-Speed: <a&nbsp;href=\"kiv:cmd:setIspSpeed:{{1}}\">{{1}}</a> ok"},
    {"/Parallel-Speed: (\\d*) ok/i", "Parallel-Speed: <a&nbsp;href=\"kiv:cmd:setParSpeed:{{1}}\">{{1}}</a> ok"},
    {"/^[ \\t]*found \\d+ busses[^\\n]*\\n?/im", ""},
    {"/^[ \\t]*Version [^\\n]*\\n?/im", ""},
    {"/^[ \\t]*Copyright (?:\\(c\\)|the )[^\\n]*\\n?/im", ""},
    {"/^[ \\t]*see https?:\\S*AUTHORS[^\\n]*\\n?/im", ""},
    {"/^[ \\t]*(?:system wide|user) configuration file[^\\n]*\\n?/im", ""},
    {"/^[ \\t]*USB Device: did not find any(?: \\(matching\\))? USB device "
     "&quot;usb(?::\\?\\?\\?\\?)?&quot;[^\\n]*\\n?/im",
     ""},
    {"/there are no sections to be copied!/i", ""},
    {"/^[ \\t]*Device code:[^\\n]*\\n?/im", ""},
    {"/^[ \\t]*Programmer supports the following devices:[^\\n]*\\n?/im", ""},
    {"/^[ \\t]*avr device initialized and ready to accept instructions[^\\n]*\\n?/im", ""},
    {"/^[ \\t]*device signature =[^\\n]*\\n?/im", ""},
    {"/^[ \\t]*avrdude done\\.  thank you[^\\n]*\\n?/im", ""},
    {"/^[ \\t]*verification error[,;][^\\n]*\\n?/im", ""},
    // The notes around an image that is read or written.
    {"/^[ \\t]*Note: \\S+ memory has been specified, an erase cycle will be performed[^\\n]*\\n?/im", ""},
    {"/^[ \\t]*To disable this feature, specify the -D option[^\\n]*\\n?/im", ""},
    {"/^[ \\t]*with \\d+ bytes? in \\d+ sections? within [^\\n]*\\n?/im", ""},
    {"/^[ \\t]*\\d+ pages? and \\d+ pad bytes?[^\\n]*\\n?/im", ""},
    // Progress bars, as avrdude writes them into a pipe: one line when the step has ended.
    {"/^[ \\t]*Writing \\| [#\\- ]*\\| (\\d+)% ([\\d.]+) ?s/im", "Schreiben: {{1}} % in {{2}} s"},
    {"/^[ \\t]*Reading \\| [#\\- ]*\\| (\\d+)% ([\\d.]+) ?s/im", "Lesen: {{1}} % in {{2}} s"},
    {"/^[ \\t]*Erasing \\| [#\\- ]*\\| (\\d+)% ([\\d.]+) ?s/im", "Löschen: {{1}} % in {{2}} s"},
    {"/^[ \\t]*(\\d+) bytes? of (\\w+) written/im", "{{1}} Bytes {{2}} geschrieben"},
    {"/^[ \\t]*(\\d+) bytes? of (\\w+) verified/im", "{{1}} Bytes {{2}} überprüft"},
    {"/^[ \\t]*erasing chip/im", "Der Chip wird gelöscht"},
    {"/^[ \\t]*reading input file ([^\\r\\n]*) for (\\w+)/im", "Die Datei {{1}} wird für {{2}} gelesen"},
    {"/^[ \\t]*writing output file ([^\\r\\n]*)/im", "Die Datei {{1}} wird geschrieben"},
    {"/^[ \\t]*reading (\\w+) memory \\.\\.\\./im", "{{1}} wird gelesen"},
    {"/^[ \\t]*writing (\\d+) bytes? (\\w+) \\.\\.\\./im", "{{1}} Bytes {{2}} werden geschrieben"},
    {"/^[ \\t]*verifying (\\w+) memory against ([^\\r\\n]*)/im", "{{1}} wird mit {{2}} verglichen"},
    // Prefixes, also with the function that reports ("avrdude main() error:").
    {"/^[ \\t]*avrdude(?: \\w+\\(\\))? OS error:/im", "Systemfehler:"},
    {"/^[ \\t]*avrdude(?: \\w+\\(\\))? error:/im", "Fehler:"},
    {"/^[ \\t]*avrdude(?: \\w+\\(\\))? warning:/im", "Warnung:"},
};

// Leading blank lines, and a text of blanks only.
const Replacement blankRows[] = {
    {"/^\\s*\\n/i", ""},
    {"/^\\s*$/i", ""},
};

// The filter's state, one for the process: the compiled rows and the held text.
struct FilterState {
    std::mutex mutex;
    std::unique_ptr<SRegExp> compiled[std::size(rows)];
    std::unique_ptr<SRegExp> blanks[std::size(blankRows)];
    SString held;

    FilterState()
    {
        for (size_t i = 0; i < std::size(rows); ++i) {
            compiled[i] = std::make_unique<SRegExp>();
            compiled[i]->setPattern(rows[i].pattern);
        }
        for (size_t i = 0; i < std::size(blankRows); ++i) {
            blanks[i] = std::make_unique<SRegExp>();
            blanks[i]->setPattern(blankRows[i].pattern);
        }
    }
};

FilterState& filterState()
{
    static FilterState state;
    return state;
}

}  // namespace

OutputManager::OutputManager() : jobStatus(3) {}

OutputManager::~OutputManager() = default;

// No "found" flag that empties the text after a found USB programmer: that text is avrdude's
// next line (the next programmer found, or the failure the user has to read), and a line the
// filter swallows unseen is lost output. Row 1 rewrites the found line itself.
SString OutputManager::filterDudeOutput(const SString& text)
{
    FilterState& state = filterState();
    std::lock_guard<std::mutex> lock(state.mutex);
    SString result = text;
    for (size_t i = 0; i < std::size(rows); ++i)
        result = state.compiled[i]->replace(result, rows[i].replacement);
    // Blank lines are removed once one text has kept its line end.
    if (state.held.endsWith("\n")) {
        for (size_t i = 0; i < std::size(blankRows); ++i)
            result = state.blanks[i]->replace(result, blankRows[i].replacement);
    } else {
        state.held = result;
    }
    return result;
}

void OutputManager::queue(int kind, const SString& text)
{
    std::lock_guard<std::mutex> lock(bufferMutex);
    OutputPart& part = buffer.getAt(buffer.add());
    part.kind = kind;
    // Appended, not assigned: the text is not looked up in the localisation table again.
    part.text.append(text);
}

void OutputManager::outText(const SString& text)
{
    queue(OutputPart::kindText, filterDudeOutput(text + "\r\n"));
}

void OutputManager::outRaw(const SString& text)
{
    SString filtered = filterDudeOutput(text);
    if (!filtered.isEmpty())
        queue(OutputPart::kindRaw, filtered);
}

void OutputManager::outError(const SString& text)
{
    queue(OutputPart::kindError, filterDudeOutput(SString("³³failure³³Fehler: ") + text));
}

void OutputManager::outStatus(const SString& record)
{
    queue(OutputPart::kindStatus, record);
}

void OutputManager::outProgressTotal(int) {}

void OutputManager::outProgressJob(int) {}

int OutputManager::getNext(SString& text, int kind)
{
    if (kind == OutputPart::kindStatus)
        return getNextStatus(text);
    std::lock_guard<std::mutex> lock(bufferMutex);
    for (int i = 0; i < buffer.getCount(); ++i) {
        OutputPart& part = buffer.getAt(i);
        if (kind == OutputPart::kindNone ? part.kind != OutputPart::kindStatus : part.kind == kind) {
            text.append(part.text);
            buffer.removeAt(i);
            return 1;
        }
    }
    return 0;
}

int OutputManager::getNextStatus(SString& text)
{
    std::lock_guard<std::mutex> lock(bufferMutex);
    for (int i = 0; i < buffer.getCount(); ++i) {
        if (buffer.getAt(i).kind == OutputPart::kindStatus) {
            text = "";
            text.append(buffer.getAt(i).text);
            buffer.removeAt(i);
            return 1;
        }
    }
    return 0;
}

void OutputManager::sendOwnEvent(int code, int value)
{
    SEvent event;
    event.eventClass = eventClass;
    event.code = code;
    // The second value, behind the third text, carries the status.
    event.value2 = value;
    sendEvent(&event);
}

void OutputManager::setStatus(int status)
{
    jobStatus = status;
    sendOwnEvent(eventStatus, status);
}

void OutputManager::clear()
{
    {
        std::lock_guard<std::mutex> lock(bufferMutex);
        buffer.removeAll();
    }
    sendOwnEvent(eventCleared, 0);
}

void OutputManager::onOutput()
{
    SString line;
    while (getLine(line)) {
        line.encodeHtml();
        outText(line);
    }
}
