// The editor control in a real window under Xvfb: typing, mouse and key selection, the X clipboard, undo,
// indentation, search and replace, bookmarks, the context menu, the state string and painting.
#include <gtest/gtest.h>
// gtest before Xlib, whose macros clash with its names
#include "platform/Gdi.h"
#include "support/XInput.h"

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "EmptyResources.h"
#include "KIV_COLOREDIT/SColorEdit.h"
#include "KIV_COLOREDIT/SceLanguageAsm.h"
#include "KIV_COLOREDIT/ScePrintDok.h"
#include "gui/SApplication.h"
#include "gui/SClipboard.h"
#include "gui/SLabel.h"
#include "gui/SRadioButton.h"
#include "gui/SResources.h"
#include "platform/MessageBox.h"
#include "platform/UiThread.h"
#include "support/TempFolder.h"

namespace {

// The schemas in the source tree, beside this file's folder.
const std::string resources = std::string(PENDRIX_SOURCE_DIR) + "/resources/";

std::string str(const SString& s)
{
    return std::string(s.getBuffer(), static_cast<size_t>(s.getLength()));
}

class Frame : public SWindow {
public:
    const char* className() const override { return "EditorFrame"; }
};

class SColorEditTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)";
        readEmptyResources();
    }

    void SetUp() override
    {
        setMessageBoxPresenter([this](const MessageBoxRequest& request) {
            boxes.push_back(request.text);
            return IDOK;
        });
        frame.designedRect = SRect(0, 0, 700, 500, 0);
        ASSERT_TRUE(frame.create(nullptr));
        frame.setWindowRect(0, 0, 700, 500, 1);
        frame.show(SW_SHOW);
        editor.createCtrl(&frame, "", 10, 10, 640, 420, 0);
        ASSERT_TRUE(editor.isCreated());
        editor.show(SW_SHOW);
        xinput::focusFollowsPointer();
        xinput::settle();
    }

    void TearDown() override
    {
        setMessageBoxPresenter(nullptr);
        // The clipboard keeps what it was given until it gets something else.
        SClipboard::empty();
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {}
    }

    std::string text() { return str(editor.document.lines.join("\n")); }

    // Clicks into the editor at a character cell and waits until it has the focus.
    void clickAt(int row, int column)
    {
        SPoint at = editor.cursor.positionToPoint(row, column, 'l', 't');
        int half = editor.document.charSize.height > 0 ? 3 : 0;
        xinput::click(editor.handle, at.x + 1, at.y + half);
        ASSERT_TRUE(xinput::pumpUntil([&] { return editor.hasFocus() != 0; }));
    }

    void type(const std::vector<KeySym>& keys)
    {
        for (KeySym key : keys)
            xinput::tap(key);
    }

    bool waitText(const std::string& expected)
    {
        return xinput::pumpUntil([&] { return text() == expected; });
    }

    // Declared before the editor, which uses it until it is gone.
    SceLanguageAsm asmPlugin;
    Frame frame;
    SColorEdit editor;
    std::vector<std::string> boxes;
};

TEST_F(SColorEditTest, TypedKeysEditTheTextAndUndoTakesThemBack)
{
    editor.setText("xyz");
    clickAt(0, 3);
    type({XK_a, XK_b, XK_Return, XK_c, XK_BackSpace, XK_d});
    ASSERT_TRUE(waitText("xyzab\nd")) << text();
    EXPECT_EQ(editor.modified, 1);
    xinput::tap(XK_Left);
    xinput::tap(XK_BackSpace);
    ASSERT_TRUE(waitText("xyzabd"));
    xinput::tap(XK_Delete);
    ASSERT_TRUE(waitText("xyzab"));
    xinput::tap(XK_z, {XK_Control_L});
    ASSERT_TRUE(waitText("xyzabd"));
    xinput::tap(XK_z, {XK_Control_L});
    ASSERT_TRUE(waitText("xyzab\nd"));
}

// Gives a key symbol the server's US map lacks (a dead key) a spare key code while it lives.
class SpareKey {
public:
    explicit SpareKey(KeySym sym)
    {
        Display* display = xinput::display();
        int first = 0, last = 0, perCode = 0;
        XDisplayKeycodes(display, &first, &last);
        KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perCode);
        for (int code = last; code >= first && !this->code; --code) {
            bool unused = true;
            for (int i = 0; i < perCode; ++i)
                unused = unused && map[(code - first) * perCode + i] == NoSymbol;
            if (unused)
                this->code = static_cast<KeyCode>(code);
        }
        XFree(map);
        if (this->code)
            XChangeKeyboardMapping(display, this->code, 1, &sym, 1);
        xinput::settle();
    }
    ~SpareKey()
    {
        KeySym none = NoSymbol;
        if (code)
            XChangeKeyboardMapping(xinput::display(), code, 1, &none, 1);
        xinput::settle();
    }
    void tap()
    {
        XTestFakeKeyEvent(xinput::display(), code, True, CurrentTime);
        XTestFakeKeyEvent(xinput::display(), code, False, CurrentTime);
        xinput::settle();
    }
    KeyCode code = 0;
};

TEST_F(SColorEditTest, ComposedCharactersAreTypedOnceLikePlainKeys)
{
    SpareKey circumflex(XK_dead_circumflex);
    ASSERT_NE(circumflex.code, 0);
    editor.setText("x");
    clickAt(0, 1);
    circumflex.tap();
    xinput::tap(XK_e);
    ASSERT_TRUE(waitText("x\u00EA")) << text();
    // A key that does not compose gives the accent and its own character.
    circumflex.tap();
    xinput::tap(XK_q);
    type({XK_a, XK_space});
    ASSERT_TRUE(waitText("x\u00EA^qa ")) << text();
}

TEST_F(SColorEditTest, InsertedTextBreaksLinesAtEveryLineEnd)
{
    struct Case {
        const char* insert;
        const char* expected;
        int row, column, linesAfter;
    };
    const Case cases[] = {
        {"ab\r\ncd", "xyab\ncdz", 1, 2, 2},
        {"ab\ncd", "xyab\ncdz", 1, 2, 2},  // a lone line feed as Linux programs write it
        {"ab\rcd", "xyab\ncdz", 1, 2, 2},
        {"ab\r\n", "xyab\nz", 1, 0, 2},
        {"ä", "xyäz", 0, 3, 1},
    };
    for (const Case& c : cases) {
        editor.setText("xyz");
        editor.cursor.setPosition(0, 2);
        editor.insertText(c.insert, 0);
        EXPECT_EQ(text(), c.expected) << c.insert;
        EXPECT_EQ(editor.cursor.row, c.row) << c.insert;
        EXPECT_EQ(editor.cursor.column, c.column) << c.insert;
        ASSERT_EQ(editor.document.undoList.getCount(), 1);
        EXPECT_EQ(editor.document.undoList.getLast(0)->linesAfter, c.linesAfter) << c.insert;
        editor.undo();
        EXPECT_EQ(text(), "xyz") << c.insert;
    }
}

TEST_F(SColorEditTest, TheWindowTextIsWholeWhateverItsCharacters)
{
    for (const char* whole : {"für\r\nÜberlauf\r\n}", "ab\r\n", "", "€"}) {
        editor.setWindowText(whole);
        EXPECT_EQ(str(editor.getWindowText()), whole);
    }
}

TEST_F(SColorEditTest, KeysAndTheMouseSelectAndTheClipboardCarriesTheText)
{
    editor.setText("alpha beta\ngamma");
    clickAt(0, 0);
    xinput::tap(XK_End, {XK_Shift_L});
    ASSERT_TRUE(xinput::pumpUntil([&] { return editor.cursor.hasSelection && editor.cursor.column == 10; }));
    xinput::tap(XK_c, {XK_Control_L});
    ASSERT_TRUE(xinput::pumpUntil([] { return str(SClipboard::getText()) == "alpha beta"; }));

    // A drag from the start of "gamma" to its third character selects "ga"; typing replaces it.
    SPoint from = editor.cursor.positionToPoint(1, 0, 'l', 'm');
    SPoint to = editor.cursor.positionToPoint(1, 2, 'l', 'm');
    xinput::dragBy(editor.handle, from.x + 1, from.y, to.x - from.x, 0);
    ASSERT_TRUE(xinput::pumpUntil([&] { return str(editor.getSelectedText()) == "ga"; })) << str(editor.getSelectedText());
    xinput::tap(XK_v, {XK_Control_L});
    ASSERT_TRUE(waitText("alpha beta\nalpha betamma"));
    // One undo step brings the replaced selection back.
    editor.undo();
    EXPECT_EQ(text(), "alpha beta\ngamma");

    // A double click selects the word; cut moves it to the clipboard.
    SPoint word = editor.cursor.positionToPoint(0, 7, 'l', 'm');
    xinput::moveTo(editor.handle, word.x + 1, word.y);
    xinput::button(1, true);
    xinput::button(1, false);
    xinput::button(1, true);
    xinput::button(1, false);
    ASSERT_TRUE(xinput::pumpUntil([&] { return str(editor.getSelectedText()) == "beta"; }));
    xinput::tap(XK_x, {XK_Control_L});
    ASSERT_TRUE(waitText("alpha \ngamma"));
    EXPECT_EQ(str(SClipboard::getText()), "beta");
}

TEST_F(SColorEditTest, HtmlCopyColoursThePartOfAKeywordAndCutsAtTheSelectionEnd)
{
    ASSERT_EQ(editor.loadSchema((resources + "avr_c.syn").c_str()), 1);
    editor.setText("int main;\nreturn 0;");
    ASSERT_TRUE(xinput::pumpUntil([&] {
        std::lock_guard<std::recursive_mutex> guard(editor.document.lines.getMutex());
        return editor.document.lines.getAt(1).rules.getRulAt(0) != nullptr;
    }));
    editor.cursor.setPosition(0, 1);
    editor.cursor.extendTo(1, 3);
    std::string html = str(editor.exportHtml(1));
    EXPECT_EQ(html.find("<SPAN style='font-family:\"Courier New\";font-size:10pt;'>\r\n"), 0u);
    EXPECT_NE(html.find("<SPAN style='color:"), std::string::npos) << "the partial keyword is coloured";
    EXPECT_NE(html.find(">nt"), std::string::npos) << html;
    EXPECT_NE(html.find("ret<br>\r\n"), std::string::npos) << html;
    EXPECT_EQ(html.rfind("</SPAN></SPAN>"), html.size() - 14);

    editor.setText("a b\n");
    editor.selectAll();
    html = str(editor.exportHtml(1));
    EXPECT_NE(html.find("a&nbsp;b<br>\r\n<br>\r\n</SPAN>"), std::string::npos) << html;
    EXPECT_EQ(html.find("</SPAN></SPAN>"), std::string::npos) << "no colour span without a coloured character";
}

TEST_F(SColorEditTest, TabIndentsAndShiftTabOutdentsTheSelectedRowsAsOneUndoStep)
{
    editor.setText("r0\nr1\nr2\nr3\nr4\nr5\n      six");
    clickAt(2, 1);
    for (int i = 0; i < 3; ++i)
        xinput::tap(XK_Down, {XK_Shift_L});
    xinput::tap(XK_Home, {XK_Shift_L});
    ASSERT_TRUE(xinput::pumpUntil([&] { return editor.cursor.row == 5 && editor.cursor.column == 0; }));
    editor.modified = 0;
    xinput::tap(XK_Tab);
    ASSERT_TRUE(waitText("r0\nr1\n\tr2\n\tr3\n\tr4\nr5\n      six"));
    int fromRow, fromColumn, toRow, toColumn;
    editor.cursor.getSelection(fromRow, fromColumn, toRow, toColumn);
    EXPECT_EQ(std::vector<int>({fromRow, fromColumn, toRow, toColumn}), std::vector<int>({2, 0, 5, 0}));
    EXPECT_EQ(editor.modified, 1) << "indenting a block is a change";
    xinput::tap(XK_z, {XK_Control_L});
    ASSERT_TRUE(waitText("r0\nr1\nr2\nr3\nr4\nr5\n      six"));

    // Shift+Tab takes four of six blanks with the default tab stop.
    editor.cursor.setPosition(5, 0);
    editor.cursor.extendTo(6, 8);
    xinput::tap(XK_Tab, {XK_Shift_L});
    ASSERT_TRUE(waitText("r0\nr1\nr2\nr3\nr4\nr5\n  six"));

    // Inside one row the selection becomes one tab.
    editor.cursor.clearSelection();
    editor.cursor.setPosition(0, 0);
    editor.cursor.extendTo(0, 2);
    xinput::tap(XK_Tab);
    ASSERT_TRUE(waitText("\t\nr1\nr2\nr3\nr4\nr5\n  six")) << text();
}

TEST_F(SColorEditTest, TabSkipsTheKeyStepsAndAnOutdentOfNothingIsNoChange)
{
    editor.setText("a\nb\nc");
    clickAt(0, 1);
    editor.highlightLine(2, 0);
    editor.cursor.extendTo(1, 1);
    // Nothing to outdent: the rows are taken whole, but there is no undo step and no change.
    xinput::tap(XK_Tab, {XK_Shift_L});
    ASSERT_TRUE(xinput::pumpUntil([&] { return editor.cursor.row == 2 && editor.cursor.column == 0; }));
    EXPECT_EQ(text(), "a\nb\nc");
    EXPECT_EQ(editor.document.undoList.getCount(), 0);
    EXPECT_EQ(editor.modified, 0);
    xinput::tap(XK_Tab);
    ASSERT_TRUE(waitText("\ta\n\tb\nc"));
    EXPECT_EQ(editor.modified, 1);
    EXPECT_EQ(editor.highlightedLine, 2) << "Tab never reaches the key table, which drops the marked line";
}

TEST_F(SColorEditTest, SearchAndReplaceHonourIgnoreCase)
{
    editor.setText("Port PORT port");
    ASSERT_EQ(editor.search('s', 2, "port", "", 0), 1);
    EXPECT_EQ(str(editor.getSelectedText()), "Port");
    // Replace treats the selection as the search did: ignoring case.
    ASSERT_EQ(editor.search('r', 0, "port", "pin", 0), 1);
    EXPECT_EQ(text(), "pin PORT port");
    EXPECT_EQ(str(editor.getSelectedText()), "PORT");
    // With case sensitivity on, the selection that differs in case is not replaced.
    ASSERT_EQ(editor.search('r', 0, "port", "pin", 1), 1);
    EXPECT_EQ(text(), "pin PORT port");
    EXPECT_EQ(editor.cursor.column, 13);

    // Upwards with the caret right behind the only match finds nothing and says so.
    editor.setText("abc xyz");
    editor.cursor.setPosition(0, 7);
    EXPECT_EQ(editor.search('s', 1, "xyz", "", 0), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Der gesuchte Text 'xyz' wurde nicht gefunden.");
}

// The search dialog's window, shown and with the pointer on its search field; false when it did not come up.
bool focusSearchDialog(SSearchDialog& dialog)
{
    if (!xinput::pumpUntil([] { return xinput::shownWindowTitled("Suchen und Ersetzen", false); }))
        return false;
    xinput::click(dialog.searchEdit.handle, 5, 5);
    return xinput::pumpUntil([&] { return dialog.searchEdit.hasFocus() != 0; });
}

void clickToolButton(SSearchDialog& dialog, int button)
{
    SRect rect = dialog.toolbar.getButtonRect(button);
    xinput::click(dialog.toolbar.handle, rect.x + rect.width / 2, rect.y + rect.height / 2);
}

TEST_F(SColorEditTest, TheSearchDialogFindsWithItsKeysAndEscapeHidesIt)
{
    editor.setText("ab x\nab\nAB ab");
    clickAt(0, 0);
    xinput::tap(XK_f, {XK_Control_L});
    ASSERT_TRUE(focusSearchDialog(editor.searchDialog));
    EXPECT_FALSE(IsWindowVisible(editor.searchDialog.replaceEdit.handle)) << "the search page";
    // It sits in the main window's lower right corner.
    SRect outer = frame.getWindowRect(1);
    SRect dialog;
    EXPECT_TRUE(xinput::pumpUntil([&] {
        dialog = editor.searchDialog.getWindowRect(1);
        return dialog.x + dialog.width == outer.x + outer.width && dialog.y + dialog.height == outer.y + outer.height;
    })) << dialog.x << "," << dialog.y << " " << dialog.width << "x" << dialog.height;
    type({XK_a, XK_b});
    xinput::tap(XK_Return);
    ASSERT_TRUE(xinput::pumpUntil([&] { return editor.cursor.row == 0 && editor.cursor.column == 2; }));
    EXPECT_EQ(str(editor.getSelectedText()), "ab");
    // F3 in the dialog goes on after the previous match.
    xinput::tap(XK_F3);
    ASSERT_TRUE(xinput::pumpUntil([&] { return editor.cursor.row == 1 && editor.cursor.column == 2; }));

    xinput::tap(XK_Escape);
    ASSERT_TRUE(xinput::pumpUntil([&] { return !IsWindowVisible(editor.searchDialog.handle); }));
    ASSERT_TRUE(xinput::pumpUntil([&] { return editor.hasFocus() != 0; }));
    xinput::focusFollowsPointer();
    // The hidden dialog still searches with its last values, ignoring case.
    xinput::tap(XK_F3);
    ASSERT_TRUE(xinput::pumpUntil([&] { return editor.cursor.row == 2 && editor.cursor.column == 2; }));
    EXPECT_EQ(str(editor.getSelectedText()), "AB");
    // Shift+F3 skips the match that ends at the caret.
    xinput::tap(XK_F3, {XK_Shift_L});
    ASSERT_TRUE(xinput::pumpUntil([&] { return editor.cursor.row == 1 && editor.cursor.column == 2; }));
    // Ctrl+Shift+F3 always finds the first occurrence.
    for (int round = 0; round < 2; ++round) {
        xinput::tap(XK_F3, {XK_Control_L, XK_Shift_L});
        ASSERT_TRUE(xinput::pumpUntil([&] { return editor.cursor.row == 0 && editor.cursor.column == 2; }));
    }
    EXPECT_EQ(editor.searchDialog.direction, 2);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SColorEditTest, TheDialogsReplaceHonoursIgnoreCaseAndTheCaseBox)
{
    editor.setText("PORTB port\nPort");
    clickAt(0, 0);
    SSearchDialog& dialog = editor.searchDialog;
    xinput::tap(XK_h, {XK_Control_L});
    ASSERT_TRUE(focusSearchDialog(dialog));
    ASSERT_TRUE(IsWindowVisible(dialog.replaceEdit.handle)) << "the replace page";
    type({XK_p, XK_o, XK_r, XK_t});
    xinput::click(dialog.replaceEdit.handle, 5, 5);
    ASSERT_TRUE(xinput::pumpUntil([&] { return dialog.replaceEdit.hasFocus() != 0; }));
    type({XK_p, XK_i, XK_n});

    xinput::click(dialog.findNextButton.handle, 10, 8);
    ASSERT_TRUE(xinput::pumpUntil([&] { return str(editor.getSelectedText()) == "PORT"; }));
    // The selection differs only in case: with the case box clear it is replaced.
    xinput::click(dialog.replaceButton.handle, 10, 8);
    ASSERT_TRUE(waitText("pinB port\nPort")) << text();
    EXPECT_EQ(str(editor.getSelectedText()), "port") << "and the search goes on";

    // With the case box ticked, "Port" is neither replaced nor found.
    editor.cursor.setPosition(1, 0);
    ASSERT_EQ(editor.search('s', 0, "port", "", 0), 1);
    xinput::click(dialog.caseBox.handle, 8, 8);
    ASSERT_TRUE(xinput::pumpUntil([&] { return dialog.caseBox.getCheck() == 1; }));
    xinput::click(dialog.replaceButton.handle, 10, 8);
    ASSERT_TRUE(xinput::pumpUntil([&] { return boxes.size() == 1; }));
    EXPECT_EQ(boxes[0], "Der gesuchte Text 'port' wurde nicht gefunden.");
    EXPECT_EQ(text(), "pinB port\nPort");
    EXPECT_EQ(str(editor.getSelectedText()), "Port") << "the selection stays";
    EXPECT_EQ(dialog.caseSensitive, 1);

    // Ctrl+F switches to the search page and hides the replacement; the tool bar's page buttons
    // switch by a click.
    xinput::tap(XK_f, {XK_Control_L});
    ASSERT_TRUE(xinput::pumpUntil([&] { return !IsWindowVisible(dialog.replaceButton.handle); }));
    EXPECT_FALSE(IsWindowVisible(dialog.replaceEdit.handle));
    EXPECT_EQ(dialog.toolbar.getButtonState(dialog.replacePageButton), TBSTATE_ENABLED);
    clickToolButton(dialog, dialog.replacePageButton);
    ASSERT_TRUE(xinput::pumpUntil([&] { return IsWindowVisible(dialog.replaceEdit.handle) != 0; }));
    EXPECT_TRUE(IsWindowVisible(dialog.replaceButton.handle));
    EXPECT_EQ(dialog.toolbar.getButtonState(dialog.searchPageButton), TBSTATE_ENABLED);
    clickToolButton(dialog, dialog.searchPageButton);
    ASSERT_TRUE(xinput::pumpUntil([&] { return !IsWindowVisible(dialog.replaceEdit.handle); }));
    clickToolButton(dialog, dialog.closeButton);
    ASSERT_TRUE(xinput::pumpUntil([&] { return !IsWindowVisible(dialog.handle); }));
}

// The search dialog's fields lie below its tool bar, inside the window and none over another; the
// direction group's caption stays clear of its buttons, the group shows the dialog's colour and the
// search field the white of a field that takes input.
class SearchDialogLayoutTest : public SColorEditTest {
protected:
    void expectFieldsApartAndReadable()
    {
        SSearchDialog& dialog = editor.searchDialog;
        clickAt(0, 0);
        xinput::tap(XK_h, {XK_Control_L});
        ASSERT_TRUE(focusSearchDialog(dialog));
        xinput::screenshot(dialog.handle, "search-dialog");
        std::vector<SWindow*> fields{&dialog.searchEdit, dialog.searchEdit.label, &dialog.caseBox,
                                     &dialog.replaceEdit, dialog.replaceEdit.label, &dialog.replaceButton,
                                     &dialog.findNextButton};
        for (int i = 0; i < dialog.directionGroup.getButtonCount(); ++i)
            fields.push_back(static_cast<SRadioButton*>(dialog.directionGroup.buttons.getAt(i)));
        SRect client = dialog.getClientRect();
        int top = dialog.coolbar.getWindowRect(0).getBottom();
        SRect group = dialog.directionGroup.getWindowRect(0);
        for (size_t i = 0; i < fields.size(); ++i) {
            ASSERT_NE(fields[i], nullptr);
            SRect rect = fields[i]->getWindowRect(0);
            EXPECT_TRUE(IsWindowVisible(fields[i]->handle)) << i;
            EXPECT_GE(rect.y, top) << i << " under the tool bar";
            EXPECT_LE(rect.getBottom(), client.getBottom()) << i;
            EXPECT_LE(rect.getRight(), client.getRight()) << i;
            auto apart = [](const SRect& a, const SRect& b) {
                return a.getRight() <= b.x || b.getRight() <= a.x || a.getBottom() <= b.y || b.getBottom() <= a.y;
            };
            for (size_t j = i + 1; j < fields.size(); ++j)
                EXPECT_TRUE(apart(rect, fields[j]->getWindowRect(0))) << i << " over " << j;
            // The group's frame holds only its own buttons, below its caption.
            bool radio = i >= 7;
            if (radio)
                EXPECT_TRUE(rect.y >= group.y + 16 && rect.getBottom() <= group.getBottom()) << "radio button " << i;
            else
                EXPECT_TRUE(apart(rect, group)) << i << " over the group";
        }
        SRect edit = dialog.searchEdit.getWindowRect(0);
        EXPECT_EQ(xinput::pixel(dialog.handle, edit.getRight() - 10, edit.y + edit.height / 2), RGB(255, 255, 255))
            << "the search field looks like one that takes input";
        EXPECT_EQ(xinput::pixel(dialog.handle, group.getRight() - 8, group.getBottom() - 8), COLORREF(dialog.backColour))
            << "the group shows the dialog's colour";
    }
};

TEST_F(SearchDialogLayoutTest, WithTheShippedLayout)
{
    globalResources.controlPositions.open((resources + "controlpos.ini").c_str(), 0, 1);
    TempFolder empty;
    struct Restore {
        std::string path;
        ~Restore() { globalResources.controlPositions.open((path + "/controlpos.ini").c_str(), 0, 1); }
    } restore{empty.path};
    expectFieldsApartAndReadable();
}

TEST_F(SearchDialogLayoutTest, WithoutAStoredLayout)
{
    expectFieldsApartAndReadable();
}

// In a font whose accents rise above its ascent the first row shows them whole: a capital with an
// accent leaves as much ink on the first row as on the second.
TEST_F(SColorEditTest, AccentsOnTheFirstRowShowWhole)
{
    editor.setLineNumbers(0);
    editor.setFont(16, "DejaVu Math TeX Gyre", -1);
    // Only the text leaves ink: the keyboard goes elsewhere, and with it the blinking caret, which
    // stood on the accent's row in one text and not in the other.
    Display* display = xinput::display();
    xinput::moveTo(DisplayWidth(display, DefaultScreen(display)) - 1,
                   DisplayHeight(display, DefaultScreen(display)) - 1);
    ASSERT_TRUE(xinput::pumpUntil([&] { return editor.hasFocus() == 0; }));
    auto ink = [&](const char* text) {
        editor.setText(text);
        SSize client = editor.getClientSize();
        auto count = [&] {
            POINT corner = xinput::onScreen(editor.handle, 0, 0);
            XImage* image = XGetImage(xinput::display(), DefaultRootWindow(xinput::display()), corner.x, corner.y,
                                      unsigned(client.width), unsigned(client.height), AllPlanes, ZPixmap);
            int dark = 0;
            for (int y = 0; y < client.height; ++y) {
                for (int x = 0; x < client.width; ++x) {
                    unsigned long value = XGetPixel(image, x, y);
                    dark += ((value >> 16) & 0xFF) + ((value >> 8) & 0xFF) + (value & 0xFF) < 240;
                }
            }
            XDestroyImage(image);
            return dark;
        };
        // The screen may still show what was there before, or the text half painted: the count
        // holds once it has stayed the same over several frames.
        int dark = -1, steady = 0;
        xinput::pumpUntil([&] {
            platform::pumpMessagesUntil([] { return false; }, 20);
            int now = count();
            steady = now > 0 && now == dark ? steady + 1 : 0;
            dark = now;
            return steady == 5;
        });
        return dark;
    };
    const int first = ink("\u00c9"), second = ink("\n\u00c9");
    EXPECT_GT(first, 0);
    EXPECT_EQ(first, second) << "the accent is cut off on the first row";
}

TEST_F(SColorEditTest, BookmarksToggleAndWrapWithF2)
{
    std::string lines;
    for (int i = 0; i < 12; ++i)
        lines += "line " + std::to_string(i) + "\n";
    editor.setText(lines.c_str());
    clickAt(2, 1);
    xinput::tap(XK_F2, {XK_Control_L});
    editor.cursor.setPosition(9, 0);
    xinput::tap(XK_F2, {XK_Control_L});
    ASSERT_TRUE(xinput::pumpUntil([&] { return editor.document.lines.getAt(9).bookmark == 1; }));
    EXPECT_EQ(editor.document.lines.getAt(2).bookmark, 1);
    struct Case {
        int from;
        bool previous;
        int expected;
    };
    for (Case c : {Case{9, false, 2}, Case{9, true, 2}, Case{5, true, 2}, Case{5, false, 9}}) {
        editor.cursor.setPosition(c.from, 0);
        if (c.previous)
            xinput::tap(XK_F2, {XK_Shift_L});
        else
            xinput::tap(XK_F2);
        EXPECT_TRUE(xinput::pumpUntil([&] { return editor.cursor.row == c.expected; }))
            << c.from << (c.previous ? " previous" : " next");
    }
    xinput::tap(XK_F2, {XK_Control_L, XK_Shift_L});
    ASSERT_TRUE(xinput::pumpUntil([&] { return editor.document.lines.getAt(2).bookmark == 0; }));
    EXPECT_EQ(editor.document.lines.getAt(9).bookmark, 0);
}

// A step of a menu's own loop: done when it returns true.
using MenuStep = std::function<bool()>;

MenuStep press(KeySym key)
{
    return [key] {
        xinput::key(key, true);
        xinput::key(key, false);
        return true;
    };
}

// Right-clicks the editor at a client point; the menu's loop runs inside the click, so the steps
// come from a timer: first the menu is waited for, then the given steps run one by one.
void rightClickMenu(SColorEdit& editor, SPoint at, const std::vector<MenuStep>& given)
{
    POINT screen = xinput::onScreen(editor.handle, at.x, at.y);
    static std::vector<MenuStep> steps;
    static size_t next;
    next = 0;
    steps = {[screen] { return xinput::pixel(nullptr, screen.x + 3, screen.y + 3) == COLORREF(0xEBB9B9); }};
    steps.insert(steps.end(), given.begin(), given.end());
    UINT_PTR timer = SetTimer(nullptr, 0, 20, [](HWND, UINT, UINT_PTR, DWORD) {
        if (next < steps.size() && steps[next]())
            ++next;
    });
    xinput::click(editor.handle, at.x, at.y, 3);
    KillTimer(nullptr, timer);
}

TEST_F(SColorEditTest, TheContextMenuSelectsAllFromTheKeyboard)
{
    editor.setText("one\ntwo");
    clickAt(1, 1);
    SClipboard::empty();
    // Rückgängig, then Alles markieren past the grayed clipboard items.
    rightClickMenu(editor, editor.cursor.positionToPoint(1, 1, 'l', 'm'), {press(XK_Down), press(XK_Down), press(XK_Return)});
    // Select all stops before the last character of a last line that has one.
    ASSERT_TRUE(xinput::pumpUntil([&] { return str(editor.getSelectedText()) == "one\r\ntw"; }))
        << str(editor.getSelectedText());
}

TEST_F(SColorEditTest, ARightClickInsideTheSelectionKeepsItAndOutsideMovesTheCaretAndGreysCopyAndCut)
{
    struct Case {
        int row, column;         // the clicked character
        int caretRow, caretColumn, selected;  // while the menu shows
        const char* clipboard;   // after the second enabled item is chosen
        const char* selection;
    };
    // Inside, the second enabled item is Kopieren; outside, with Kopieren, Ausschneiden and
    // Einfügen grayed, it is Alles markieren.
    const Case cases[] = {
        {0, 5, 0, 7, 1, "two", "two"},
        {1, 2, 1, 2, 0, "", "one two\r\nthre"},
    };
    for (const Case& c : cases) {
        editor.setText("one two\nthree");
        clickAt(0, 4);
        editor.cursor.extendTo(0, 7);
        SClipboard::empty();
        int row = -1, column = -1, selected = -1;
        rightClickMenu(editor, editor.cursor.positionToPoint(c.row, c.column, 'm', 'm'),
                       {[&] {
                            row = editor.cursor.row, column = editor.cursor.column;
                            selected = editor.cursor.hasSelection;
                            return true;
                        },
                        press(XK_Down), press(XK_Down), press(XK_Return)});
        EXPECT_EQ(std::vector<int>({row, column, selected}), std::vector<int>({c.caretRow, c.caretColumn, c.selected}))
            << c.row << "," << c.column;
        EXPECT_TRUE(xinput::pumpUntil([&] { return str(editor.getSelectedText()) == c.selection; }))
            << str(editor.getSelectedText());
        EXPECT_EQ(str(SClipboard::getText()), c.clipboard);
    }
}

TEST_F(SColorEditTest, TheContextMenuGoesToALabel)
{
    {
        std::lock_guard<std::recursive_mutex> guard(editor.document.lines.getMutex());
        editor.document.language = &asmPlugin;
    }
    ASSERT_EQ(editor.loadSchema((resources + "avr_asm.syn").c_str()), 1);
    editor.setText("\nloop: nop\n  rjmp loop\n  rjmp loop");
    ASSERT_TRUE(xinput::pumpUntil([&] {
        std::lock_guard<std::recursive_mutex> guard(editor.document.lines.getMutex());
        return editor.document.lines.getAt(2).rules.getRulAt(7) != nullptr &&
               editor.document.lines.getAt(1).rules.getRulAt(0) != nullptr;
    }));
    clickAt(3, 0);
    // From the bottom: the three bookmark items, then the plug-in's "Gehe zur Marke loop".
    rightClickMenu(editor, editor.cursor.positionToPoint(2, 8, 'm', 'm'),
                   {press(XK_Up), press(XK_Up), press(XK_Up), press(XK_Up), press(XK_Return)});
    ASSERT_TRUE(xinput::pumpUntil([&] { return editor.highlightedLine == 1; })) << editor.highlightedLine;
    EXPECT_EQ(editor.cursor.row, 1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(SColorEditTest, EnterCarriesTheIndentation)
{
    struct Case {
        int indent;
        const char* line;
        int column;
        const char* expected;
        int caretRow, caretColumn;
    };
    // No two clicks in a row on one place: they would be a double click.
    const Case cases[] = {
        {1, "    abcd", 6, "    ab\n    cd", 1, 4},
        {1, "    abcd", 0, "    \n    abcd", 1, 0},  // the blanks are repeated above
        {1, "\t x", 3, "\t x\n\t ", 1, 2},
        {0, "    abcd", 2, "  \n  abcd", 1, 0},
    };
    for (const Case& c : cases) {
        editor.setText(c.line);
        editor.enterIndent = c.indent;
        clickAt(0, c.column);
        xinput::tap(XK_Return);
        EXPECT_TRUE(waitText(c.expected)) << c.indent << c.line << " at " << c.column << ": " << text();
        EXPECT_EQ(editor.cursor.row, c.caretRow) << c.line << " at " << c.column;
        EXPECT_EQ(editor.cursor.column, c.caretColumn) << c.line << " at " << c.column;
    }
}

TEST_F(SColorEditTest, CtrlAndTheKeypadZoomWithoutCountingAsHandled)
{
    editor.setText("a\nb");
    clickAt(1, 0);
    editor.highlightLine(0, 0);
    struct Case {
        KeySym key;
        float zoom;
    };
    for (Case c : {Case{XK_KP_Add, 1.1f}, Case{XK_KP_Add, 1.21f}, Case{XK_KP_Subtract, 1.089f},
                   Case{XK_KP_Multiply, 1.0f}}) {
        xinput::tap(c.key, {XK_Control_L});
        EXPECT_TRUE(xinput::pumpUntil([&] { return std::abs(editor.device.getZoomX() - c.zoom) < 0.001f; }))
            << c.zoom << " is " << editor.device.getZoomX();
    }
    EXPECT_EQ(editor.highlightedLine, 0) << "the marked line stays";
}

TEST_F(SColorEditTest, InsertAndDeleteWithCtrlOrShiftCopyPasteAndCut)
{
    editor.setText("alpha beta");
    clickAt(0, 0);
    SClipboard::empty();
    struct Case {
        int from, to;  // columns of the selection, or the caret when equal
        KeySym key, modifier;
        const char* text;
        const char* clipboard;
    };
    const Case cases[] = {
        {0, 5, XK_Insert, XK_Control_L, "alpha beta", "alpha"},
        {10, 10, XK_Insert, XK_Shift_L, "alpha betaalpha", "alpha"},
        {6, 10, XK_Delete, XK_Shift_L, "alpha alpha", "beta"},
        {3, 3, XK_Delete, XK_Shift_L, "alpha alpha", "beta"},  // nothing selected: nothing cut
    };
    for (const Case& c : cases) {
        editor.cursor.clearSelection();
        editor.cursor.setPosition(0, c.from);
        if (c.to != c.from)
            editor.cursor.extendTo(0, c.to);
        xinput::tap(c.key, {c.modifier});
        EXPECT_TRUE(waitText(c.text)) << c.from << "-" << c.to << ": " << text();
        EXPECT_TRUE(xinput::pumpUntil([&] { return str(SClipboard::getText()) == c.clipboard; }))
            << c.from << "-" << c.to << ": " << str(SClipboard::getText());
    }
}

TEST_F(SColorEditTest, AnUnknownSchemaSaysSoKeepsTheRulesAndResetsTheView)
{
    ASSERT_EQ(editor.loadSchema((resources + "avr_c.syn").c_str()), 1);
    editor.setText("a\nbc");
    editor.cursor.setPosition(1, 2);
    EXPECT_EQ(editor.loadSchema("fehlt.syn"), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "SColorEdit::loadSchema(..) konnte die Syntaxdatei 'fehlt.syn' nicht finden.");
    EXPECT_EQ(editor.cursor.row, 0);
    EXPECT_EQ(editor.cursor.column, 0);
    ASSERT_EQ(editor.document.tabStops.getCount(), 1);
    EXPECT_EQ(editor.document.tabStops.getAt(0), 4) << "the earlier tab stops stay";
    EXPECT_EQ(editor.enterIndent, 1);
}

TEST_F(SColorEditTest, TheWiringDescriptionIsReadFromTheEditorsOwnHeadComments)
{
    editor.setText(";schaltung: PB0=LED1\n;PB1=LED2\nldi r16, 1\n;PB2=LED3");
    SString errors;
    EXPECT_EQ(str(editor.getWiringDescription("s", "", "pb\\d|led\\d", errors)), "pb0=led1,pb1=led2");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(SColorEditTest, TheStateStringKeepsScrollCaretSelectionAndBookmarks)
{
    editor.setText("");
    EXPECT_EQ(str(editor.getCursorState()), "0;0;0;0;0;0;0;;");
    editor.setText("a\nbb\nccc");
    editor.setCursorState("0;0;5;3;");
    EXPECT_EQ(editor.cursor.row, 2);
    EXPECT_EQ(editor.cursor.column, 3);
    EXPECT_EQ(editor.cursor.hasSelection, 0);
    editor.setCursorState("0;0;1;1;1;0;0;2,1,0;");
    EXPECT_EQ(str(editor.getSelectedText()), "a\r\nb");
    EXPECT_EQ(editor.document.lines.getAt(2).bookmark, 1);
    EXPECT_EQ(str(editor.getCursorState()), "0;0;1;1;1;0;0;2,1,0;");

    // The window text: read back with CR LF, cut to the buffer.
    editor.setText("abcdefg");
    char buffer[5];
    EXPECT_EQ(editor.sendMessage(WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 4);
    EXPECT_STREQ(buffer, "abcd");
}

TEST_F(SColorEditTest, TheGutterGrowsWithTheLineCountAndTheTextIsPaintedInItsColours)
{
    std::string text;
    for (int i = 0; i < 99; ++i)
        text += "x\n";
    editor.setText(SString::fromBytes(text.data(), static_cast<int>(text.size() - 1)));
    EXPECT_EQ(editor.document.gutterWidth, 3 * editor.document.charSize.width);
    editor.setText((text + "x").c_str());
    EXPECT_EQ(editor.document.gutterWidth, 4 * editor.document.charSize.width);

    editor.highlightLine(0, 1);
    xinput::settle();
    SPoint cell = editor.cursor.positionToPoint(0, 0, 'r', 'm');
    ASSERT_TRUE(xinput::pumpUntil([&] { return xinput::pixel(editor.handle, cell.x + 20, cell.y) == 0x00FFFF ||
                                               xinput::pixel(editor.handle, cell.x + 20, cell.y) == 0xFFFFFF; }));
    EXPECT_EQ(xinput::pixel(editor.handle, cell.x + 20, cell.y), 0xFFFFFFu) << "the yellow stops after the text";
    EXPECT_EQ(xinput::pixel(editor.handle, cell.x - 2, cell.y - 4), 0x00FFFFu) << "the marked line is yellow";
    EXPECT_EQ(xinput::pixel(editor.handle, 2, cell.y), 0xDCDCDCu) << "the gutter";
}

}  // namespace

namespace {

// Counts its paints and keeps the height of each painted area (logical units).
class PaintCountingEditor : public SColorEdit {
public:
    void onPaint(SDevice* device) override
    {
        SColorEdit::onPaint(device);
        ++paints;
        heights.push_back(std::abs(device->getPaintRect().height));
    }
    int paints = 0;
    std::vector<int> heights;
};

// The work of the column lookups is counted, not timed: loading, painting and pasting a long line
// walk it a few times, never once per character.
TEST_F(SColorEditTest, ALongLineIsLoadedPaintedAndPastedWithAFewWalksOverIt)
{
    editor.show(SW_HIDE);
    PaintCountingEditor wide;
    wide.createCtrl(&frame, "", 10, 10, 640, 420, 0);
    wide.show(SW_SHOW);
    const int n = 20000;
    std::string line;
    for (int i = 0; i < n; ++i)
        line += i % 2 ? "ü" : "u";
    const SString text = SString::fromBytes(line.data(), static_cast<int>(line.size()));
    auto paint = [&] {
        int before = wide.paints;
        wide.invalidateAll();
        ASSERT_TRUE(xinput::pumpUntil([&] { return wide.paints > before; }));
    };
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const Step steps[] = {
        {"load", [&] { wide.setText(text); }},
        {"paint the start", paint},
        {"caret to the end", [&] { wide.cursor.setPosition(0, n); wide.scrollToCursor(); }},
        {"paint the end", paint},
        {"paste it there", [&] { wide.insertText(text, 0); }},
        {"paint the new end", paint},
    };
    for (const Step& step : steps) {
        long long before = SceLine::lookupWork();
        step.run();
        EXPECT_LE(SceLine::lookupWork() - before, 8LL * 2 * static_cast<long long>(line.size())) << step.name;
    }
    EXPECT_EQ(wide.cursor.column, 2 * n);
    EXPECT_GT(wide.getScrollPos(0), 0) << "the view shows the end of the line";
}

// Typing at the end of a line wider than the view: the view follows the caret, repainting itself,
// until the scroll range holds it (the tick that widens the range has not come); a key that leaves
// the view where it was repaints only the line it changed.
TEST_F(SColorEditTest, AKeyThatLeavesTheViewWhereItWasRepaintsOnlyItsLine)
{
    editor.show(SW_HIDE);
    PaintCountingEditor typed;
    typed.createCtrl(&frame, "", 10, 10, 640, 420, 0);
    typed.show(SW_SHOW);
    typed.setText((std::string(150, 'x') + "\nzwei\ndrei").c_str());
    SPoint at = typed.cursor.positionToPoint(0, 1, 'l', 'm');
    xinput::click(typed.handle, at.x, at.y);
    ASSERT_TRUE(xinput::pumpUntil([&] { return typed.hasFocus() != 0; }));
    xinput::tap(XK_End);
    ASSERT_TRUE(xinput::pumpUntil([&] { return typed.cursor.column == 150 && typed.getScrollPos(0) > 0; }));
    const int lineHeight = typed.document.charSize.height;
    auto atTheRangesEnd = [&] {
        SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
        GetScrollInfo(typed.handle, SB_HORZ, &info);
        return info.nPos == info.nMax - static_cast<int>(info.nPage) + 1;
    };
    // Until the caret is ten characters out of sight on the right.
    auto farOut = [&] {
        SPoint caret = typed.cursor.positionToPoint(0, typed.cursor.column, 'l', 'm');
        SPoint tenBefore = typed.cursor.positionToPoint(0, typed.cursor.column - 10, 'l', 'm');
        return tenBefore.x > typed.getClientSize().width && caret.x > tenBefore.x;
    };
    int held = 0;
    for (int key = 0; key < 150 && !farOut(); ++key) {
        xinput::settle();
        const int left = typed.getScrollPos(0), length = typed.document.lines.getAt(0).getCharCount();
        typed.heights.clear();
        xinput::tap(XK_a);
        ASSERT_TRUE(xinput::pumpUntil(
            [&] { return typed.document.lines.getAt(0).getCharCount() > length && !typed.heights.empty(); }));
        xinput::settle();
        if (typed.getScrollPos(0) != left || !atTheRangesEnd())
            continue;
        ++held;
        for (int height : typed.heights)
            EXPECT_LE(height, 2 * lineHeight) << "key " << key << " repainted more than its line";
    }
    EXPECT_TRUE(farOut());
    EXPECT_GE(held, 10) << "the range held the view for so many keys";
    xinput::screenshot(frame.handle, "editor-typed-past-the-range");
}

// A text whose height in hundredths of a millimetre passes what an int holds (millions of lines in
// the usual font, fewer in the large font here) is drawn in tenths, and its last line is in reach.
TEST_F(SColorEditTest, ATextTooTallForHundredthsIsDrawnInTenthsToItsLastLine)
{
    editor.setFont(100, "", -1);
    editor.setText("x");
    const int lineHeight = editor.document.charSize.height;
    ScePrintDok source;
    source.editor = &editor;
    source.document = &editor.document;
    source.countPages();
    const int linesPerPage = source.linesPerPage;
    const int lines = 600000;
    ASSERT_GT(static_cast<long long>(lineHeight) * lines, INT_MAX);

    editor.setText(SString::fromBytes(std::string(lines - 1, '\n').data(), lines - 1));
    EXPECT_EQ(editor.getUnitSize(), 10);
    EXPECT_GE(editor.getScrollMax(1), editor.document.charSize.height * lines);
    editor.cursor.setPosition(lines - 1, 0);
    editor.scrollToCursor();
    EXPECT_GE(editor.getFirstVisibleLine(), lines - 1 - editor.document.visibleLines);
    SPoint at = editor.cursor.positionToPoint(lines - 1, 0, 'm', 'm');
    EXPECT_GT(at.y, 0);
    EXPECT_LT(at.y, editor.getClientSize().height);
    int row = -1, column = -1;
    editor.cursor.hitTest(at, row, column, 0, nullptr);
    EXPECT_EQ(row, lines - 1) << "a click finds the row where it is shown";
    source.countPages();
    EXPECT_EQ(source.linesPerPage, linesPerPage) << "pages keep their layout";

    editor.setText("x");
    EXPECT_EQ(editor.getUnitSize(), 1);
    EXPECT_EQ(editor.document.charSize.height, lineHeight);
}

// A line whose width in hundredths of a millimetre passes what an int holds (some ten million
// characters in the usual font, a tenth of that in the large font here) is drawn in tenths, as a
// text too tall is: the horizontal range holds the whole line and its end comes into view.
TEST_F(SColorEditTest, ALineTooWideForHundredthsIsDrawnInTenthsToItsEnd)
{
    editor.setFont(100, "", -1);
    editor.setText("x");
    const int charWidth = editor.document.charSize.width;
    const int length = INT_MAX / charWidth + 10000;
    const std::string text = std::string(static_cast<size_t>(length), 'x') + "\nende";
    editor.setText(SString::fromBytes(text.data(), static_cast<int>(text.size())));
    EXPECT_EQ(editor.getUnitSize(), 10);
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(editor.handle, SB_HORZ, &info));
    EXPECT_GE(info.nMax + 1LL, static_cast<long long>(editor.document.charSize.width) * length)
        << "the range holds the line";
    EXPECT_LT(static_cast<int>(info.nPage), info.nMax);
    // The view's middle on the line's end.
    const SSize client = editor.getClientSize();
    const int middle = static_cast<int>(client.width * 1270LL / 96 / editor.getUnitSize());
    editor.setScrollPos(0, editor.document.gutterWidth + length * editor.document.charSize.width - middle, 1);
    SPoint end = editor.cursor.positionToPoint(0, length, 'l', 'm');
    EXPECT_GT(end.x, 0);
    EXPECT_LT(end.x, client.width) << "the line's end is in view";
    // The last character's crossing strokes stand in the middle of its cell.
    SPoint last = editor.cursor.positionToPoint(0, length - 1, 'm', 'm');
    EXPECT_TRUE(xinput::pumpUntil([&] { return xinput::pixel(editor.handle, last.x, last.y) == 0; }, 20000))
        << "the line's last character is drawn";
    xinput::screenshot(frame.handle, "editor-end-of-a-line-too-wide");

    editor.setText("x");
    EXPECT_EQ(editor.getUnitSize(), 1);
    EXPECT_EQ(editor.document.charSize.width, charWidth);
}

// The length of the thumb of the editor's horizontal bar as the screen shows it: the run of pixels
// from the bar's start that differ from the trough at its far end.
int horizontalThumb(SColorEdit& editor)
{
    const SSize client = editor.getClientSize();
    const int across = client.height + GetSystemMetrics(SM_CYHSCROLL) / 2;
    const COLORREF trough = xinput::pixel(editor.handle, client.width - 2, across);
    int x = 0;
    while (x < client.width && xinput::pixel(editor.handle, x, across) == trough)
        ++x;
    int end = x;
    while (end < client.width && xinput::pixel(editor.handle, end, across) != trough)
        ++end;
    return end - x;
}

// Both bars stay; short lines fit the view and neither bar has a thumb to scroll with. A line wider
// than the view gives the horizontal bar a thumb of the view's share of the text; more lines than
// the view holds, the vertical bar.
TEST_F(SColorEditTest, ScrollBarsScrollOnlyForATextLargerThanTheView)
{
    auto bars = [&] { return GetWindowLong(editor.handle, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL); };
    auto scrolls = [&](int bar) {
        const UINT message = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
        editor.sendMessage(message, SB_BOTTOM, 0);
        const int pos = bar == SB_HORZ ? editor.scroll.getPosHor() : editor.scroll.getPosVer();
        editor.sendMessage(message, SB_TOP, 0);
        return pos != 0;
    };
    editor.setText("kurz\nzeile zwei\n");
    xinput::settle();
    EXPECT_EQ(bars(), WS_HSCROLL | WS_VSCROLL);
    EXPECT_FALSE(scrolls(SB_HORZ));
    EXPECT_FALSE(scrolls(SB_VERT));
    ASSERT_TRUE(xinput::pumpUntil([&] { return horizontalThumb(editor) == 0; }))
        << "a thumb of " << horizontalThumb(editor) << " pixels";
    xinput::screenshot(frame.handle, "editor-short-lines");

    editor.setText((std::string(200, 'x') + "\nkurz").c_str());
    xinput::settle();
    EXPECT_TRUE(scrolls(SB_HORZ));
    EXPECT_FALSE(scrolls(SB_VERT));
    SCROLLINFO info{sizeof info, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    GetScrollInfo(editor.handle, SB_HORZ, &info);
    EXPECT_EQ(info.nMax - info.nMin + 1, editor.getScrollMax(0)) << "the range is the text's width";
    const int client = editor.getClientSize().width;
    EXPECT_NEAR(static_cast<int>(info.nPage), client * 2540 / 96, 30) << "the page is the view's width";
    const int thumb = client * static_cast<int>(info.nPage) / (info.nMax - info.nMin + 1);
    ASSERT_TRUE(xinput::pumpUntil([&] { return std::abs(horizontalThumb(editor) - thumb) <= 8; }))
        << horizontalThumb(editor) << " pixels, not " << thumb;
    xinput::screenshot(frame.handle, "editor-long-line");

    std::string lines;
    for (int i = 0; i < 60; ++i)
        lines += "zeile\n";
    editor.setText(lines.c_str());
    xinput::settle();
    EXPECT_FALSE(scrolls(SB_HORZ));
    EXPECT_TRUE(scrolls(SB_VERT));

    // A source whose longest line just fits beside the gutter has nothing to scroll across; one
    // character more than the view holds, and the bar scrolls.
    const int charWidth = editor.document.charSize.width;
    const int fitting = (client * 2540 / 96 - editor.document.gutterWidth) / charWidth - 1;
    const std::string source = "int main(void)\n{\n    " + std::string(fitting - 4, 'x') + "\n}\n";
    editor.setText(source.c_str());
    xinput::settle();
    EXPECT_FALSE(scrolls(SB_HORZ)) << fitting << " characters fit";
    ASSERT_TRUE(xinput::pumpUntil([&] { return horizontalThumb(editor) == 0; }))
        << "a thumb of " << horizontalThumb(editor) << " pixels";
    xinput::screenshot(frame.handle, "editor-lines-that-fit");
    editor.setText(std::string(fitting + 2, 'x').c_str());
    xinput::settle();
    editor.sendMessage(WM_HSCROLL, SB_BOTTOM, 0);
    EXPECT_GT(editor.scroll.getPosHor(), 0);
}

TEST_F(SColorEditTest, TheViewFollowsTheCaretAndTheWheelScrollsByOneLine)
{
    std::string lines;
    for (int i = 0; i < 200; ++i)
        lines += "row " + std::to_string(i) + "\n";
    editor.setText(lines.c_str());
    clickAt(0, 0);
    xinput::tap(XK_End, {XK_Control_L});
    ASSERT_TRUE(xinput::pumpUntil([&] { return editor.cursor.row == 200; }));
    const int lineHeight = editor.document.charSize.height;
    int top = editor.getScrollPos(1);
    EXPECT_GT(top, 0);
    EXPECT_LE(editor.getFirstVisibleLine(), 200);
    EXPECT_GE(top / lineHeight + editor.document.visibleLines, 200) << "the caret row is in the window";

    SPoint middle = editor.cursor.positionToPoint(195, 0, 'r', 'm');
    xinput::moveTo(editor.handle, middle.x, middle.y);
    xinput::button(4, true);
    xinput::button(4, false);
    ASSERT_TRUE(xinput::pumpUntil([&] { return editor.getScrollPos(1) == top - lineHeight; })) << editor.getScrollPos(1);
}

}  // namespace

namespace {

TEST_F(SColorEditTest, TheMouseOverAWordAsksForItsTipAndOnlyOncePerCharacter)
{
    // The shipped schema's instructions have a help file; the copy without it gives no help line.
    TempFolder folder;
    std::string schema = readBytes(resources + "avr_asm.syn");
    size_t helpFile = schema.find("helpfile=");
    ASSERT_NE(helpFile, std::string::npos);
    writeBytes(folder.path + "/ohne_hilfe.syn", schema.erase(helpFile, schema.find('\n', helpFile) + 1 - helpFile));
    struct Case {
        std::string schema;
        const char* tip;
    };
    for (const Case& c : {Case{resources + "avr_asm.syn", "Register kopieren\r\nRd = Rr\r\n\r\n(Strg+Klick für Hilfe)"},
                          Case{folder.path + "/ohne_hilfe.syn", "Register kopieren\r\nRd = Rr"}}) {
        ASSERT_EQ(editor.loadSchema(c.schema.c_str()), 1);
        editor.setText("        mov r16, r17");
        ASSERT_TRUE(xinput::pumpUntil([&] {
            std::lock_guard<std::recursive_mutex> guard(editor.document.lines.getMutex());
            return editor.document.lines.getAt(0).rules.getRulAt(8) != nullptr;
        }));
        // Over the blanks before the word there is no tip: the last answer stays.
        std::string before = editor.getToolTipText();
        SPoint blank = editor.cursor.positionToPoint(0, 2, 'm', 'm');
        xinput::moveTo(editor.handle, blank.x, blank.y);
        ASSERT_TRUE(xinput::pumpUntil([&] { return editor.document.hoverCell == SPoint(2, 0); }));
        EXPECT_EQ(std::string(editor.getToolTipText()), before);

        SPoint at = editor.cursor.positionToPoint(0, 9, 'm', 'm');
        xinput::moveTo(editor.handle, at.x, at.y);
        ASSERT_TRUE(xinput::pumpUntil([&] { return editor.document.hoverCell == SPoint(9, 0); }));
        EXPECT_EQ(editor.document.overText, 1);
        EXPECT_EQ(std::string(editor.getToolTipText()), c.tip) << c.schema;
    }
}

}  // namespace
