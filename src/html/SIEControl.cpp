// The HTML view control: navigation, scripts, focus, keys, the context-menu rule and page events.
#include "html/SIEControl.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_UTIL/SError.h"
#include "gui/SApplication.h"
#include "html/SHtmlElement.h"
#include "html/SHtmlInputElement.h"
#include "html/SHtmlSelectElement.h"
#include "html/SHtmlWindow2.h"
#include "platform/MainContext.h"
#include "platform/Shell.h"

namespace {

SString schemeOf(const std::string& uri)
{
    size_t colon = uri.find(':');
    SString scheme = colon == std::string::npos ? SString() : SString::fromBytes(uri.data(), static_cast<int>(colon));
    return scheme.toLower();
}

SString text(const std::string& bytes)
{
    return SString::fromBytes(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

SIEControl::SIEControl()
{
    windowClassName = "SIEControl";
    style = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    controlFlag = 1;
}

SIEControl::~SIEControl()
{
    if (created)
        destroyBrowser();
}

int SIEControl::createWindow(SWindow* newParent)
{
    if (!isBrowserUsable())
        return 1;
    createBrowser(newParent);
    return 1;
}

void SIEControl::createBrowser(SWindow* newParent)
{
    if (!SWindow::createWindow(newParent))
        return;
    platform::WebViewEvents& events = *this;
    view = std::make_unique<platform::WebView>(handle, events, DomRegistry::script());
    registry = std::make_shared<DomRegistry>(*view);
    application.addAcceleratorWindow(handle);
    navigate("about:blank");
}

void SIEControl::destroyBrowser()
{
    document.attach(SDispatch());
    registry.reset();
    view.reset();
}

void SIEControl::navigate(const SString& url)
{
    if (!view)
        return;
    loadFailed = false;
    view->loadUri(std::string(url.getBuffer(), url.getLength()), !showsOwnPage());
}

void SIEControl::showHtml(const SString& html, const SString& baseUrl)
{
    if (!view)
        return;
    loadFailed = false;
    SString shown = DomRegistry::pageText(html);
    view->loadHtml(std::string(shown.getBuffer(), shown.getLength()), std::string(baseUrl.getBuffer(), baseUrl.getLength()),
                   !showsOwnPage());
}

bool SIEControl::waitForLoads(int count, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (finishedLoads < count) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0)
            return false;
        platform::waitForEvents(static_cast<int>(left));
    }
    return true;
}

SHtmlDocument2* SIEControl::getDocument()
{
    // The member follows the document shown; before the first one has committed the registry waits.
    if (registry && !document.isValid()) {
        if (registry->waitForDocument())
            document.attach(registry->document());
        else
            error.show("Das Dokument-Objekt konnte nicht ermittelt werden", 0, "Fehler !", MB_ICONERROR);
    }
    return &document;
}

void SIEControl::sendJS(const SString& code)
{
    SHtmlWindow2 window(getDocument()->getParentWindow());
    SVariant result;
    if (!window.execScript(code, "javascript", result))
        debug.print("FEHLER: SIEControl::sendJS(..) win.execScript('" + code + "')");
}

bool SIEControl::postJS(const SString& code)
{
    if (!view || !getDocument()->isValid())
        return false;
    view->run(std::string(code.getBuffer(), static_cast<size_t>(code.getLength())));
    return true;
}

void SIEControl::postLink(const SString& url)
{
    if (!handle)
        return;
    postedLinks.push_back(url);
    PostMessage(handle, KIVM_POSTED_LINK, 0, 0);
}

void SIEControl::focusDocument()
{
    if (!view)
        return;
    view->focus();
    SHtmlWindow2 window;
    getDocument()->get_parentWindow(window.getAddress());
    if (window.isValid())
        window.focus();
}

// Keys typed into the page come through the queue; when dispatched they go on to the view, so
// nothing is consumed here. Enter and F5 never were: they take the loop's ordinary path.
int SIEControl::translateAccelerator(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

// Keys dispatched to the control belong to the page: the default procedure hands them back to the
// view, and the framework's key handling, which passes unused keys to the parent, stays out.
LRESULT SIEControl::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result)
{
    if (window && window == handle && message == KIVM_POSTED_LINK && !postedLinks.empty()) {
        SString url = postedLinks.front();
        postedLinks.pop_front();
        onPostedLink(url);
        return 0;
    }
    if (window && window == handle && view && (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR ||
                                               message == WM_SYSKEYDOWN || message == WM_SYSKEYUP))
        return DefWindowProc(window, message, wParam, lParam);
    return SWindow::wndProc(window, message, wParam, lParam, handled, result);
}

int SIEControl::onContextMenu(SHtmlEventObj* event)
{
    debug.print("SIEControl::onContextMenu(..)");
    if (!contextMenuFilter)
        return 0;
    SHtmlEventObj copy(*event);
    int allow = 0;
    SDispatch source;
    copy.get_srcElement(&source);
    SHtmlElement element(source);
    if (element.isValid()) {
        SString tag;
        element.get_tagName(tag);
        if (tag == "TEXTAREA") {
            allow = 1;
        } else if (tag == "INPUT") {
            SHtmlInputElement input(element.getInterface());
            SString type;
            input.get_type(type);
            allow = type == "text" || type == "password" || type == "file";
        }
    }
    copy.put_returnValue(SVariant(allow));
    return 0;
}

HRESULT SIEControl::onView(void (platform::WebView::*action)())
{
    if (!view)
        return E_FAIL;
    (view.get()->*action)();
    return S_OK;
}

HRESULT SIEControl::goBack()
{
    return onView(&platform::WebView::goBack);
}

HRESULT SIEControl::goForward()
{
    return onView(&platform::WebView::goForward);
}

// There is no home or search page of the engine's own.
HRESULT SIEControl::goHome()
{
    return E_NOTIMPL;
}

HRESULT SIEControl::goSearch()
{
    return E_NOTIMPL;
}

HRESULT SIEControl::refresh()
{
    return onView(&platform::WebView::reload);
}

HRESULT SIEControl::stop()
{
    return onView(&platform::WebView::stop);
}

int SIEControl::forValueElement(const SString& id, const char* operation, SString& value, bool write)
{
    SHtmlElement element(getDocument()->getElementById(id, 0));
    if (!element.isValid())
        return 0;
    SString tag;
    element.get_tagName(tag);
    if (tag.compare("select", 1) == 0) {
        SHtmlSelectElement select(element.getInterface());
        write ? select.put_value(value) : select.get_value(value);
    } else if (tag.compare("input", 1) == 0) {
        SHtmlInputElement input(element.getInterface());
        write ? input.put_value(value) : input.get_value(value);
    } else {
        debug.print(SString("SIEControl::") + operation + "(..) ungültiger TagName=" + tag + ", id=" + id);
    }
    return 0;
}

int SIEControl::setValue(const SString& id, const SString& value)
{
    SString kept = value;
    return forValueElement(id, "setValue", kept, true);
}

SString SIEControl::getValue(const SString& id)
{
    SString value;
    forValueElement(id, "getValue", value, false);
    return value;
}

int SIEControl::updateElement(const SString& id, const SString& html)
{
    SHtmlElement element(getDocument()->getElementById(id, 0));
    if (!element.isValid()) {
        debug.print("SIEControl::updateElement(..) kann Element '" + id + "' nicht updaten");
        return 0;
    }
    return element.put_innerHTML(html) ? 1 : 0;
}

int SIEControl::insertHtmlById(const SString& id, const SString& html, const SString& where)
{
    SHtmlElement element(getDocument()->getElementById(id, 0));
    if (!element.isValid())
        return 0;
    return element.insertAdjacentHTML(where, html) ? 1 : 0;
}

bool SIEControl::showsOwnPage() const
{
    // The committed document counts: the address the engine shows changes as soon as a load starts.
    SString scheme = schemeOf(view->committedUri());
    return scheme.isEmpty() || scheme == "about" || scheme == "file";
}

platform::Navigation SIEControl::webBeforeNavigate(const std::string& uri, const std::string& targetFrame,
                                                   bool byProgram, bool userGesture)
{
    using platform::Navigation;
    SString scheme = schemeOf(uri);
    bool web = scheme == "http" || scheme == "https";
    bool loadable = web || scheme == "file" || scheme == "about" || scheme == "data";
    if (!loadable) {
        // A private link does what the program says only when the main frame of a page of the
        // program asks for it; a link aimed at another frame comes from a frame.
        if (!showsOwnPage() || !(targetFrame.empty() || targetFrame == "_self")) {
            debug.print("SIEControl: privater Link einer fremden Seite verworfen: " + text(uri));
            return Navigation::Refuse;
        }
        // A frame of another origin may send the page to a link only with the user's gesture, in
        // the frame: a gesture counts when the user's last input, as the page last reported it,
        // went to the document itself. Judged now: later input must not change what this was.
        if (userGesture && inputInFrame) {
            debug.print("SIEControl: privater Link aus einem Rahmen der Seite verworfen: " + text(uri));
            return Navigation::Refuse;
        }
        return Navigation::PrivateLink;
    }
    SDispatch frame = registry && registry->hasDocument() ? registry->window() : SDispatch();
    if (onBeforeNavigate2(frame, text(uri), text(targetFrame), SVariant(), SString()))
        return Navigation::Refuse;
    // a jump inside the document shown is no page of the web
    std::string committed = view->committedUri();
    bool inDocument = uri.substr(0, uri.find('#')) == committed.substr(0, committed.find('#'));
    if (web && !byProgram && !inDocument) {
        // the program's pages link to the web: the user's browser shows it
        std::string error;
        if (!platform::openWithShell(uri, error))
            debug.print("SIEControl: Browser konnte nicht geöffnet werden: " + text(error));
        return Navigation::Refuse;
    }
    return Navigation::Allow;
}

void SIEControl::deliver(std::function<void()> handler)
{
    deliveries.push_back(std::move(handler));
    if (delivering)
        return;
    delivering = true;
    std::weak_ptr<char> living = lifetime;
    while (!deliveries.empty()) {
        std::function<void()> next = std::move(deliveries.front());
        deliveries.pop_front();
        next();
        if (living.expired())
            return;
    }
    delivering = false;
}

void SIEControl::webPrivateLink(const std::string& uri)
{
    deliver([this, uri] {
        // the document that asked may be gone by now
        if (!showsOwnPage())
            return;
        SDispatch frame = registry->hasDocument() ? registry->window() : SDispatch();
        onBeforeNavigate2(frame, text(uri), SString(), SVariant(), SString());
    });
}

bool SIEControl::webNewWindow(const std::string&)
{
    SDispatch window;
    return onNewWindow2(&window) != 0;
}

void SIEControl::webCommitted(const std::string& uri)
{
    registry->newDocument();
    document.attach(registry->document());
    messageKey.clear();
    inputInFrame = false;
    if (showsOwnPage()) {
        static std::mt19937_64 random{std::random_device{}()};
        char key[40];
        std::snprintf(key, sizeof key, "%016llx%016llx", static_cast<unsigned long long>(random()),
                      static_cast<unsigned long long>(random()));
        messageKey = key;
        view->run("window.__kiv && __kiv.k(\"" + messageKey + "\")");
    }
    onNavigateComplete2(registry->window(), text(uri));
}

void SIEControl::webFinished(const std::string& uri)
{
    if (loadFailed) {
        loadFailed = false;  // counted when it failed
        return;
    }
    ++finishedLoads;
    onDocumentComplete(registry->window(), text(uri));
}

void SIEControl::webFailed(const std::string& uri, int status)
{
    loadFailed = true;
    ++finishedLoads;
    onNavigateError(SDispatch(), text(uri), SString(), status);
}

void SIEControl::webMessage(const std::string& message)
{
    // only the program's own pages speak to the program, and of them only the document shown:
    // a frame of it, or a document gone, does not know its key
    size_t colon = message.find(':');
    if (messageKey.empty() || !showsOwnPage() || colon == std::string::npos ||
        message.compare(0, colon, messageKey) != 0)
        return;
    SString received = text(message.substr(colon + 1));
    // where the user's input went is taken at once: the next navigation is judged by it
    if (received.startsWith("in:")) {
        inputInFrame = received == "in:1";
        return;
    }
    unsigned generation = registry->getGeneration();
    // what waited for a handler belongs to a document that may be gone by then
    auto shown = [this, generation] { return registry->getGeneration() == generation; };
    if (received.startsWith("frame:")) {
        SString url = received.mid(6);
        deliver([this, shown, url] {
            if (shown())
                onDocumentComplete(SDispatch(), url);
        });
        return;
    }
    if (!received.startsWith("ev:"))
        return;
    int separator = received.find(':', 3);
    if (separator < 0)
        return;
    SString name = received.mid(3, separator - 3);
    SHtmlEventObj event(registry->handleFrom(received.mid(separator + 1)));
    deliver([this, shown, name, event]() mutable {
        if (shown())
            invokeEvent(name, &event);
    });
}

bool SIEControl::webContextMenu()
{
    DomValue menuEvent;
    if (registry)
        registry->call(registry->window(), "menu", "", menuEvent);
    SHtmlEventObj event(menuEvent.object);
    oncontextmenu(&event);
    SVariant answer;
    if (!event.get_returnValue(answer))
        return true;
    return answer.toBool() != 0 || answer.getKind() == SVariant::Kind::Empty;
}

void SIEControl::webTitle(const std::string& title)
{
    onTitleChange(text(title));
}

void SIEControl::webStatusText(const std::string& status)
{
    onStatusTextChange(text(status));
}

void SIEControl::webHistory(bool canGoBack, bool canGoForward)
{
    // the command numbers of the back and forward buttons
    onCommandStateChange(2, canGoBack ? -1 : 0);
    onCommandStateChange(1, canGoForward ? -1 : 0);
}

bool SIEControl::webDownload(const std::string&)
{
    return onFileDownload(0) != 0;
}

void SIEControl::webWindowGeometry(int x, int y, int width, int height)
{
    // each handler when its value changed
    auto changed = [](long& kept, long now) {
        bool differs = kept != now;
        kept = now;
        return differs;
    };
    if (changed(windowGeometry[0], x))
        onWindowSetLeft(x);
    if (changed(windowGeometry[1], y))
        onWindowSetTop(y);
    if (changed(windowGeometry[2], width))
        onWindowSetWidth(width);
    if (changed(windowGeometry[3], height))
        onWindowSetHeight(height);
}
