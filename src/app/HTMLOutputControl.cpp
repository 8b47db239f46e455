// The output pane's HTML view: the tool run, the growing page, its scroll anchors and its links.
#include "app/HTMLOutputControl.h"

#include <algorithm>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFile.h"
#include "KIV_UTIL/SError.h"
#include "app/HTMLOutputWindow.h"
#include "gui/SResources.h"
#include "html/DomRegistry.h"
#include "platform/MessageQueue.h"

namespace {

// The web process starts with the control; its blank page may take this long to load.
constexpr int blankPageTimeoutMs = 30000;
const char linkScheme[] = "tumo:";
// Lines of a block of the page (the style page guesses a block's height from this number).
constexpr int blockLines = 200;

}  // namespace

HTMLOutputControl::HTMLOutputControl()
{
    windowClassName = "HTMLOutputControl";
}

// The run list's destructor ends a tool that still runs.
HTMLOutputControl::~HTMLOutputControl() = default;

int HTMLOutputControl::runTool(const SString& program, const SString& arguments, const SString& directory)
{
    int started = runAndWait(program, arguments, directory);
    onOutput();
    // An unfinished last line; the runner hands it over as a line once the tool has ended.
    debug.print("Output: " + outputBuffer);
    if (!outputBuffer.isEmpty()) {
        writeln(converter.makeHtml(outputBuffer));
        outputBuffer = "";
    }
    return started;
}

int HTMLOutputControl::write(const SString& html)
{
    return writeText(html, false);
}

int HTMLOutputControl::writeln(const SString& html)
{
    return writeText(html, true);
}

int HTMLOutputControl::writeText(const SString& html, bool line)
{
    // A write into the blank page while it still loads would be undone when its load ends.
    if (getView() && getFinishedLoads() == 0)
        waitForLoads(1, blankPageTimeoutMs);
    if (resetPending)
        initHtmlOutputWindow();
    return writeToPage(line ? html + "\n" : html);
}

int HTMLOutputControl::writeToPage(const SString& html)
{
    // The pane only grows: no write waits for the page, and every later script runs after it.
    return postJS("document.write(" + DomRegistry::quote(html) + ")") ? 1 : 0;
}

void HTMLOutputControl::scrollToEnd()
{
    SString id;
    id.format("anchor%03d", anchorCounter++);
    write("<span id='" + id + "'></span><script type='text/javascript'>\r\n<!--\r\nvar el = document.all." + id +
          "\r\nif(el)\r\nel.scrollIntoView(true)\r\n//-->\r\n</script>\r\n");
}

void HTMLOutputControl::clearPage()
{
    clearOutput();
    resetPending = 1;
    postJS("document.write(''); document.close();");
    initHtmlOutputWindow();
}

int HTMLOutputControl::initHtmlOutputWindow()
{
    anchorCounter = 0;
    resetPending = 0;
    SString errorText;
    SString text = SFile::readFile(globalResources.getFile(stylePage), &errorText);
    if (text.isEmpty())
        error.show("HTMLOutputControl::initHtmlOutputWindow(..): \r\nDatei nicht gefunden: " + stylePage + "\r\n" +
                       errorText,
                   0, "Fehler !", MB_ICONERROR);
    return writeToPage(text);
}

int HTMLOutputControl::cancelRun()
{
    return cancel();
}

void HTMLOutputControl::onOutput()
{
    // All complete lines of this poll in one batch: one write, one anchor. A long batch goes in
    // as blocks that the page lays out only while they are in view (div.block of the style
    // page), each guessed at its height until then; its last lines, at least a block's worth,
    // stay an ordinary table, so that the end the pane scrolls to is laid out as it is.
    int count = lines.getCount();
    int blocks = std::max(0, count / blockLines - 1);
    SString text, html;
    for (int first = 0; first < count;) {
        int end = first < blocks * blockLines ? first + blockLines : count;
        SString part;
        for (int i = first; i < end; ++i) {
            part += lines.getAt(i);
            part += "\n";
        }
        part.replace("\r", "");
        text += part;
        SString table = converter.makeHtml(part);
        html += end < count ? "<div class='block'>" + table + "</div>" : table;
        first = end;
    }
    lines.removeAll();
    if (text.isEmpty())
        return;
    SString logged = text;
    logged.replace("\n", "\r\n");
    debug.print("Output: " + logged);
    writeln(html);
    scrollToEnd();
}

void HTMLOutputControl::onEntryStarted(const SString& title, const SString&)
{
    if (auto* window = dynamic_cast<HTMLOutputWindow*>(SIEControl::getParent()))
        window->showCancelButton();
    onOutput();
    write(SString::escapeHtml(title) + "...........<br>");
    scrollToEnd();
}

void HTMLOutputControl::onListFinished() {}

int HTMLOutputControl::onBeforeNavigate2(const SDispatch&, const SString& url, const SString&, const SVariant&,
                                         const SString&)
{
    if (!url.startsWith(linkScheme))
        return 0;
    // The view escapes what an address cannot carry (umlauts of file names among it).
    SString link = url.mid(SString(linkScheme).getLength());
    link.decodeUrl();
    pendingLinks.add(link);
    PostMessage(SIEControl::handle, OUTPUT_FOLLOW_LINK, 0, 0);
    return 1;
}

void HTMLOutputControl::onDocumentComplete(const SDispatch&, const SString& url)
{
    if (url == "about:blank")
        initHtmlOutputWindow();
}

LRESULT HTMLOutputControl::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled,
                                   LRESULT result)
{
    if (message == OUTPUT_FOLLOW_LINK && window == SIEControl::handle) {
        followLinks();
        return 0;
    }
    return SIEControl::wndProc(window, message, wParam, lParam, handled, result);
}

void HTMLOutputControl::followLinks()
{
    while (pendingLinks.getCount() > 0) {
        SString link = pendingLinks.getAt(0);
        pendingLinks.removeAt(0);
        if (auto* window = dynamic_cast<HTMLOutputWindow*>(SIEControl::getParent()))
            window->notifyLink(link);
    }
}
