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
// avrdude's output reads &quot; here.
const Replacement rows[] = {
    // A USB programmer found: its name and the last four digits of its serial number as port.
    {"/^\\s*avrdude: usbdev_open\\(\\): Found ([^,]*), serno: [0-9a-f]+([0-9a-f][0-9a-f])([0-9a-f][0-9a-f])/i",
     "gefunden: <b>{{1}}</b> an <b>usb:{{2}}:{{3}}</b>&nbsp;<a href=\"kiv:cmd:setPort:usb:{{2}}:{{3}}\">"
     "&uuml;bernehmen</a>"},
    {"/avrdude(?: error)?: expected signature for (\\S*) is (\\w\\w\\s\\w\\w\\s\\w\\w)/i",
     "Der gefundene Prozessor ist kein {{1}}."},
    {"/\\s*double check chip,? or use -f to override this check\\.?\\r?\\n?/i", ""},
    {"/avrdude: usbdev_open\\(\\):/i", "USB Device:"},
    {"/^\\s*using /i", ""},
    {"/avrdude:/i", ""},
    {"/^\\s*(?:avrdude error:\\s*)?(?:Double check connections and try again, or use -F to override|- double check "
     "the connections and try again)[^\\n]*/i",
     "Bitte überprüfen Sie den Anschluss und ihre Einstellungen genau."},
    {"/^\\s*(?:- use -F to override )?this check/i", ""},
    {"/^\\s*(?:avrdude error:\\s*)?AVR device not responding[^\\n]*/i", ""},
    {"/^\\s*(?:avrdude error:\\s*)?initialization failed[^\\n]*/i", "Initialisierung fehlgeschlagen."},
    {"/usb:[?]{2}:[?]{2}/i", "<i>unbekannt</i>"},
    {"/\\*\\*\\*failed;/i", "FEHLER"},
    {"/ISP-Speed: (\\d*) ok/i", "ISP-Speed: <a&nbsp;href=\"kiv:cmd:setIspSpeed:{{1}}\">{{1}}</a> ok"},
    {"/Parallel-Speed: (\\d*) ok/i", "Parallel-Speed: <a&nbsp;href=\"kiv:cmd:setParSpeed:{{1}}\">{{1}}</a> ok"},
    {"/found \\d+ busses[^\\n]*\\n?/i", ""},
    // The banner's lines, where avrdude prints them: at their start, not in a file name.
    {"/^\\s*Version [^\\n]*\\n?/i", ""},
    {"/^\\s*Copyright (?:\\(c\\)|the )[^\\n]*\\n?/i", ""},
    {"/^\\s*see https?:\\S*AUTHORS[^\\n]*\\n?/i", ""},
    {"/(?:system wide|user) configuration file[^\\n]*\\n?/i", ""},
    {"/USB Device: did not find any(?: \\(matching\\))? USB device &quot;usb(?::\\?\\?\\?\\?)?&quot;[^\\n]*\\n?/i", ""},
    {"/there are no sections to be copied!/i", ""},
    {"/Device code:[^\\n]*\\n?/i", ""},
    {"/Programmer supports the following devices:[^\\n]*\\n?/i", ""},
    {"/avr device initialized and ready to accept instructions[^\\n]*\\n?/i", ""},
    {"/device signature =[^\\n]*\\n?/i", ""},
    {"/avrdude done\\.  thank you[^\\n]*\\n?/i", ""},
    {"/verification error[,;][^\\n]*\\n?/i", ""},
    // The notes around an image that is read or written.
    {"/^\\s*Note: \\S+ memory has been specified, an erase cycle will be performed[^\\n]*\\n?/i", ""},
    {"/^\\s*To disable this feature, specify the -D option[^\\n]*\\n?/i", ""},
    {"/^\\s*with \\d+ bytes? in \\d+ sections? within [^\\n]*\\n?/i", ""},
    {"/^\\s*\\d+ pages? and \\d+ pad bytes?[^\\n]*\\n?/i", ""},
    // Progress bars, as avrdude writes them into a pipe: one line when the step has ended.
    {"/^\\s*Writing \\| [#\\- ]*\\| (\\d+)% ([\\d.]+) ?s/i", "Schreiben: {{1}} % in {{2}} s"},
    {"/^\\s*Reading \\| [#\\- ]*\\| (\\d+)% ([\\d.]+) ?s/i", "Lesen: {{1}} % in {{2}} s"},
    {"/^\\s*Erasing \\| [#\\- ]*\\| (\\d+)% ([\\d.]+) ?s/i", "Löschen: {{1}} % in {{2}} s"},
    {"/^\\s*(\\d+) bytes? of (\\w+) written/i", "{{1}} Bytes {{2}} geschrieben"},
    {"/^\\s*(\\d+) bytes? of (\\w+) verified/i", "{{1}} Bytes {{2}} überprüft"},
    {"/^\\s*erasing chip/i", "Der Chip wird gelöscht"},
    {"/^\\s*reading input file ([^\\r\\n]*) for (\\w+)/i", "Die Datei {{1}} wird für {{2}} gelesen"},
    {"/^\\s*writing output file ([^\\r\\n]*)/i", "Die Datei {{1}} wird geschrieben"},
    {"/^\\s*reading (\\w+) memory \\.\\.\\./i", "{{1}} wird gelesen"},
    {"/^\\s*writing (\\d+) bytes? (\\w+) \\.\\.\\./i", "{{1}} Bytes {{2}} werden geschrieben"},
    {"/^\\s*verifying (\\w+) memory against ([^\\r\\n]*)/i", "{{1}} wird mit {{2}} verglichen"},
    // Prefixes, also with the function that reports ("avrdude main() error:").
    {"/avrdude(?: \\w+\\(\\))? OS error:/i", "Systemfehler:"},
    {"/avrdude(?: \\w+\\(\\))? error:/i", "Fehler:"},
    {"/avrdude(?: \\w+\\(\\))? warning:/i", "Warnung:"},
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
