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

TEST_F(BrowserHostTest, PrivateLinksAndMessagesOfAPageFromElsewhereAreNotObeyed)
{
    const char* html = "<a id=\"l\" href=\"kiv:cmd:exit\">weg</a>"
                       "<script>window.webkit.messageHandlers.kiv.postMessage('frame:' + location.href)</script>";
    int loads = page.getFinishedLoads();
    page.showHtml(html, fixtureUrl("").c_str());
    ASSERT_TRUE(page.waitForLoads(loads + 1, loadTimeoutMs));
    ASSERT_TRUE(waitUntil([&] { return !page.frameCompletes.empty(); })) << "an own page's message arrives";
    page.completes.clear();
    page.frameCompletes.clear();

    loads = page.getFinishedLoads();
    page.showHtml(html, "http://fremd.invalid/");
    ASSERT_TRUE(page.waitForLoads(loads + 1, loadTimeoutMs));
    page.navigations.clear();
    SHtmlElement(byId("l")).click();
    run(page, "1");
    EXPECT_TRUE(page.navigations.empty()) << "the handler never hears of it";
    EXPECT_TRUE(page.frameCompletes.empty()) << "nor of its messages";
    ASSERT_EQ(page.completes.size(), 1u);
    EXPECT_EQ(page.completes[0], "http://fremd.invalid/");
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
    input.moveTo(field.x, field.y);
    ASSERT_TRUE(waitUntil([&] { return input.focusUnderPointer(); }));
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

TEST_F(BrowserHostTest, TheOwnContextMenuOpensOnlyOverTextFields)
{
    ASSERT_TRUE(load("page.htm"));
    XInput input;
    SPoint paragraph = centreOf(page, "para");
    input.moveTo(paragraph.x, paragraph.y);
    ASSERT_TRUE(waitUntil([&] { return input.focusUnderPointer(); }));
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
