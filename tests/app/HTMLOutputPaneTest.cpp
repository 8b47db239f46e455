// The output pane in a real window under Xvfb: tools run into the page, the page's start and
// clearing, its links clicked through X, the bar's buttons and the output bus.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "IdeTest.h"
#include "KIV_EVENT/SEvent.h"
#include "KIV_EVENT/SEventHandler.h"
#include "KIV_EVENT/SEventManager.h"
#include "app/AppMessages.h"
#include "app/AvrEditor.h"
#include "app/HTMLOutputWindow.h"
#include "gui/SApplication.h"
#include "platform/MessageBox.h"
#include "platform/UiThread.h"
#include "support/Later.h"
#include "support/PageScript.h"
#include "support/TempFolder.h"
// Xlib last: its macros clash with the names above
#include "platform/Gdi.h"
#include "support/XInput.h"

namespace {

std::string str(const SString& s)
{
    return std::string(s.getBuffer(), static_cast<size_t>(s.getLength()));
}

// The main window of the test: it counts the requests to lay out its panes.
class Frame : public SWindow {
public:
    const char* className() const override { return "OutputPaneFrame"; }
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override
    {
        if (message == MAINWND_LAYOUT)
            ++layouts;
        return SWindow::wndProc(window, message, wParam, lParam, handled, result);
    }
    int layouts = 0;
};

// Stands for the editor: it keeps the texts of the links it is sent.
class LinkTarget : public SWindow {
public:
    const char* className() const override { return "OutputLinkTarget"; }
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override
    {
        if (message == AVR_EDITOR_GO_TO_LINE)
            links.emplace_back(reinterpret_cast<const char*>(lParam));
        return SWindow::wndProc(window, message, wParam, lParam, handled, result);
    }
    std::vector<std::string> links;
};

// A handler after the pane on the bus: it sees what the pane let pass.
class Recorder : public SEventHandler {
public:
    int onEvent(SEvent* event) override
    {
        texts.push_back(str(event->text));
        return 0;
    }
    std::vector<std::string> texts;
};

class HTMLOutputPaneTest : public IdeTest {
protected:
    void SetUp() override
    {
        IdeTest::SetUp();
        frame.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        frame.designedRect.set(0, 0, 720, 420, 0);
        ASSERT_TRUE(frame.create(nullptr));
        application.mainWindow = &frame;
        target.style = WS_CHILD;
        target.designedRect.set(0, 0, 10, 10, 0);
        ASSERT_TRUE(target.create(&frame));
        pane.designedRect.set(0, 0, 700, 380, 0);
        ASSERT_TRUE(pane.create(&frame));
        pane.show(SW_SHOW);
        pane.notifyWindow = &target;
        pane.shown = 1;
        xinput::settle();
    }

    void TearDown() override
    {
        application.mainWindow = nullptr;
        IdeTest::TearDown();
    }

    bool loaded() { return pane.view.waitForLoads(1, 30000); }

    std::string script(const char* code) { return pagescript::run(pane.view, code); }

    std::string bodyText() { return script("document.body ? document.body.innerText : ''"); }
    bool styled() { return script("String(!!document.querySelector('style'))") == "true"; }

    // The centre of the first element the selector finds, on the screen.
    POINT centreOf(const std::string& selector)
    {
        std::string box = script(("(r => Math.round(r.left + r.width / 2) + ',' + Math.round(r.top + r.height / 2))"
                                  "(document.querySelector(\"" + selector + "\").getBoundingClientRect())")
                                     .c_str());
        int x = std::stoi(box), y = std::stoi(box.substr(box.find(',') + 1));
        return xinput::onScreen(pane.view.SIEControl::handle, x, y);
    }

    Frame frame;
    LinkTarget target;
    HTMLOutputWindow pane;
};

TEST_F(HTMLOutputPaneTest, AWriteBeforeTheBlankPageHasLoadedStartsThePageWithTheStylePage)
{
    EXPECT_EQ(pane.view.write("<p id='frueh'>früh</p>"), 1);
    EXPECT_TRUE(styled());
    EXPECT_EQ(bodyText(), "früh");
    pane.view.writeln("<p>später</p>");
    EXPECT_EQ(bodyText(), "früh\n\nspäter") << "the page keeps growing";
    EXPECT_NE(script("getComputedStyle(document.querySelector('#frueh')).fontFamily").find("Courier New"),
              std::string::npos);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(HTMLOutputPaneTest, AToolsLinesReachThePageConvertedWithItsUnterminatedLastLine)
{
    ASSERT_TRUE(loaded());
    ASSERT_EQ(pane.view.converter.init("output_avr_test.ini"), 1);
    TempFolder folder;
    EXPECT_EQ(pane.view.runTool("/bin/sh", "-c \"printf 'src/m.c:3: erst\\nohne Ende'; exit 3\"", folder.path.c_str()),
              1);
    EXPECT_EQ(pane.view.getLastExitCode(), 3);
    EXPECT_EQ(script("document.querySelector('a').getAttribute('href')"), "tumo:m.c:3");
    EXPECT_NE(bodyText().find("ohne Ende"), std::string::npos) << bodyText();

    EXPECT_EQ(pane.view.runTool("/bin/sh", "-c \"seq 1 400\"", ""), 1);
    EXPECT_EQ(pane.view.getLastExitCode(), 0);
    EXPECT_NE(script("String(document.scrollingElement.scrollTop)"), "0") << "the newest line is in view";

    EXPECT_EQ(pane.view.runTool("/gibt/es/nicht", "", ""), 0);
    EXPECT_EQ(pane.view.getLastExitCode(), -1) << "no earlier code passes for the failed start";
}

// The page lays out what is out of view only when it comes into view, each part guessed at its
// height until then: lines that wrap in a narrow pane make the guess too small, and one line more
// than whole blocks leaves the last block in view.
TEST_F(HTMLOutputPaneTest, ALongBatchEndsWithItsNewestLineInViewAndEachLineShowsWhenScrolledTo)
{
    ASSERT_TRUE(loaded());
    ASSERT_EQ(pane.view.converter.init("output_avr_test.ini"), 1);
    pane.setWindowRect(0, 0, 300, 200, 1);
    ASSERT_TRUE(xinput::pumpUntil([&] { return script("String(innerWidth)") == "300"; }));
    TempFolder folder;
    std::string text;
    const int count = 1001;
    for (int i = 1; i <= count; ++i)
        text += "m.c:" + std::to_string(i) + ": Meldung " + std::to_string(i) +
                " mit einem Text, der im schmalen Fenster umbricht\n";
    writeBytes(folder / "viel.txt", text);
    ASSERT_EQ(pane.view.runTool("/bin/cat", "viel.txt", folder.path.c_str()), 1);

    // What the page shows once it has drawn a few times.
    auto drawn = [&] {
        script("window.drawn = 0; requestAnimationFrame(() => requestAnimationFrame(() => window.drawn = 1))");
        return xinput::pumpUntil([&] { return script("String(window.drawn)") == "1"; }, 10000);
    };
    auto rowBox = [&](int index) {
        return script(("(r => Math.round(r.top) + ',' + Math.round(r.bottom) + ' of ' + innerHeight)("
                       "document.querySelectorAll('tr')[" +
                       std::to_string(index) + "].getBoundingClientRect())")
                          .c_str());
    };
    ASSERT_TRUE(drawn());
    EXPECT_EQ(script("String(document.querySelectorAll('a[href^=tumo]').length)"), std::to_string(count));
    std::string last = rowBox(count - 1);
    int top = std::stoi(last), bottom = std::stoi(last.substr(last.find(',') + 1));
    int height = std::stoi(script("String(innerHeight)"));
    EXPECT_GE(top, 0) << last;
    EXPECT_LE(bottom, height) << last;
    EXPECT_GT(bottom, height - 30) << "the newest line is the last one in view: " << last;
    EXPECT_NE(script("document.querySelectorAll('tr')[1000].textContent").find("Meldung 1001 "), std::string::npos);

    script("document.scrollingElement.scrollTop = 0");
    ASSERT_TRUE(drawn());
    EXPECT_LT(std::stoi(rowBox(0)), 5) << rowBox(0);
    EXPECT_NE(script("document.elementFromPoint(20, 5).closest('tr').textContent").find("Meldung 1 "),
              std::string::npos)
        << "the first line shows at the top";
}

TEST_F(HTMLOutputPaneTest, AQueuedRunShowsTheCancelButtonAndItsTitle)
{
    ASSERT_TRUE(loaded());
    pane.view.addEntry("Liste <1>", "/bin/true", "", "", 1);
    pane.view.runNext();
    ASSERT_TRUE(xinput::pumpUntil([&] { return pane.view.isRunning() == 0; }));
    EXPECT_TRUE(IsWindowVisible(pane.cancelButton.handle));
    EXPECT_EQ(bodyText(), "Liste <1>...........\n") << "the title as text";
}

TEST_F(HTMLOutputPaneTest, ClearingLeavesTheStylePageAndAnchorsCountFromZeroAgain)
{
    ASSERT_TRUE(loaded());
    pane.view.write("alt");
    pane.view.scrollToEnd();
    pane.view.scrollToEnd();
    EXPECT_EQ(script("String(document.querySelectorAll('span[id^=anchor]').length)"), "2");
    pane.clearOutput();
    EXPECT_TRUE(styled());
    EXPECT_EQ(bodyText(), "");
    pane.view.scrollToEnd();
    EXPECT_EQ(script("String(!!document.getElementById('anchor000') && !document.getElementById('anchor001'))"),
              "true");
}

TEST_F(HTMLOutputPaneTest, ClickedSourceLinksGoToTheOwnerAndWebLinksLeaveThePaneAlone)
{
    ASSERT_TRUE(loaded());
    ASSERT_EQ(pane.view.converter.init("output_avr_test.ini"), 1);
    pane.view.writeln(pane.view.converter.makeHtml("Grüße.c:9: Fehler\n"));
    pane.view.write("<p><a id='web' href='https://beispiel.invalid/'>Netz</a></p>");
    xinput::focusFollowsPointer();
    POINT link = centreOf("a[href^=tumo]");
    xinput::moveTo(link.x, link.y);
    xinput::button(1, true);
    xinput::button(1, false);
    ASSERT_TRUE(xinput::pumpUntil([&] { return !target.links.empty(); }, 10000));
    EXPECT_EQ(target.links, std::vector<std::string>{"Grüße.c:9"});

    POINT web = centreOf("#web");
    xinput::moveTo(web.x, web.y);
    xinput::button(1, true);
    xinput::button(1, false);
    xinput::settle();
    EXPECT_NE(bodyText().find("Fehler"), std::string::npos) << "the pane stays on its page";
    EXPECT_EQ(target.links.size(), 1u);

    pane.notifyWindow = nullptr;
    POINT again = centreOf("a[href^=tumo]");
    xinput::moveTo(again.x, again.y);
    xinput::button(1, true);
    xinput::button(1, false);
    xinput::settle();
    EXPECT_NE(bodyText().find("Fehler"), std::string::npos) << "without a target the link is dropped";
}

TEST_F(HTMLOutputPaneTest, TextEventsOfTheOutputBusAreShownAndPassOn)
{
    ASSERT_TRUE(loaded());
    ASSERT_EQ(pane.view.converter.init("output_avr_test.ini"), 1);
    SEventManager bus;
    Recorder after;
    bus.addHandler(&pane);
    bus.addHandler(&after);
    SEvent text;
    text.eventClass = 20000;
    text.code = 30000;
    text.text = "m.c:4: vom Bus";
    EXPECT_EQ(bus.sendEvent(&text), 0);
    SEvent other;
    other.eventClass = 20000;
    other.code = 30002;
    other.text = "nicht zeigen";
    bus.sendEvent(&other);
    EXPECT_EQ(after.texts, (std::vector<std::string>{"m.c:4: vom Bus", "nicht zeigen"}));
    EXPECT_EQ(script("document.querySelector('a').getAttribute('href')"), "tumo:m.c:4");
    EXPECT_EQ(bodyText().find("nicht zeigen"), std::string::npos);
}

TEST_F(HTMLOutputPaneTest, TheBarKeepsItsPlaceAndItsButtonsCancelAndClose)
{
    ASSERT_TRUE(loaded());
    pane.setWindowRect(0, 0, 500, 300, 1);
    xinput::settle();
    EXPECT_EQ(pane.closeButton.getWindowRect(0).x, 480);
    EXPECT_EQ(pane.closeButton.getWindowRect(0).width, 20);
    // All 20 pixels are the button: its frame at both ends, the face between.
    EXPECT_TRUE(xinput::pumpUntil([&] {
        COLORREF frameColour = xinput::pixel(pane.handle, 480, 10);
        return xinput::pixel(pane.handle, 498, 10) == frameColour && xinput::pixel(pane.handle, 484, 10) != frameColour;
    }));
    SRect view = pane.view.getWindowRect(0);
    EXPECT_EQ(view.y, 20);
    EXPECT_EQ(view.width, 500);
    EXPECT_EQ(view.height, 280);
    EXPECT_FALSE(IsWindowVisible(pane.cancelButton.handle)) << "hidden until a queued run starts";

    pane.showCancelButton();
    xinput::settle();
    SRect cancel = pane.cancelButton.getWindowRect(0);
    xinput::click(pane.handle, cancel.x + cancel.width / 2, cancel.y + 10);
    ASSERT_TRUE(xinput::pumpUntil([&] { return bodyText().find("Abbruch durch Nutzer") != std::string::npos; }));

    // "X" while a tool runs keeps the pane; the run cancelled through the runner ends it.
    int closeX = pane.closeButton.getWindowRect(0).x + 10;
    int shownDuringRun = -1, layoutsDuringRun = -1;
    testsupport::Later click(300, [&] {
        xinput::click(pane.handle, closeX, 10);
        shownDuringRun = pane.shown;
        layoutsDuringRun = frame.layouts;
        pane.view.cancelRun();
    });
    EXPECT_EQ(pane.view.runTool("/bin/sleep", "30", ""), 1);
    EXPECT_NE(pane.view.getLastExitCode(), 0) << "a cancelled tool counts as failed";
    EXPECT_EQ(shownDuringRun, 1);
    EXPECT_EQ(layoutsDuringRun, 1);
    xinput::click(pane.handle, closeX, 10);
    ASSERT_TRUE(xinput::pumpUntil([&] { return frame.layouts == 2; }));
    EXPECT_EQ(pane.shown, 0);
}

}  // namespace
