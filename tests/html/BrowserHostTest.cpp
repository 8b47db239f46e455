// The HTML view control on a real web view under Xvfb: loads and their events, private links.
#include "HtmlViewFixture.h"
// gtest and the fixture before Xlib, whose macros clash with their names
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <dirent.h>
#include <unistd.h>

#include <fstream>

#include "html/SHtmlElement.h"
#include "html/SHtmlWindow2.h"
#include "support/MainLoop.h"
#include "support/RunTool.h"
#include "support/XInput.h"

#include <glib.h>

namespace {

// Real input from the X server's side, on a connection of the test's own.
class XInput {
public:
    XInput() : display(XOpenDisplay(nullptr)) {}
    ~XInput() { XCloseDisplay(display); }
    void moveTo(int x, int y)
    {
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XSync(display, False);
    }
    void click(unsigned button, int x, int y)
    {
        moveTo(x, y);
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XSync(display, False);
    }
    void tap(KeySym sym)
    {
        KeyCode code = XKeysymToKeycode(display, sym);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
    }
    // Types a Latin-1 text; the number of keys pressed.
    size_t type(const char* text)
    {
        size_t presses = 0;
        for (const char* p = text; *p; p = g_utf8_next_char(p)) {
            size_t pressed = xinput::typeSymbol(g_utf8_get_char(p), display);
            EXPECT_NE(pressed, 0u) << "no key types " << p;
            presses += pressed;
        }
        XSync(display, False);
        return presses;
    }
    // Moves the pointer to the point and gives the keyboard to the window there; false if none is.
    bool keyboardAt(const SPoint& at)
    {
        moveTo(at.x, at.y);
        return waitUntil([&] { return focusUnderPointer(); });
    }
    // Gives the keyboard to the top-level window under the pointer.
    bool focusUnderPointer()
    {
        Window root, child;
        int rootX, rootY, x, y;
        unsigned mask;
        XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
        if (child == None)
            return false;
        XSetInputFocus(display, child, RevertToParent, CurrentTime);
        XSync(display, False);
        return true;
    }
    Display* display;
};

SString run(SIEControl& page, const char* code)
{
    SHtmlWindow2 window(page.getDocument()->getParentWindow());
    SVariant result;
    window.execScript(code, "javascript", result);
    return result.toString();
}

// The centre of the element on the screen.
SPoint centreOf(SIEControl& page, const char* id)
{
    SString box = run(page, (std::string("(r => Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2))"
                                         "(document.getElementById('") + id + "').getBoundingClientRect())").c_str());
    int comma = box.find(',');
    return page.clientToScreen(SPoint(box.left(comma).toInt(), box.mid(comma + 1).toInt()));
}

using BrowserHostTest = HtmlViewFixture<RecordingPage<SIEControl>>;

TEST_F(BrowserHostTest, DocumentCompleteComesOncePerLoadOfThePageAndOncePerFrame)
{
    ASSERT_TRUE(load("page.htm"));
    EXPECT_EQ(page.completes, std::vector<std::string>{fixtureUrl("page.htm")});
    ASSERT_TRUE(load("frames.htm"));
    EXPECT_EQ(page.completes.size(), 2u);
    EXPECT_EQ(page.completes.back(), fixtureUrl("frames.htm"));
    EXPECT_TRUE(waitUntil([&] { return page.frameCompletes.size() >= 2; }));
    EXPECT_EQ(page.frameCompletes, std::vector<std::string>(2, fixtureUrl("frame.htm")));
}
}  // namespace

TEST_F(BrowserHostTest, PrivateLinksReachTheHandlerOnceAndTheNavigationIsCancelled)
{
    ASSERT_TRUE(load("page.htm"));
    SHtmlElement kept(byId("out"));
    page.navigations.clear();
    XInput input;
    SPoint link = centreOf(page, "private");
    input.click(1, link.x, link.y);
    ASSERT_TRUE(waitUntil([&] { return !page.navigations.empty(); }));
    SHtmlElement(byId("file")).click();
    ASSERT_TRUE(waitUntil([&] { return page.navigations.size() >= 2; }));
    // a round trip through the page: whatever the links started has been decided by now
    run(page, "1");
    EXPECT_EQ(page.navigations, (std::vector<std::string>{"kiv:cmd:setPort:ttyUSB0", "kivopenfile:/tmp/x.c"}));
    EXPECT_TRUE(kept.isValid()) << "the page stayed";
    EXPECT_EQ(str(page.textDuringLink), "Ausgabe fett");
    EXPECT_EQ(page.completes.size(), 1u);
    EXPECT_TRUE(page.errors.empty());
}

TEST_F(BrowserHostTest, PrivateLinksAndEventsOfAPageFromElsewhereAreNotObeyed)
{
    const char* html = "<a id=\"l\" href=\"kiv:cmd:exit\">weg</a>";
    for (const char* base : {"", "http://fremd.invalid/"}) {
        bool own = *base == 0;
        int loads = page.getFinishedLoads();
        page.showHtml(html, own ? fixtureUrl("").c_str() : base);
        ASSERT_TRUE(page.waitForLoads(loads + 1, loadTimeoutMs));
        page.navigations.clear();
        page.clicks.clear();
        SHtmlElement(byId("l")).click();
        if (own) {
            EXPECT_TRUE(waitUntil([&] { return !page.navigations.empty() && !page.clicks.empty(); }));
            EXPECT_EQ(page.navigations, std::vector<std::string>{"kiv:cmd:exit"});
            continue;
        }
        // a round trip to the page and the time a link of an own page takes
        run(page, "1");
        waitUntil([] { return false; }, 300);
        EXPECT_TRUE(page.navigations.empty()) << "the handler never hears of it";
        EXPECT_TRUE(page.clicks.empty()) << "nor of its events";
    }
}

// A page from elsewhere that keeps navigating and keeps sending private links and messages while
// the program loads its own page: none of them is obeyed, and the program's page loads.
TEST_F(BrowserHostTest, APageFromElsewhereNeitherCommandsNorHoldsUpTheProgramsNextPage)
{
    const char* html = "<script>let n = 0; setInterval(() => { location.hash = n++; location.href = 'kiv:cmd:exit';"
                       " window.webkit.messageHandlers.kiv.postMessage(':frame:gefälscht'); }, 0);</script>";
    int loads = page.getFinishedLoads();
    page.showHtml(html, "http://fremd.invalid/");
    ASSERT_TRUE(page.waitForLoads(loads + 1, loadTimeoutMs));
    ASSERT_TRUE(waitUntil([&] { return page.navigations.size() > 20; })) << "the page navigates";
    for (int round = 0; round < 3; ++round) {
        page.frameCompletes.clear();
        ASSERT_TRUE(load("page.htm")) << "the program's page loads, round " << round;
        SString text;
        EXPECT_TRUE(SHtmlElement(byId("out")).get_innerText(text));
        EXPECT_EQ(str(text), "Ausgabe fett");
        for (const std::string& url : page.navigations)
            EXPECT_NE(url, "kiv:cmd:exit");
        EXPECT_TRUE(page.frameCompletes.empty());
        loads = page.getFinishedLoads();
        page.showHtml(html, "http://fremd.invalid/");
        ASSERT_TRUE(page.waitForLoads(loads + 1, loadTimeoutMs));
    }
}

// The private links among the navigations, in their order.
std::vector<std::string> privateLinksOf(const std::vector<std::string>& navigations)
{
    std::vector<std::string> links;
    for (const std::string& url : navigations)
        if (url.rfind("kiv:", 0) == 0)
            links.push_back(url);
    return links;
}

// A frame inside a page of the program, wherever it came from, sends no private links and no
// messages; the page's main frame does.
TEST_F(BrowserHostTest, OnlyTheMainFrameOfAnOwnPageSendsPrivateLinksAndMessages)
{
    ASSERT_TRUE(load("framelinks.htm"));
    ASSERT_TRUE(waitUntil([&] { return run(page, "window.framesDone") == "2"; })) << "both frames loaded";
    SHtmlElement(byId("own")).click();
    auto privateLinks = [&] { return privateLinksOf(page.navigations); };
    ASSERT_TRUE(waitUntil([&] { return !privateLinks().empty(); }));
    run(page, "1");
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(privateLinks(), std::vector<std::string>{"kiv:cmd:main"});
    EXPECT_EQ(page.frameCompletes.size(), 2u) << "the frames' loads, seen by the main frame";
    for (const std::string& url : page.frameCompletes)
        EXPECT_NE(url, "gefälscht");
    EXPECT_EQ(page.clicks, std::vector<std::string>{"click:own"}) << "no event of a frame";
}

// A frame of another origin inside a page of the program sends the page to private links: with the
// user's click on a link aimed at the page, from a script the click runs (one that hands the focus
// back to the page first, too), and without a click. None of them is obeyed; the page's own link is.
TEST_F(BrowserHostTest, AFrameThatSendsThePageToAPrivateLinkIsNotObeyed)
{
    ASSERT_TRUE(load("toplinks.htm"));
    XInput input;
    SPoint frame = centreOf(page, "frame");
    ASSERT_TRUE(input.keyboardAt(frame));
    auto privateLinks = [&] { return privateLinksOf(page.navigations); };
    // the link, the script and the focus trick, each 50 pixels high from the frame's top
    for (int row = 0; row < 3; ++row) {
        input.click(1, frame.x, frame.y - 50 + row * 50);
        ASSERT_TRUE(waitUntil([&] { return run(page, "frameClicks.length").toInt() == row + 1; })) << row;
    }
    EXPECT_EQ(str(run(page, "frameClicks.join()")), "link,script,focus");
    SPoint own = centreOf(page, "own");
    input.click(1, own.x, own.y);
    ASSERT_TRUE(waitUntil([&] { return !privateLinks().empty(); }));
    run(page, "1");
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(privateLinks(), std::vector<std::string>{"kiv:cmd:main"});
    xinput::screenshot(page.handle, "frame-links");
}

// A page that keeps sending private links to a handler that waits for the page: each link is
// handled after the one before, never inside it.
TEST_F(BrowserHostTest, PrivateLinksThatArriveDuringAHandlerWaitForIt)
{
    int loads = page.getFinishedLoads();
    page.showHtml("<div id=\"out\">x</div><script>let n = 0;"
                  " setInterval(() => { location.href = 'kiv:cmd:' + n++; }, 0);</script>",
                  fixtureUrl("").c_str());
    ASSERT_TRUE(page.waitForLoads(loads + 1, loadTimeoutMs));
    ASSERT_TRUE(waitUntil([&] { return page.navigations.size() > 30; }));
    EXPECT_EQ(page.deepestLink, 1);
}

// A quick series of events that the page raises, whose handler reads its event object: each
// handler runs to its end before the next one begins, and the events come in the page's order.
TEST_F(BrowserHostTest, PageEventsThatArriveDuringAHandlerWaitForIt)
{
    std::string html;
    std::vector<std::string> expected;
    for (int i = 0; i < 50; ++i) {
        html += "<span id=\"e" + std::to_string(i) + "\">" + std::to_string(i) + "</span>";
        expected.push_back("click:e" + std::to_string(i));
    }
    html +=
        "<script>function fire() { for (let i = 0; i < 50; ++i) document.getElementById('e' + i).click(); }</script>";
    int loads = page.getFinishedLoads();
    page.showHtml(html.c_str(), fixtureUrl("").c_str());
    ASSERT_TRUE(page.waitForLoads(loads + 1, loadTimeoutMs));
    page.clicks.clear();
    ASSERT_TRUE(page.postJS("fire()"));
    ASSERT_TRUE(waitUntil([&] { return page.clicks.size() >= expected.size(); }));
    EXPECT_EQ(page.clicks, expected);
    EXPECT_EQ(page.deepestEvent, 1);
}

// A page that deletes itself in its handler of a private link or of a page event.
class SelfDeletingPage : public SIEControl {
public:
    explicit SelfDeletingPage(bool& gone) : gone(gone) {}
    int onBeforeNavigate2(const SDispatch&, const SString& url, const SString&, const SVariant&,
                          const SString&) override
    {
        if (!url.startsWith("kiv"))
            return 0;
        goAway();
        return 1;
    }
    int onclick(SHtmlEventObj*) override
    {
        goAway();
        return 0;
    }

private:
    // The first handler waits for the page while more links or events arrive; the next one
    // deletes the page.
    void goAway()
    {
        EXPECT_FALSE(gone) << "a handler of a page already deleted";
        if (!waited) {
            waited = true;
            for (int i = 0; i < 10; ++i)
                getDocument()->getElementById("x", 0);
            return;
        }
        gone = true;
        delete this;
    }
    bool& gone;
    bool waited = false;
};

// The page keeps sending links or raising events; a handler deletes the page, and nothing touches
// it afterwards.
TEST_F(BrowserHostTest, AHandlerMayDeleteItsPage)
{
    const char* senders[] = {"setInterval(() => { location.href = 'kiv:cmd:' + n++; }, 0)",
                             "setInterval(() => { for (let i = 0; i < 5; ++i) document.body.click(); }, 0)"};
    for (const char* sender : senders) {
        bool gone = false;
        auto* doomed = new SelfDeletingPage(gone);
        doomed->designedRect.set(0, 220, 620, 200, 0);
        ASSERT_TRUE(doomed->create(&top));
        ASSERT_TRUE(doomed->waitForLoads(1, loadTimeoutMs));
        doomed->showHtml((std::string("<body>x<script>let n = 0; ") + sender + "</script></body>").c_str(),
                         fixtureUrl("").c_str());
        ASSERT_TRUE(waitUntil([&] { return gone; })) << sender;
        // what the page still had under way
        run(page, "1");
        waitUntil([] { return false; }, 300);
    }
}

// A handle fetched while another document commits belongs to the document it was asked of.
TEST_F(BrowserHostTest, AHandleFetchedWhileTheNextDocumentCommitsIsNoHandleOfIt)
{
    ASSERT_TRUE(load("page.htm"));
    // the next document commits while the lookup waits for its answer
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer registry) {
            static_cast<DomRegistry*>(registry)->newDocument();
            return G_SOURCE_REMOVE;
        },
        page.registry(), nullptr);
    SHtmlElement out(byId("out"));
    EXPECT_FALSE(out.isValid());
    EXPECT_TRUE(SHtmlElement(byId("out")).isValid()) << "asked again, the document shown answers";
}

TEST_F(BrowserHostTest, AFailedLoadPassesItsStatusCode)
{
    std::string missing = fixtureUrl("fehlt.htm");
    int loads = page.getFinishedLoads();
    page.navigate(missing.c_str());
    ASSERT_TRUE(page.waitForLoads(loads + 1, loadTimeoutMs));
    ASSERT_EQ(page.errors.size(), 1u);
    EXPECT_EQ(page.errors[0].first, missing);
    EXPECT_GT(page.errors[0].second, 0);
    EXPECT_LT(page.errors[0].second, 1000) << "a code, not an address";
    EXPECT_TRUE(page.completes.empty()) << "a failed load completes nothing";
}

// The program's main loop: the accelerator step sees every key first; here it takes F5.
class KeyLoop {
public:
    explicit KeyLoop(HWND page) : page(page) {}
    bool runUntil(const std::function<bool()>& done, int timeoutMs = 10000)
    {
        return testsupport::runMainLoopUntil(done,
                                             [this](const MSG& msg) {
                                                 if (msg.message != WM_KEYDOWN)
                                                     return false;
                                                 seen.push_back({msg.hwnd, msg.wParam});
                                                 return msg.wParam == VK_F5 ||
                                                        application.translateAccelerator(msg.hwnd, msg.message,
                                                                                         msg.wParam, msg.lParam);
                                             },
                                             timeoutMs);
    }
    HWND page;
    std::vector<std::pair<HWND, WPARAM>> seen;
};

TEST_F(BrowserHostTest, KeysTypedIntoThePagePassTheAcceleratorStepFirst)
{
    ASSERT_TRUE(load("page.htm"));
    page.setValue("name", "");
    XInput input;
    SPoint field = centreOf(page, "name");
    ASSERT_TRUE(input.keyboardAt(field));
    page.focusDocument();
    EXPECT_TRUE(waitUntil([&] { return GetFocus() == page.handle; })) << "the page has the keyboard";
    input.click(1, field.x, field.y);
    KeyLoop loop(page.handle);
    ASSERT_TRUE(loop.runUntil([&] { return run(page, "document.activeElement.id") == "name"; }));
    input.tap(XK_a);
    input.tap(XK_F5);
    input.tap(XK_b);
    EXPECT_TRUE(loop.runUntil([&] { return page.getValue("name") == "ab"; })) << str(page.getValue("name"));
    auto sawKey = [&](WPARAM key) {
        for (auto& [window, code] : loop.seen)
            if (code == key && window == page.handle)
                return true;
        return false;
    };
    EXPECT_TRUE(sawKey('A'));
    EXPECT_TRUE(sawKey(VK_F5)) << "F5 reaches the accelerator step";
    EXPECT_EQ(str(run(page, "window.keys.join(',')")), "a,b") << "the key the accelerator took never reaches the page";
    EXPECT_EQ(page.completes.size(), 1u) << "F5 did not reload the page";
}

// The display's keyboard gets the German layout for a test, and the US one back after it.
class GermanKeyboard {
public:
    GermanKeyboard() : set(runTool({"setxkbmap", "-layout", "de"}) == 0) {}
    ~GermanKeyboard() { runTool({"setxkbmap", "-layout", "us"}); }
    const bool set;
};

TEST_F(BrowserHostTest, TextTypedWithShiftOrAltGrReachesThePage)
{
    GermanKeyboard german;
    ASSERT_TRUE(german.set) << "setxkbmap is needed";
    ASSERT_TRUE(load("page.htm"));
    XInput input;  // opened after the layout was set: its key map is the German one
    SPoint field = centreOf(page, "name");
    ASSERT_TRUE(input.keyboardAt(field));
    page.focusDocument();
    input.click(1, field.x, field.y);
    KeyLoop loop(page.handle);
    ASSERT_TRUE(loop.runUntil([&] { return run(page, "document.activeElement.id") == "name"; }));
    const char* texts[] = {"Max Müller", "ÄÖÜ äöü ß", "max@müller.de", "C:\\Pfad\\{Datei}.c", "Ab12!\"§$%&/()=?"};
    for (const char* text : texts) {
        page.setValue("name", "");
        loop.seen.clear();
        size_t presses = input.type(text);
        EXPECT_TRUE(loop.runUntil([&] { return page.getValue("name") == text; }))
            << "typed " << text << ", the page has " << str(page.getValue("name"));
        EXPECT_EQ(loop.seen.size(), presses) << "each key passes the accelerator step once: " << text;
    }
}

TEST_F(BrowserHostTest, TheOwnContextMenuOpensOnlyOverTextFields)
{
    ASSERT_TRUE(load("page.htm"));
    XInput input;
    SPoint paragraph = centreOf(page, "para");
    ASSERT_TRUE(input.keyboardAt(paragraph));
    struct Case {
        const char* id;
        int allowed;
    } cases[] = {{"para", 0}, {"tick", 0}, {"name", 1}, {"notes", 1}, {"secret", 1}};
    for (const Case& c : cases) {
        page.menuAnswers.clear();
        SPoint at = centreOf(page, c.id);
        input.click(3, at.x, at.y);
        ASSERT_TRUE(waitUntil([&] { return !page.menuAnswers.empty(); })) << c.id;
        EXPECT_EQ(page.menuAnswers[0], c.allowed) << c.id;
        input.tap(XK_Escape);  // closes a menu that opened
        run(page, "1");
    }
}

TEST_F(BrowserHostTest, APageEventReachesItsHandlerWithTheEventObject)
{
    ASSERT_TRUE(load("page.htm"));
    XInput input;
    SPoint paragraph = centreOf(page, "para");
    input.click(1, paragraph.x, paragraph.y);
    ASSERT_TRUE(waitUntil([&] { return !page.clicks.empty(); }));
    EXPECT_EQ(page.clicks, std::vector<std::string>{"click:para"});
    // the document's own events too
    ASSERT_TRUE(waitUntil([&] { return !page.readyChanges.empty(); }));
    EXPECT_EQ(page.readyChanges.front(), "readystatechange");
}

// The names of this process's children.
std::vector<std::string> childProcesses()
{
    std::vector<std::string> names;
    DIR* proc = opendir("/proc");
    while (dirent* entry = readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string pid, name, state;
        int parent = 0;
        if (stat >> pid >> name >> state >> parent && parent == getpid())
            names.push_back(name);
    }
    closedir(proc);
    return names;
}

// A page whose wait for its document can be cut short.
struct ImpatientPage : RecordingPage<SIEControl> {
    using SIEControl::getRegistry;
};

TEST_F(BrowserHostTest, ADocumentThatCannotBeReachedIsReportedAndAskedForAgain)
{
    ImpatientPage second;
    second.designedRect.set(0, 220, 620, 200, 0);
    ASSERT_TRUE(second.create(&top));
    // Asked before the blank page has committed, with no time to wait for it.
    second.getRegistry()->setTimeout(0);
    EXPECT_FALSE(second.getDocument()->isValid());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Das Dokument-Objekt konnte nicht ermittelt werden");
    second.getRegistry()->setTimeout(loadTimeoutMs);
    EXPECT_TRUE(second.getDocument()->isValid());
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(BrowserHostTest, AllViewsOfTheProgramShareOneWebProcess)
{
    RecordingPage<SIEControl> second;
    second.designedRect.set(0, 220, 620, 200, 0);
    ASSERT_TRUE(second.create(&top));
    ASSERT_TRUE(second.waitForLoads(1, loadTimeoutMs));
    ASSERT_TRUE(load("page.htm"));
    int loads = second.getFinishedLoads();
    second.navigate(fixtureUrl("frames.htm").c_str());
    ASSERT_TRUE(second.waitForLoads(loads + 1, loadTimeoutMs));
    int webProcesses = 0;
    for (const std::string& name : childProcesses())
        webProcesses += name.find("WebKitWebProces") != std::string::npos;
    EXPECT_EQ(webProcesses, 1);
    EXPECT_TRUE(second.getDocument()->getElementById("out", 0).isNull()) << "the second view shows its own page";
    SString text;
    EXPECT_TRUE(SHtmlElement(byId("out")).get_innerText(text)) << "each view answers for its own page";
}

// A page that writes down the browser events the engine has.
class EventPage : public RecordingPage<SIEControl> {
public:
    void onCommandStateChange(long command, int enable) override { log("command", command, enable); }
    void onDownloadBegin() override { log("begin"); }
    void onDownloadComplete() override { log("complete"); }
    int onFileDownload(int) override
    {
        log("download");
        return 1;
    }
    int onNewWindow2(SDispatch*) override
    {
        log("newwindow");
        return 1;
    }
    void onProgressChange(long progress, long range) override
    {
        if (progress == range)
            log("progress", progress, range);
    }
    void onSetSecureLockIcon(long state) override { log("lock", state); }
    void onStatusTextChange(const SString& text) override { log("status:" + str(text)); }
    void onTitleChange(const SString& title) override { log("title:" + str(title)); }
    int onWindowClosing(int child) override
    {
        log("closing", child);
        return 0;
    }
    void onWindowSetLeft(long x) override { log("left", x); }
    void onWindowSetTop(long y) override { log("top", y); }
    void onWindowSetWidth(long width) override { log("width", width); }
    void onWindowSetHeight(long height) override { log("height", height); }

    bool saw(const std::string& entry) const { return std::find(events.begin(), events.end(), entry) != events.end(); }
    std::vector<std::string> events;

private:
    void log(const std::string& name, long a = 0, long b = 0) { events.push_back(name + " " + std::to_string(a) + " " + std::to_string(b)); }
};

using BrowserEventTest = HtmlViewFixture<EventPage>;

TEST_F(BrowserEventTest, TheEventsTheEngineHasReachTheirHandlers)
{
    page.events.clear();
    ASSERT_TRUE(load("events.htm"));
    ASSERT_TRUE(load("page.htm"));
    for (const char* entry : {"begin 0 0", "complete 0 0", "progress 100 100", "lock 0 0", "title:Formular 0 0",
                              "command 2 -1", "command 1 0"})
        EXPECT_TRUE(waitUntil([&] { return page.saw(entry); })) << entry;
    page.events.clear();
    page.goBack();
    ASSERT_TRUE(waitUntil([&] { return page.saw("title:Ereignisse 0 0") && page.saw("command 1 -1"); }));

    page.events.clear();
    SString ran = run(page, "document.title = 'neu'; window.moveTo(10, 20); window.resizeTo(300, 200);"
              " document.getElementById('download').click(); 'fertig'");
    EXPECT_EQ(str(ran), "fertig");
    for (const char* entry : {"title:neu 0 0", "left 10 0", "top 20 0", "width 300 0", "height 200 0", "download 0 0"})
        EXPECT_TRUE(waitUntil([&] { return page.saw(entry); })) << entry;

    XInput input;
    SPoint other = centreOf(page, "window");
    input.click(1, other.x, other.y);
    EXPECT_TRUE(waitUntil([&] { return page.saw("newwindow 0 0"); }));
    EXPECT_TRUE(page.navigations.empty() || page.navigations.back() != "about:blank#neu") << "no window opened";

    // a script may close only a window with no history behind it: a view that has shown nothing yet
    EventPage fresh;
    fresh.designedRect.set(0, 220, 620, 200, 0);
    ASSERT_TRUE(fresh.create(&top));
    ASSERT_TRUE(fresh.waitForLoads(1, loadTimeoutMs));
    run(fresh, "window.close()");
    EXPECT_TRUE(waitUntil([&] { return fresh.saw("closing 0 0"); }));

    SPoint link = centreOf(page, "download");
    input.moveTo(link.x, link.y);
    EXPECT_TRUE(waitUntil([&] { return page.saw("status:data:text/plain,Inhalt 0 0"); }));
    input.moveTo(link.x, link.y + 200);
    EXPECT_TRUE(waitUntil([&] { return page.saw("status: 0 0"); }));
}
