// The data views: the value ring, the poll of the receive buffer, the layouts and highlight rules of the text,
// number and time-plot views, and the views polling and painting in a real window under Xvfb.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DATA_DISPLAY/DisplayDigit.h"
#include "DATA_DISPLAY/DisplayOszi.h"
#include "DATA_DISPLAY/DisplayText.h"
#include "DATA_DISPLAY/InputBuffer.h"
#include "gui/SFrameWindow.h"
#include "platform/UiThread.h"
#include "rig/TestCentreBoardCodes.h"
#include "support/ReceivedBytes.h"
#include "support/ResourceFolder.h"
// Last: Xlib's macros clash with names above.
#include "support/ViewInput.h"

namespace {

using testsupport::feed;

std::string valuesOf(ValueList& values)
{
    std::string text;
    for (int i = 0; i < values.getCount(); ++i)
        text += static_cast<char>(values.getAt(i).value);
    return text;
}

// The marked values as their indexes, "1,2".
std::string marksOf(ValueList& values)
{
    std::string text;
    for (int i = 0; i < values.getCount(); ++i)
        if (values.getAt(i).mark)
            text += (text.empty() ? "" : ",") + std::to_string(i);
    return text;
}

void fill(Display& view, const std::string& bytes)
{
    view.values.removeAll();
    for (char c : bytes)
        view.values.addByte(static_cast<unsigned char>(c), 0);
}

// "index:line.column" of every placed value, and the line count; the lines laid out one by one,
// as a paint lays out the lines it shows, place the values as the walk over the whole list did.
template <typename View>
std::string placed(View& view)
{
    std::string whole, lineByLine;
    auto into = [](std::string& text) {
        return [&text](int index, int line, int column) {
            text += std::to_string(index) + ":" + std::to_string(line) + "." + std::to_string(column) + " ";
        };
    };
    const int lines = view.layout(into(whole));
    for (int line = 1; line <= lines; ++line)
        view.layoutLines(line, line, into(lineByLine));
    EXPECT_EQ(lineByLine, whole) << "line by line";
    return whole + "/" + std::to_string(lines);
}

}  // namespace

TEST(ValueListTest, KeepsTheNewestValuesInOrderAcrossGrowthAndTrimming)
{
    ValueList values;
    for (int i = 0; i < 25; ++i)
        values.addByte(static_cast<unsigned char>('a' + i), 0);
    values.keepLast(5);
    EXPECT_EQ(valuesOf(values), "uvwxy");
    for (int i = 0; i < 16; ++i)
        values.addByte(static_cast<unsigned char>('A' + i), 0);
    EXPECT_EQ(valuesOf(values), "uvwxyABCDEFGHIJKLMNOP") << "wrapped and grown";
    values.keepLast(-1);
    values.keepLast(21);
    EXPECT_EQ(values.getCount(), 21) << "a negative number or one not below the count removes nothing";

    values.setMark(3);
    values.setMark(5);
    values.setMark(21);
    EXPECT_EQ(marksOf(values), "3,5") << "a mark outside the list is ignored";
    values.clearMark(3);
    EXPECT_EQ(marksOf(values), "5");
    values.setMark(0);
    values.clearMark(-1);
    EXPECT_EQ(marksOf(values), "") << "clearing outside the list clears all";
    values.removeAll();
    values.addByte('z', 1);
    EXPECT_EQ(valuesOf(values) + marksOf(values), "z0");
}

// The poll, without a window: what the ring dropped is skipped, a view holds at most one value
// more than the ring holds bytes (or its limit), and only a poll that brought bytes touches the marks.
TEST(DisplayPollTest, SkipsDroppedBytesAndKeepsWithinTheBounds)
{
    InputBuffer buffer;
    buffer.setBufferSize(100);
    DisplayDigit view;
    view.inputBuffer = &buffer;
    std::string bytes;
    for (int i = 0; i < 250; ++i)
        bytes += static_cast<char>(i);
    feed(buffer, bytes);
    view.onTimer(0, 0, 0, 0);
    EXPECT_EQ(valuesOf(view.values), bytes.substr(150)) << "the first new value is the oldest byte held";
    EXPECT_EQ(view.readIndex, 250);
    feed(buffer, "x");
    view.onTimer(0, 0, 0, 0);
    EXPECT_EQ(view.values.getCount(), 101);
    EXPECT_EQ(valuesOf(view.values), bytes.substr(150) + "x");

    DisplayOszi plot;
    plot.inputBuffer = &buffer;
    plot.valueLimit = 20;
    plot.onTimer(0, 0, 0, 0);
    EXPECT_EQ(valuesOf(plot.values), bytes.substr(231) + "x");

    DisplayText unattached;
    unattached.onTimer(0, 0, 0, 0);
    EXPECT_EQ(unattached.values.getCount(), 0) << "no receive buffer, nothing fetched";
}

// Twelve hours at 500000 Bd pass 2^31 bytes: a ring and a view that count in 64 bits go on past
// 2^32, here fed in blocks of 16 MiB, of which the ring keeps only its last bytes.
TEST(DisplayPollTest, NumbersAndTheReadIndexGoOnPastThirtyTwoBits)
{
    InputBuffer buffer;
    buffer.setBufferSize(1000);
    SMem block(1 << 24);
    for (int i = 0; i < block.getSize(); ++i)
        block.setAt(i, static_cast<char>(i % 251));
    const std::string tail(reinterpret_cast<const char*>(block.getBuffer()) + block.getSize() - 1000, 1000);
    DisplayDigit view;
    view.inputBuffer = &buffer;
    long long total = 0;
    for (int i = 0; i < 257; ++i) {
        buffer.onData(block, block.getSize(), 0, 0);
        total += block.getSize();
        // Once below 2^31 and once above: the view skips what the ring dropped.
        if (i == 0 || i == 128)
            view.onTimer(0, 0, 0, 0);
    }
    EXPECT_EQ(buffer.getDroppedCount(), total - 1000);
    unsigned char byte = 0;
    EXPECT_EQ(buffer.getByteAt(total - 1000, byte), total - 1000);
    EXPECT_EQ(byte, static_cast<unsigned char>(tail[0]));
    EXPECT_EQ(buffer.getByteAt(total - 1001, byte), -1) << "dropped";
    EXPECT_EQ(buffer.getByteAt(total, byte), -1) << "still to come";

    view.onTimer(0, 0, 0, 0);
    EXPECT_EQ(view.readIndex, total);
    const std::string shown = valuesOf(view.values);
    ASSERT_EQ(shown.size(), 1001u) << "the bound: one value more than the ring holds";
    EXPECT_EQ(shown.substr(1), tail);
}

TEST(DisplayPollTest, ClearShowsLaterBytesResetFetchesAllAgainAndAnEmptyPollKeepsTheMarks)
{
    InputBuffer buffer;
    buffer.setBufferSize(100);
    DisplayDigit view;
    view.inputBuffer = &buffer;
    view.settings.highlightText = "66";
    feed(buffer, "AB");
    view.onTimer(0, 0, 0, 0);
    EXPECT_EQ(marksOf(view.values), "1");

    view.values.setMark(0);
    view.onTimer(0, 0, 0, 0);
    EXPECT_EQ(marksOf(view.values), "0,1") << "a poll without new bytes recomputes nothing";

    view.clear();
    feed(buffer, "CB");
    view.onTimer(0, 0, 0, 0);
    EXPECT_EQ(valuesOf(view.values), "CB");
    EXPECT_EQ(marksOf(view.values), "1");

    view.reset();
    view.onTimer(0, 0, 0, 0);
    EXPECT_EQ(valuesOf(view.values), "ABCB");
}

TEST(DisplayLayoutTest, TextViewBreaksWrapsAndExpandsTabs)
{
    struct Case {
        const char* what;
        int mode, width, newlineChar, charsPerLine;
        std::string bytes;
        std::string expected;
    };
    const std::string forty(40, 'x');
    const Case cases[] = {
        {"window edge of 40", 0, 0, 10, 40, forty + "y", "40:2.0 /2"},
        {"newline code 10", 2, 0, 10, 0, "A\nB", "0:1.0 2:2.0 /2"},
        {"LF and CR drawn in mode 0", 0, 0, 10, 40, "A\n\rB", "0:1.0 1:1.1 2:1.2 3:1.3 /1"},
        {"tabs from 5 and from 8", 0, 0, 10, 40, "abcde\tf\tg", "0:1.0 1:1.1 2:1.2 3:1.3 4:1.4 6:1.8 8:1.16 /1"},
        {"a tab reaching the edge", 1, 10, 10, 10, "abcdefghi\tj", "0:1.0 1:1.1 2:1.2 3:1.3 4:1.4 5:1.5 6:1.6 7:1.7 8:1.8 10:2.0 /2"},
        {"a tab as the newline code in mode 0", 0, 0, 9, 40, "a\tb", "0:1.0 1:1.1 2:1.2 /1"},
        {"code -1 ends at 255", 2, 0, -1, 0, "a\xFF" "b", "0:1.0 2:2.0 /2"},
        {"code 200 edited by hand", 2, 0, 200, 0, "a\xC8" "b", "0:1.0 2:2.0 /2"},
        {"fixed width 3", 1, 3, 10, 3, "abcdefg", "0:1.0 1:1.1 2:1.2 3:2.0 4:2.1 5:2.2 6:3.0 /3"},
    };
    for (const Case& c : cases) {
        DisplayText view;
        view.settings.newlineMode = c.mode;
        view.settings.maxLineSize = c.width;
        view.settings.newlineChar = c.newlineChar;
        view.charsPerLine = c.charsPerLine;
        fill(view, c.bytes);
        std::string all = placed(view);
        // Only the placed values that decide the case are listed for the long runs.
        if (c.bytes.size() > 20)
            all = all.substr(all.find("40:"));
        EXPECT_EQ(all, c.expected) << c.what;
    }
    DisplayText view;
    view.settings.newlineMode = 2;
    view.settings.newlineChar = 10;
    fill(view, "abc\nabcdef\nab");
    placed(view);
    EXPECT_EQ(view.contentWidth, 6) << "the widest line ended by the code";
}

TEST(DisplayLayoutTest, NumberViewWrapsWholeNumbersAndBreaksAtAnyCode)
{
    struct Case {
        const char* what;
        int mode, hex, newlineChar, charsPerLine;
        std::string bytes;
        std::string expected;
    };
    const Case cases[] = {
        {"decimal, width 12", 1, 0, 10, 12, "abcd", "0:1.0 1:1.4 2:1.8 3:2.0 /2"},
        {"hexadecimal, width 7", 1, 1, 10, 7, "abc", "0:1.0 1:1.3 2:2.0 /2"},
        {"newline value 10", 2, 1, 10, 0, "a\nbc", "0:1.0 2:2.0 3:2.3 /2"},
        {"newline value 200 stored as -56", 2, 1, -56, 0, "a\xC8" "b", "0:1.0 2:2.0 /2"},
        {"newline value in mode 0", 0, 1, 10, 30, "a\n", "0:1.0 1:1.3 /1"},
        {"narrower than a number", 0, 1, 10, 2, "ab", "0:2.0 1:3.0 /3"},
    };
    for (const Case& c : cases) {
        DisplayDigit view;
        view.settings.newlineMode = c.mode;
        view.settings.hexFormat = c.hex;
        view.settings.newlineChar = c.newlineChar;
        view.charsPerLine = c.charsPerLine;
        fill(view, c.bytes);
        EXPECT_EQ(placed(view), c.expected) << c.what;
    }
}

TEST(DisplayHighlightTest, EachViewReadsItsHighlightText)
{
    struct Case {
        const char* what;
        int view;  // 0 text, 1 number, 2 time plot
        const char* highlight;
        std::string bytes;
        std::string marked;
    };
    const Case cases[] = {
        {"a zero byte matches nothing", 0, "AB", std::string("\0AB", 3), "1,2"},
        {"pairs, case-sensitive", 0, "ab", "abxABab", "0,1,5,6"},
        {"no overlap", 0, "aa", "aaa", "0,1"},
        {"an umlaut is its Windows-1252 byte", 0, "ä", "a\xE4", "1"},
        {"empty", 0, "", "abc", ""},
        {"decimal and hexadecimal", 1, "1 0x10", std::string("\x01\x10\x00\x02", 4), "0,1"},
        {"two blanks count a 0", 1, "1  16", std::string("\x01\x10\x00", 3), "0,1,2"},
        {"semicolons and binary", 1, "0b11;255", "\x03\xFF\x04", "0,1"},
        {"above 200", 2, ">200", "\xC8\xC9\xFF\x05", "1,2"},
        {"below 3", 2, "<3", std::string("\x00\x01\x02\x03", 4), "0,1,2"},
        {"above nothing", 2, ">", std::string("\x00\x01\x80", 3), "1,2"},
        {"a list", 2, "5 7", "\x05\x06\x07", "0,2"},
    };
    for (const Case& c : cases) {
        DisplayText text;
        DisplayDigit number;
        DisplayOszi plot;
        Display* views[] = {&text, &number, &plot};
        Display& view = *views[c.view];
        fill(view, c.bytes);
        view.settings.highlightText = c.highlight;
        view.values.setMark(0);
        view.updateHighlights();
        EXPECT_EQ(marksOf(view.values), c.marked) << c.what;
    }
}

namespace {

class Rahmen : public SFrameWindow {
public:
    Rahmen()
    {
        showBadge = 0;
        designedRect.set(30, 30, 780, 330, 0);
        style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    }
    const char* className() const override { return "AnzeigeRahmen"; }
};

// Three views side by side in a frame, reading one receive buffer.
class DisplayWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)";
        program = new ResourceFolder;
    }
    static void TearDownTestSuite() { delete program; }
    static inline ResourceFolder* program = nullptr;

    void SetUp() override
    {
        xinput::moveTo(0, 0);
        buffer.setBufferSize(102400);
        ASSERT_TRUE(frame.create(nullptr));
        for (Display* view : {static_cast<Display*>(&text), static_cast<Display*>(&number),
                              static_cast<Display*>(&plot)})
            view->inputBuffer = &buffer;
        plot.valueLimit = 256;
        plot.settings.fontSize = 8;
        text.createCtrl(&frame, "", 0, 0, 250, 300, 0);
        number.createCtrl(&frame, "", 260, 0, 250, 300, 0);
        plot.createCtrl(&frame, "", 520, 0, 250, 300, 0);
        xinput::settle();
    }

    bool polled(Display& view, int count)
    {
        return xinput::pumpUntil([&] { return view.values.getCount() == count; });
    }

    // The screen colour in the middle of the character cell at line and column of the view.
    COLORREF cellColour(Display& view, int line, int column)
    {
        const int cw = view.charSize.width, ch = view.charSize.height;
        SPoint corner = view.device.logicalToDevice(SPoint(column * cw + cw / 2, (1 - line) * ch - ch / 8));
        const SSize client = view.getClientSize();
        if (corner.x < 0 || corner.y < 0 || corner.x >= client.width || corner.y >= client.height) {
            ADD_FAILURE() << "line " << line << ", column " << column << " is out of sight";
            return 0xFFFFFFFF;
        }
        return xinput::pixel(view.handle, corner.x, corner.y);
    }

    InputBuffer buffer;
    Rahmen frame;
    DisplayText text;
    DisplayDigit number;
    DisplayOszi plot;
};

}  // namespace

TEST_F(DisplayWindowTest, ViewsPollPaintAndFollowTheirSettings)
{
    std::string bytes = "Hallo Welt\r\n";
    for (int i = 0; i < 64; ++i)
        bytes += static_cast<char>(tcWave[i]);
    feed(buffer, bytes);
    text.settings.highlightText = "Welt";
    number.settings.highlightText = "0x48";
    plot.settings.highlightText = ">200";
    ASSERT_TRUE(polled(text, int(bytes.size())) && polled(number, int(bytes.size())) && polled(plot, int(bytes.size())));
    ASSERT_TRUE(xinput::pumpUntil([&] { return text.lineCount > 1 && number.lineCount > 1; }));

    const COLORREF navy = RGB(0, 0, 128), pale = RGB(240, 240, 255);
    EXPECT_EQ(cellColour(text, 1, 6), navy) << "W of Welt on the marked background";
    EXPECT_EQ(cellColour(text, 1, 4), pale) << "o of Hallo unmarked";
    EXPECT_EQ(cellColour(number, 1, 0), navy) << "48 marked";
    EXPECT_EQ(cellColour(number, 1, 3), pale);
    xinput::settle();
    xinput::screenshot(frame.handle, "views");
    EXPECT_EQ(text.charsPerLine, std::abs(text.device.deviceToLogical(text.getClientRect()).width) / text.charSize.width);

    // A hidden view stops polling and keeps its values; shown again it catches up at once.
    text.hide();
    EXPECT_EQ(text.pollTimer, -1);
    feed(buffer, "neu");
    ASSERT_TRUE(polled(number, int(bytes.size()) + 3));
    EXPECT_EQ(text.values.getCount(), int(bytes.size()));
    text.show(SW_SHOW);
    ASSERT_TRUE(polled(text, int(bytes.size()) + 3));
    EXPECT_EQ(plot.values.getCount(), int(bytes.size()) + 3) << "below its limit of 256";
}

// The time plot fits its window whatever it shows and never scrolls; the text and number views
// scroll down once their lines outgrow the window, and at once, before more bytes come.
TEST_F(DisplayWindowTest, OnlyTheLinesThatOutgrowAViewScrollIt)
{
    auto scrolls = [](Display& view, int bar) {
        const UINT message = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
        view.sendMessage(message, SB_BOTTOM, 0);
        const int pos = bar == SB_HORZ ? view.scroll.getPosHor() : view.scroll.getPosVer();
        view.sendMessage(message, SB_TOP, 0);
        return pos != 0;
    };
    feed(buffer, "kurz");
    ASSERT_TRUE(polled(text, 4) && polled(number, 4) && polled(plot, 4));
    xinput::settle();
    for (Display* view : {static_cast<Display*>(&text), static_cast<Display*>(&number), static_cast<Display*>(&plot)})
        for (int bar : {SB_HORZ, SB_VERT})
            EXPECT_FALSE(scrolls(*view, bar)) << view->getClassName() << " " << bar;

    feed(buffer, std::string(1200, 'z'));
    ASSERT_TRUE(polled(text, 1204) && polled(number, 1204) && polled(plot, 256));
    ASSERT_TRUE(xinput::pumpUntil([&] { return scrolls(text, SB_VERT) && scrolls(number, SB_VERT); }));
    xinput::settle();
    EXPECT_FALSE(scrolls(text, SB_HORZ));
    EXPECT_FALSE(scrolls(number, SB_HORZ));
    EXPECT_FALSE(scrolls(plot, SB_HORZ));
    EXPECT_FALSE(scrolls(plot, SB_VERT));
    xinput::screenshot(frame.handle, "views-scroll-bars");
}

// Following the end, the text and number views show their newest line at the bottom.
TEST_F(DisplayWindowTest, ViewsFollowingTheEndShowTheNewestLine)
{
    std::string bytes;
    for (int i = 0; i < 100; ++i)
        bytes += "Zeile " + std::to_string(i) + "\n";
    bytes += "Ende";
    for (Display* view : {static_cast<Display*>(&text), static_cast<Display*>(&number)}) {
        view->settings.newlineMode = 2;
        view->settings.newlineChar = 10;
    }
    text.scrollToEnd = 1;
    number.scrollToEnd = 1;
    text.settings.highlightText = "Ende";
    number.settings.highlightText = "0x45";
    feed(buffer, bytes);
    ASSERT_TRUE(polled(text, int(bytes.size())) && polled(number, int(bytes.size())));
    ASSERT_TRUE(xinput::pumpUntil([&] { return text.lineCount == 101 && number.lineCount == 101; }));
    xinput::settle();
    const COLORREF navy = RGB(0, 0, 128);
    EXPECT_EQ(cellColour(text, 101, 0), navy) << "the E of Ende, marked, in sight";
    EXPECT_EQ(cellColour(number, 101, 0), navy) << "its 45";
    xinput::screenshot(frame.handle, "views-at-the-end");
}

namespace {

// The time plot's geometry in logical units, as the plot lays it out: the plot area P inside the
// client area by half a character height, the axis four characters in, the base line at P's
// bottom, and n steps from the axis to P's width.
struct PlotGeometry {
    PlotGeometry(DisplayOszi& plot, int n)
    {
        const SRect client = plot.device.deviceToLogical(plot.getClientRect());
        const int h = plot.charSize.height / 2;
        left = client.x + h;
        width = client.width - 2 * h;
        top = client.y - h;
        base = client.y + client.height + h;
        axis = left + 4 * plot.charSize.width;
        scale = (top - base) / 256;
        step = (width - axis) / n;
    }
    int x(int i) const { return axis + i * step; }
    int y(int value) const { return base + value * scale; }
    int left, width, top, base, axis, scale, step;
};

}  // namespace

// The time plot on the screen, read back pixel by pixel: the grid with its labels and axis, each
// value a block of one step at its height, marked values on bars over the whole height, the
// trace ending where n steps from the axis end; joined by lines, a marked value's bar runs back
// to the value before it, and the first value draws nothing.
TEST_F(DisplayWindowTest, TheTimePlotDrawsItsGridValuesAndMarksWhereItsLayoutPutsThem)
{
    const std::string bytes("\xD2\x0A\xE6\xFA\x32\x5A\x82\xAA", 8);  // 210 10 230 250 50 90 130 170
    const bool marked[8] = {true, false, true, true, false, false, false, false};
    plot.valueLimit = 8;
    plot.settings.highlightText = ">200";
    feed(buffer, bytes);
    ASSERT_TRUE(polled(plot, 8));
    xinput::settle();
    xinput::screenshot(plot.handle, "zeitschrieb-punkte");
    const COLORREF black = RGB(0, 0, 0), grey = RGB(100, 100, 100), green = RGB(0, 255, 0), red = RGB(200, 80, 80);
    const PlotGeometry g(plot, 8);
    auto at = [&](int x, int y) {
        const SPoint point = plot.device.logicalToDevice(SPoint(x, y));
        return xinput::pixel(plot.handle, point.x, point.y);
    };
    // Lines and blocks one pixel high land on the row above or below as the mapping rounds.
    auto onRow = [&](int x, int y, COLORREF colour) {
        const SPoint point = plot.device.logicalToDevice(SPoint(x, y));
        for (int row = point.y - 1; row <= point.y + 1; ++row)
            if (xinput::pixel(plot.handle, point.x, row) == colour)
                return true;
        return false;
    };
    // Away from every line: between two grid lines, and three pixels off a block.
    const int between = 106, onePixel = plot.device.deviceToLogicalX(1) - plot.device.deviceToLogicalX(0);
    for (int i = 0; i < 8; ++i) {
        const int value = static_cast<unsigned char>(bytes[size_t(i)]);
        const int middle = g.x(i) + g.step / 2;
        EXPECT_TRUE(onRow(middle, g.y(value) + g.scale / 2, green)) << "value " << i << " at its height";
        EXPECT_EQ(at(middle, g.y(value) + g.scale + 3 * onePixel), marked[i] ? red : black) << "value " << i;
        EXPECT_EQ(at(middle, g.y(between)), marked[i] ? red : black) << "the bar of value " << i;
    }
    const int last = static_cast<unsigned char>(bytes[7]);
    EXPECT_TRUE(onRow(g.x(8) - 2 * onePixel, g.y(last) + g.scale / 2, green));
    EXPECT_FALSE(onRow(g.x(8) + 3 * onePixel, g.y(last) + g.scale / 2, green)) << "the trace ends after n steps";
    for (int v : {0, 100, 240, 255})
        EXPECT_TRUE(onRow(g.x(4) + 3 * onePixel, g.y(v), grey)) << "grid line " << v;
    // The labels' glyphs are smoothed: any clearly green pixel counts.
    int labelPixels = 0;
    for (int x = g.left; x < g.axis - plot.charSize.width; x += onePixel)
        for (int y = g.y(100) - plot.charSize.height / 3; y < g.y(100) + plot.charSize.height / 3; y += onePixel) {
            const COLORREF colour = at(x, y);
            labelPixels += GetGValue(colour) > 128 && GetRValue(colour) < 64 && GetBValue(colour) < 64;
        }
    EXPECT_GT(labelPixels, 10) << "the label 100 on its line";

    plot.settings.paintLines = 1;
    plot.invalidate();
    xinput::settle();
    xinput::screenshot(plot.handle, "zeitschrieb-linien");
    // Above the line from 210 down to 10.
    const int above = 225;
    EXPECT_EQ(at(g.x(0) + g.step / 2, g.y(above)), black) << "the first value draws no bar";
    EXPECT_EQ(at(g.x(1) + g.step / 2, g.y(above)), red) << "value 2's bar runs back to value 1";
    EXPECT_EQ(at(g.x(2) + g.step / 2, g.y(above)), red);
    EXPECT_EQ(at(g.x(3) + g.step / 2, g.y(above)), black);
    EXPECT_EQ(at(g.axis, g.y(above)), grey) << "the axis";
    // The line from 250 down to 50 crosses the height between where it has fallen that far.
    const int crossing = g.x(3) + static_cast<int>(double(g.step) * (250 - between) / (250 - 50));
    int found = 0;
    for (int dx = -2; dx <= 2; ++dx)
        found += at(crossing + dx * onePixel, g.y(between)) == green;
    EXPECT_GT(found, 0) << "the line from value 3 to value 4";
}
