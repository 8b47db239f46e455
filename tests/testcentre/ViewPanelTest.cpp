// The view pages under Xvfb with real input: settings read from the configuration, highlight text typed on each
// page, "Scroll" and "CLS" clicked, the pages following the tab window's size, and the three views showing what
// the simulated board sends.
#include "PageFixture.h"

#include <algorithm>

#include "rig/TestCentreBoard.h"
#include "support/WaitUntil.h"

namespace {

std::string marks(Display& view)
{
    std::string text;
    for (int i = 0; i < view.values.getCount(); ++i)
        if (view.values.getAt(i).mark)
            text += (text.empty() ? "" : ",") + std::to_string(i);
    return text;
}

std::string shown(Display& view)
{
    std::string text;
    for (int i = 0; i < view.values.getCount(); ++i)
        text += static_cast<char>(view.values.getAt(i).value);
    return text;
}

class ViewPanelTest : public PageFixture {};

}  // namespace

TEST_F(ViewPanelTest, PagesReadTheirSettingsOrTheDefaults)
{
    config().setValue("DisplayText", "newlineMode", "2");
    config().setValue("DisplayText", "newlineChar", "59");
    config().setValue("DisplayDigit", "hexFormat", "hex");
    config().setValue("DisplayDigit", "maxLineSize", "0x18");
    config().setValue("DisplayOszi", "paintLines", "1");
    open();
    showPage(digits);
    showPage(oszi);
    const DisplaySettings& t = text.text.settings;
    EXPECT_EQ(t.newlineMode, 2);
    EXPECT_EQ(t.newlineChar, 59);
    EXPECT_EQ(t.maxLineSize, 0) << "missing: the default";
    const DisplaySettings& d = digits.digits.settings;
    EXPECT_EQ(d.hexFormat, 0) << "a word reads as 0: decimal";
    EXPECT_EQ(d.maxLineSize, 24);
    EXPECT_EQ(d.newlineMode, 0);
    EXPECT_EQ(d.newlineChar, 10);
    EXPECT_EQ(oszi.plot.settings.paintLines, 1);
    EXPECT_EQ(oszi.plot.settings.fontSize, 8);
    EXPECT_EQ(oszi.plot.valueLimit, 256);
    EXPECT_EQ(text.text.valueLimit, -1);
}

TEST_F(ViewPanelTest, HighlightTypedOnEachPageMarksItsViewAndAHiddenPageIgnoresChanges)
{
    feed("Hallo Welt, Hallo Wald\r\n");
    open();
    const struct {
        ViewPanel* page;
        Display* view;
        const char* typed;
        const char* marked;
    } cases[] = {
        {&text, &text.text, "Hallo W", "0,1,2,3,4,5,6,12,13,14,15,16,17,18"},
        {&digits, &digits.digits, "0x48 108", "0,2,3,8,12,14,15,20"},
        {&oszi, &oszi.plot, ">110", "4,9,16"},
    };
    for (const auto& c : cases) {
        showPage(*c.page);
        ASSERT_TRUE(xinput::pumpUntil([&] { return c.view->values.getCount() == 24; }));
        viewinput::replaceText(c.page->highlightEdit, c.typed);
        EXPECT_TRUE(xinput::pumpUntil([&] { return marks(*c.view) == c.marked; })) << c.typed << ": " << marks(*c.view);
    }
    text.highlightEdit.setWindowText("Wald");
    xinput::settle();
    EXPECT_EQ(std::string(text.text.settings.highlightText.getBuffer()), "Hallo W") << "the text page is hidden";
}

TEST_F(ViewPanelTest, ScrollFollowsTheNewestLineAndClsShowsOnlyLaterBytes)
{
    std::string lines;
    for (int i = 0; i < 200; ++i)
        lines += "Zeile " + std::to_string(i) + "\r\n";
    feed(lines);
    open();
    DisplayText& view = text.text;
    view.settings.newlineMode = 2;
    view.settings.newlineChar = 10;
    // A paint before the settings changed laid the lines out by the window's edge.
    view.invalidate();
    ASSERT_TRUE(xinput::pumpUntil([&] { return view.values.getCount() == int(lines.size()) && view.lineCount > 200; }));
    EXPECT_EQ(view.scroll.getPosVer(), 0);

    viewinput::click(text.scrollBox);
    EXPECT_EQ(view.scrollToEnd, 1);
    auto atEnd = [&] {
        SCROLLINFO info{};
        info.fMask = SIF_ALL;
        view.scroll.getScrollInfo(SB_VERT, &info);
        return info.nPos > 0 && info.nPos + int(info.nPage) >= info.nMax;
    };
    EXPECT_TRUE(xinput::pumpUntil(atEnd)) << "scrolled to the last line";
    feed("Zeile 200\r\nZeile 201\r\n");
    EXPECT_TRUE(xinput::pumpUntil([&] { return view.lineCount > 202 && atEnd(); })) << "and follows new lines";

    viewinput::click(text.scrollBox);
    EXPECT_EQ(view.scrollToEnd, 0);
    const int kept = view.scroll.getPosVer();
    feed(lines);
    ASSERT_TRUE(xinput::pumpUntil([&] { return view.lineCount > 400; }));
    EXPECT_EQ(view.scroll.getPosVer(), kept) << "unchecked, the view stays where it is";

    viewinput::click(text.clearButton);
    EXPECT_EQ(view.values.getCount(), 0) << "empty at once";
    feed("neu");
    EXPECT_TRUE(xinput::pumpUntil([&] { return shown(view) == "neu"; })) << shown(view).substr(0, 40);
}

TEST_F(ViewPanelTest, PagesKeepTheirDistancesToTheRightEdgeWhenTheTabWindowWidens)
{
    open();
    showPage(oszi);
    showPage(text);
    auto rightGap = [](ViewPanel& page, SWindow& control) {
        return page.getClientSize().width - control.getWindowRect(0).getRight();
    };
    SWindow* controls[] = {&text.text, &text.highlightEdit, &text.settingsButton, &text.scrollBox, &text.clearButton};
    std::vector<int> gaps;
    for (SWindow* control : controls)
        gaps.push_back(rightGap(text, *control));
    const int osziEdit = oszi.highlightEdit.getWindowRect(0).width;
    EXPECT_EQ(gaps[0], 0);
    EXPECT_EQ(gaps[2], 0) << "the settings button ends at the right edge";
    // "Scroll" whole in its font, 5 pixels after the highlight field and before "CLS".
    SIZE ideal{};
    text.scrollBox.sendMessage(BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal));
    const SRect box = text.scrollBox.getWindowRect(0);
    EXPECT_GE(box.width, ideal.cx);
    EXPECT_EQ(box.x - text.highlightEdit.getWindowRect(0).getRight(), 5);
    EXPECT_EQ(text.clearButton.getWindowRect(0).x - box.getRight(), 5);

    SRect outer = frame.getWindowRect(1);
    frame.setWindowRect(outer.x, outer.y, outer.width + 100, outer.height, 1);
    ASSERT_TRUE(xinput::pumpUntil([&] { return text.getClientSize().width == frame.getClientSize().width; }));
    xinput::settle();
    for (size_t i = 0; i < gaps.size(); ++i)
        EXPECT_EQ(rightGap(text, *controls[i]), gaps[i]) << controls[i]->getClassName();
    showPage(oszi);
    EXPECT_EQ(oszi.highlightEdit.getWindowRect(0).width, osziEdit + 100);
    EXPECT_EQ(rightGap(oszi, oszi.settingsButton), 0);
}

// The board of the test rig sends text, then numbers, then a sine; each page shows them as the
// screenshots (with PENDRIX_SCREENSHOTS set) let one see.
TEST_F(ViewPanelTest, TheThreeViewsShowWhatTheBoardSends)
{
    rig::SimBoard board(rig::testCentreBoard(115200));
    ASSERT_TRUE(board.start()) << board.error();
    ASSERT_EQ(buffer.initProg("UNKNOWN", "ATmega8", "unknown", ""), 1);
    ASSERT_EQ(buffer.connectProg(), 1);
    buffer.connect();
    ASSERT_EQ(buffer.connectData((board.port() + ",115200,N,8,1").c_str(), 0), 1);
    open();

    const struct {
        ViewPanel* page;
        Display* view;
        int command;
        const char* highlight;
        const char* screenshot;
    } cases[] = {
        {&text, &text.text, TC_TEXT, "Zeile 1", "seite-text"},
        {&digits, &digits.digits, TC_COUNTER, "0x10 0x20 0xFF", "seite-zahl"},
        {&oszi, &oszi.plot, TC_WAVE, ">200", "seite-oszi"},
    };
    for (const auto& c : cases) {
        showPage(*c.page);
        viewinput::replaceText(c.page->highlightEdit, c.highlight);
        // Every view reads the buffer from the start: the newest lines are at the end.
        if (auto* scrolling = dynamic_cast<ScrollingPanel*>(c.page))
            viewinput::click(scrolling->scrollBox);
        ASSERT_EQ(buffer.sendData(static_cast<char>(c.command)), 1);
        const long long from = buffer.getDroppedCount() + buffer.getCount();
        ASSERT_TRUE(xinput::pumpUntil([&] { return buffer.getCount() > from + 1500; }, 20000));
        buffer.sendData(static_cast<char>(TC_QUIET));
        buffer.sendData(rig::endMarker.c_str());
        ASSERT_TRUE(xinput::pumpUntil([&] {
            const std::string all = shown(*c.view);
            return all.size() > 2 && all.compare(all.size() - 2, 2, rig::endMarker) == 0;
        }, 10000));
        xinput::settle();
        xinput::screenshot(c.page->handle, c.screenshot);
        EXPECT_FALSE(marks(*c.view).empty()) << c.highlight;
        if (c.command == TC_TEXT) {
            const std::string all = shown(text.text);
            EXPECT_EQ(all, rig::testCentreSequence(TC_TEXT, all.size() - 2) + rig::endMarker);
        }
    }
    const std::string plotted = shown(oszi.plot);
    EXPECT_EQ(plotted.size(), 256u);
    buffer.disconnect();
    buffer.SAvrBoard::disconnect();
}
