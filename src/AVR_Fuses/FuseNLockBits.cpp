// The fuse and lock-bit page: the model of the source's processor filled into "fusenlock.htm", its link commands, and the reads and writes through the Worker.
#include "AVR_Fuses/FuseNLockBits.h"

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "TELBO_BRENNIX_PKG/Worker.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "gui/SResources.h"
#include "html/SHtmlElement.h"
#include "html/SHtmlInputElement.h"
#include "html/SHtmlStyle.h"
#include "xml/SXmlTag.h"

namespace {

const char* const pageName = "fusenlock.htm";

// The settings keys of a byte's start value and check box; null for a byte without them.
const char* const startKeys[][3] = {
    {"lfuse", "fuseLow", "chkFuseLow"},
    {"hfuse", "fuseHigh", "chkFuseHigh"},
    {"efuse", "fuseExt", "chkFuseExt"},
    {"lock", "lock", "chkLock"},
};

// The option index of a clicked id's rest: a decimal number, else -1 (no option).
int optionIndex(const SString& text)
{
    if (text.isEmpty() || text.getLength() > 6)
        return -1;
    for (int i = 0; i < text.getLength(); ++i)
        if (text.getAt(i) < '0' || text.getAt(i) > '9')
            return -1;
    return text.toInt();
}

}  // namespace

FuseNLockBits::FuseNLockBits()
{
    windowClassName = "FuseNLockBits";
}

int FuseNLockBits::init()
{
    // A read or write still runs: its result belongs to the model it started with.
    if (busy) {
        debug.print("FuseNLockBits::init(..) abgewiesen: der Programmer arbeitet noch");
        return 0;
    }
    errorText = "";
    mcu = "";
    SMapStringToString params;
    int result = owner ? owner->readSourceParameters(params) : 0;
    if (result)
        owner->setBurnPriorities(params);
    SXmlTag* part = nullptr;
    if (result) {
        mcu = params.get("mcu");
        debug.print("FuseNLockBits::init(..) mcu=" + mcu);
        part = mcu.isEmpty() ? nullptr : avrMcuXml.getPart(mcu);
        if (!part || !part->isValid()) {
            result = 0;
            errorText = "Fehler: Für die ausgewählte MCU sind keine Daten vorhanden.";
        }
    }
    // Without a processor the model is emptied: nothing of the one before may reach this chip.
    fuses.init(result ? part : nullptr);
    if (!result) {
        mcu = "";
        return 0;
    }

    SMapStringToMem request;
    fuses.getRequestMap(request);
    avrMcuXml.setMcu(mcu);
    for (int i = 0; i < request.getCount(); ++i) {
        const SString& name = request.getKeyAt(i);
        SString value, check;
        for (const auto& keys : startKeys) {
            if (name == keys[0] && worker) {
                value = worker->config.get(keys[1]);
                check = worker->config.get(keys[2]);
            }
        }
        if (value.isEmpty())
            value = avrMcuXml.getFuseDefault(name, mcu);
        fuses.setOrgData(name, value, check);
    }
    return 1;
}

void FuseNLockBits::putInSite(const SString& html, const SString& id)
{
    SHtmlElement element(getDocument()->getElementById(id, 0));
    if (!element.isValid() || !element.put_innerHTML(html))
        debug.print("FuseNLockBits::putInSite(..) FEHLER: Tag '" + id + "' nicht gefunden.");
}

void FuseNLockBits::showWait(int show)
{
    SHtmlElement element(getDocument()->getElementById("pleaseWait", 0));
    SDispatch style;
    if (element.isValid() && element.get_style(&style))
        SHtmlStyle(style).put_display(show ? "" : "none");
}

void FuseNLockBits::reloadContent(const SString& url)
{
    debug.print("FuseNLockBits::reloadContent(..) url=" + url);
    SString tabs = fuses.getTabsHtml();
    if (!errorText.isEmpty())
        tabs = "<p class='fehler'>" + SString::escapeHtml(errorText) + "</p>" + tabs;
    putInSite(tabs, "BYTETABS");
    putInSite(worker ? worker->getDisplayString(1) : SString(), "processorname");
    SHtmlElement templateElement(getDocument()->getElementById("pagetemplate", 0));
    SString pageTemplate;
    if (templateElement.isValid())
        templateElement.get_innerHTML(pageTemplate);
    if (pageTemplate.isEmpty())
        return;
    putInSite(fuses.getPagesHtml(pageTemplate), "pages");
    SHtmlElement button(getDocument()->getElementById("id_js_button", 0));
    if (button.isValid())
        button.click();
}

void FuseNLockBits::setFuse(const SString& id)
{
    SString decoded = id;
    decoded.decodeUrl();
    int toggle = 0;
    SHtmlElement element(getDocument()->getElementById(decoded, 0));
    SString tag, type;
    if (element.isValid() && element.get_tagName(tag) && tag.compare("input", 1) == 0 &&
        SHtmlInputElement(element.getInterface()).get_type(type))
        toggle = type == "checkbox";
    int bar = decoded.find('|');
    if (bar < 0)
        return;
    SString name = decoded.left(bar);
    SString table = fuses.setOption(name, optionIndex(decoded.mid(bar + 1)), toggle);
    if (!table.isEmpty())
        putInSite(table, name);
}

int FuseNLockBits::onBeforeNavigate2(const SDispatch&, const SString& url, const SString&, const SVariant&,
                                     const SString&)
{
    if (!url.startsWith("kiv:"))
        return 0;
    // The command may pump messages and show boxes: it runs from the queue.
    postLink(url);
    return 1;
}

void FuseNLockBits::onPostedLink(const SString& url)
{
    if (busy) {
        debug.print("FuseNLockBits::onBeforeNavigate2(..) abgewiesen, der Programmer arbeitet noch: " + url);
        if (url.startsWith("kiv:setFuse:"))
            clickRefused = 1;
        return;
    }
    if (url.startsWith("kiv:cmd:exit")) {
        shown = 0;
        if (owner) {
            owner->clearOutput();
            owner->layoutPanes();
        }
    } else if (url.startsWith("kiv:setFuse:")) {
        SString id = url;
        id.cutToken(":");
        id.cutToken(":");
        setFuse(id);
    } else if (url.startsWith("kiv:cmd:fuse:saveChanges")) {
        saveChanges();
    } else if (url.startsWith("kiv:cmd:showPage:options")) {
    } else if (url.startsWith("kiv:cmd:fuse:setDefaults")) {
        applyFactoryDefaults();
    } else if (url.startsWith("kiv:cmd:fuse:writeFuses")) {
        writeToChip();
    } else if (url.startsWith("kiv:cmd:fuse:readHW")) {
        readFromChip();
    } else {
        debug.print("FuseNLockBits::onBeforeNavigate2(..) unbehandlter KIV-Link - " + url);
    }
}

void FuseNLockBits::onDocumentComplete(const SDispatch&, const SString& url)
{
    if (url.find(pageName, 0, 1) < 0) {
        // Another document in the page while it is shown: the page itself again.
        if (shown)
            navigate(SFileSystem::getFileUrl(globalResources.getFile(pageName)));
        return;
    }
    loadedUrl = url;
    if (handle)
        PostMessage(handle, loadedMessage, 0, 0);
}

LRESULT FuseNLockBits::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result)
{
    if (window && window == handle && message == loadedMessage) {
        reloadContent(loadedUrl);
        return 0;
    }
    return SIEControl::wndProc(window, message, wParam, lParam, handled, result);
}

void FuseNLockBits::applyFactoryDefaults()
{
    SMapStringToMem request;
    fuses.getRequestMap(request);
    for (int i = 0; i < request.getCount(); ++i)
        fuses.setValue(request.getKeyAt(i), avrMcuXml.getFuseDefault(request.getKeyAt(i), mcu));
    reloadContent(loadedUrl);
}

void FuseNLockBits::readFromChip()
{
    SMapStringToMem values;
    fuses.getRequestMap(values);
    if (values.getCount() == 0) {
        messageBox(errorText.isEmpty() ? SString("Dieser Controller hat keine Fuses, die gelesen werden können.")
                                       : errorText,
                   "Fehler", MB_ICONERROR);
        return;
    }
    if (!runJob("read", values)) {
        messageBox("Die Fuses konnten nicht ausgelesen werden.", "Fehler", MB_ICONERROR);
        return;
    }
    // What ISP reads of a byte it cannot read is no value: the model leaves such a byte as it is.
    fuses.setFuses(values);
    reloadContent(loadedUrl);
}

void FuseNLockBits::writeToChip()
{
    SMapStringToMem values;
    int complete = fuses.getWriteData(values);
    if (!mayWrite(values, complete))
        return;
    if (runJob("write", values))
        messageBox("Die Fuses wurden geschrieben.", "Fertig", MB_ICONINFORMATION);
    else
        messageBox("Die Fuses konnten nicht geschrieben werden.", "Fehler", MB_ICONERROR);
}

void FuseNLockBits::saveChanges()
{
    SMapStringToMem values;
    int complete = fuses.getCurrentData(values);
    if (mayWrite(values, complete)) {
        if (runJob("write", values)) {
            messageBox("Die Fusebits wurden geschrieben.", "Fertig", MB_ICONINFORMATION);
        } else {
            fuses.errorText = "Fehler: Beim Schreiben der Fuses.";
            messageBox(fuses.errorText, "Fehler", MB_ICONINFORMATION);
        }
    }
    putInSite(fuses.getTabsHtml(), "BYTETABS");
}

int FuseNLockBits::mayWrite(SMapStringToMem& values, int complete)
{
    if (!complete) {
        messageBox("Die Fuses wurden nicht geschrieben: Der Wert von " + fuses.getUnknownBytes() +
                       " ist unbekannt. Bitte lesen Sie die Fuses aus dem Controller oder setzen Sie die "
                       "Werkseinstellung.",
                   "Fehler", MB_ICONERROR);
        return 0;
    }
    // After a read-out only what the user changed goes to the chip.
    fuses.leaveOutUnchanged(values);
    if (values.getCount() == 0) {
        messageBox("Es sind keine Änderungen zum Schreiben vorhanden.", "Fertig", MB_ICONINFORMATION);
        return 0;
    }
    // A programmer that cannot reach the fuses refuses the write itself, with its reason.
    if (!worker || !worker->reachesFuses())
        return 1;
    const UINT question = MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2;
    SString unread = fuses.getUnreadBytes(values);
    if (!unread.isEmpty() &&
        messageBox(SString("³³fusesNotRead³³Die Werte von ") + unread +
                       SString("³³fusesNotReadWhy³³ wurden nicht aus dem Controller gelesen, sondern stammen aus den "
                               "Einstellungen oder der Werkseinstellung. Geschrieben ersetzen sie alles, was der "
                               "Controller jetzt enthält, auch was Sie hier nicht geändert haben. Mit „Nein“ und "
                               "„Auslesen“ gehen Sie von den Werten des Controllers aus.\r\n\r\nSollen die Fuses "
                               "trotzdem geschrieben werden?"),
                   "Warnung", question) != IDYES)
        return 0;
    SStringList warnings = fuses.getWarnings(values);
    if (warnings.getCount() > 0 &&
        messageBox(SString("³³fuseWarnings³³Mit diesen Fuses ist der Controller danach womöglich nicht mehr "
                           "erreichbar:") +
                       "\r\n\r\n" + warnings.join("\r\n\r\n") +
                       SString("³³fuseWarningsAsk³³\r\n\r\nSollen die Fuses trotzdem geschrieben werden?"),
                   "Warnung", question) != IDYES)
        return 0;
    return 1;
}

int FuseNLockBits::runJob(const char* operation, SMapStringToMem& values)
{
    busy = 1;
    clickRefused = 0;
    putInSite("", "meldungen");
    showWait(1);
    int ok = worker ? worker->executeFuses(operation, values) : 0;
    showWait(0);
    showJobOutput();
    busy = 0;
    // The page shows a click the model did not take.
    if (clickRefused)
        reloadContent(loadedUrl);
    return ok;
}

void FuseNLockBits::showJobOutput()
{
    if (!worker)
        return;
    SString lines, text;
    while (worker->outputManager.getNext(text, 0)) {
        text.replace("\r", "");
        text.replace("\n", "<br>");
        if (!text.isEmpty())
            lines += "<div>" + text + "</div>";
        text = "";
    }
    putInSite(lines, "meldungen");
}
