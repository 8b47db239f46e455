// Tool bars and the menu bar in a frame window's rebar under Xvfb: buttons clicked with the XTest
// pointer tell the frame WM_COMMAND, NM_CLICK and TBN_DROPDOWN; check buttons, groups, tool-tip
// texts and the boxes; button pictures and band colours as the screen shows them; menu-bar menus
// opened by a click, switched by moving the pointer, chosen by key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "gui/SApplicationBasic.h"
#include "gui/SButton.h"
#include "gui/SCheckBox.h"
#include "gui/SComboBox.h"
#include "gui/SEdit.h"
#include "gui/SFrameWindow.h"
#include "gui/SGroupBox.h"
#include "gui/SImageControl.h"
#include "gui/SLabel.h"
#include "gui/SProgressCtrl.h"
#include "gui/SRadioGroup.h"
#include "gui/SStaticLink.h"
#include "gui/SResources.h"
#include "platform/MessageBox.h"
#include "platform/UiThread.h"
#include "support/XInput.h"
#include "support/ResourceFolder.h"

namespace {

// One message the frame got from a control. Commands and notifications share this form;
// notification codes are stored as int and cast back to UINT for comparing.
struct Heard {
    int id;
    int code;
};

// A copy of the custom-draw fields the tests look at, because the notification's own structure may
// be used only while the notification is handled.
struct Drawn {
    DWORD stage;
    int item;
    UINT state;
    RECT rect;
};

// The frame under test. It writes down each command, click, drop-down and paint stage in the order
// they arrive, and the tests pump messages until the entry they want is there.
class Werkbank : public SFrameWindow {
public:
    Werkbank()
    {
        showBadge = 0;
        // The window reaches to x = 40 + 520 = 560 and y = 30 + 300 = 330, so a pointer parked at
        // (900, 700) is off it, as long as the window stays where it was designed.
        designedRect.set(40, 30, 520, 300, 0);
        style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    }
    const char* className() const override { return "Werkbank"; }
    void onCommand(int id, HWND, int code) override { commands.push_back(Heard{id, code}); }
    // The code tells which larger structure the header begins, so each cast stands behind its own
    // check. Only custom drawing gives an answer other than 0.
    int onNotify(int, HWND, int code, NMHDR* header) override
    {
        if (static_cast<UINT>(code) == NM_CLICK)
            notes.push_back(Heard{static_cast<int>(reinterpret_cast<NMMOUSE*>(header)->dwItemSpec), code});
        if (static_cast<UINT>(code) == TBN_DROPDOWN)
            notes.push_back(Heard{reinterpret_cast<NMTOOLBAR*>(header)->iItem, code});
        if (static_cast<UINT>(code) == NM_CUSTOMDRAW) {
            auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(header);
            // Recorded before the answer is worked out, so a stage counts as heard whatever
            // drawAnswer returns.
            drawn.push_back(Drawn{draw->dwDrawStage, static_cast<int>(draw->dwItemSpec), draw->uItemState, draw->rc});
            // Without a drawAnswer the result is 0, which is CDRF_DODEFAULT: the bar paints itself
            // and sends no item stages.
            return drawAnswer ? static_cast<int>(drawAnswer(*draw)) : 0;
        }
        return 0;
    }
    // Whether an item stage for the button was heard with exactly the given state bits among mask.
    bool drewItem(int id, UINT mask, UINT state) const
    {
        for (const Drawn& d : drawn) {
            // Bits outside the mask are ignored. With mask CDIS_HOT and state 0 a checked button
            // that is not hot matches; with state CDIS_HOT it does not.
            if (d.stage == CDDS_ITEMPREPAINT && d.item == id && (d.state & mask) == state)
                return true;
        }
        return false;
    }
    // Looks at the id alone; the notification code of the command does not matter here.
    bool heardCommand(int id) const
    {
        for (const Heard& h : commands) {
            if (h.id == id)
                return true;
        }
        return false;
    }
    // Needs id and code together, since one button can send both NM_CLICK and TBN_DROPDOWN.
    bool heardNote(int id, UINT code) const
    {
        for (const Heard& h : notes) {
            if (h.id == id && static_cast<UINT>(h.code) == code)
                return true;
        }
        return false;
    }
    std::vector<Heard> commands;
    std::vector<Heard> notes;
    std::vector<Drawn> drawn;
    // Runs in the middle of painting, whenever messages are pumped. What it captures by reference
    // must live until it is replaced.
    std::function<LRESULT(NMCUSTOMDRAW&)> drawAnswer;
};

// How many pixel columns of the window's rectangle hold dark ink (text on the band's colour).
int inkColumns(HWND window, const SRect& rect)
{
    // The pixels are read from the root window, so the count is of what the screen really shows,
    // including anything lying over the window.
    POINT corner = xinput::onScreen(window, rect.x, rect.y);
    XImage* image = XGetImage(xinput::display(), DefaultRootWindow(xinput::display()), corner.x, corner.y,
                              static_cast<unsigned>(rect.width), static_cast<unsigned>(rect.height), AllPlanes, ZPixmap);
    int columns = 0;
    // A column counts once, however many dark pixels it has; the inner loop ends at the first.
    for (int x = 0; x < rect.width; ++x) {
        bool ink = false;
        for (int y = 0; y < rect.height && !ink; ++y) {
            unsigned long value = XGetPixel(image, x, y);
            // Dark means that red, green and blue add up to less than 240. The band colour gives
            // 185 + 185 + 235 = 605 and is no ink, but the shadow colour of a raised or sunken
            // button gives 20 + 20 + 120 = 160 and is. Ink is therefore compared on flat buttons.
            ink = ((value >> 16) & 0xFF) + ((value >> 8) & 0xFF) + (value & 0xFF) < 240;
        }
        columns += ink;
    }
    XDestroyImage(image);
    return columns;
}

// The message boxes the program wanted to show, in order. SetUp empties it, so a test may check
// the exact count.
std::vector<MessageBoxRequest> boxes;

// Steps run one per timer tick while a menu's loop runs; a step returns false to be tried again.
std::vector<std::function<bool()>> steps;
// The index of the step whose turn it is. It has to go back to 0 whenever steps is refilled: left
// at 4 after a first round of four steps, it would keep a new list of two from ever running.
size_t nextStep = 0;
// Runs at most one step per tick and moves on only when that step returns true. Past the end of
// the list a tick does nothing.
void runStep(HWND, UINT, UINT_PTR, DWORD)
{
    if (nextStep < steps.size() && steps[nextStep]())
        ++nextStep;
}

// Gives each test a fresh frame with one tool bar. The resource folder is shared by the suite, so
// a picture copied by one test stays there for the later ones.
class SToolbarTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A failed ASSERT leaves this function at once, so program stays null then; deleting null
        // at the end of the suite does nothing.
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)";
        setMessageBoxPresenter([](const MessageBoxRequest& request) {
            boxes.push_back(request);
            return IDOK;
        });
        program = new ResourceFolder;
    }
    static void TearDownTestSuite()
    {
        delete program;
    }
    static inline ResourceFolder* program = nullptr;
    void SetUp() override
    {
        boxes.clear();
        // Set again for each test because TearDown takes the presenter away after each one.
        setMessageBoxPresenter([](const MessageBoxRequest& request) {
            boxes.push_back(request);
            return IDOK;
        });
        // Earlier tests leave the pointer where this bar comes: it starts off the bar.
        xinput::moveTo(900, 700);
        ASSERT_TRUE(frame.create(nullptr));
        ASSERT_EQ(frame.createToolbar(0), 1);
        xinput::focusFollowsPointer();
    }
    void TearDown() override { setMessageBoxPresenter(nullptr); }
    // A picture of the program's resources in the source tree, copied into the suite's resources.
    static void copyResource(const std::string& name)
    {
        const std::string source = std::string(PENDRIX_SOURCE_DIR) + "/resources/";
        std::ifstream in(source + name, std::ios::binary);
        // The unnamed stream is closed at the end of this statement, so the copy is complete
        // before a button asks for the picture. A stream creates no folders; KIV-Resourcen must
        // already exist.
        std::ofstream(program->path() + "/KIV-Resourcen/" + name, std::ios::binary) << in.rdbuf();
    }
    // Clicks the middle of a button, or right of its middle by dx.
    void clickButton(int id, int dx = 0)
    {
        SRect rect;
        // A new button has no width until the bar has laid it out. A failed ASSERT leaves only
        // this helper, so the calling test goes on and fails at its next wait.
        ASSERT_TRUE(xinput::pumpUntil([&] {
            rect = frame.toolbar.getButtonRect(id);
            return rect.width > 0 && IsWindowVisible(frame.toolbar.handle);
        }));
        // The position is relative to the bar. A positive dx moves the click to the right of the
        // middle.
        xinput::click(frame.toolbar.handle, rect.x + rect.width / 2 + dx, rect.y + rect.height / 2);
    }
    Werkbank frame;
};

TEST_F(SToolbarTest, ButtonsClickedTellTheFrame)
{
    SToolbar& bar = frame.toolbar;
    int open = bar.addButton("Öffnen", "", 501, 0x50, 7);
    bar.addSeparator();
    int blank = bar.addButton("", "", 0, 0x50, 0);
    EXPECT_EQ(open, 501);
    EXPECT_GT(blank, 0) << "id 0 takes the next id";
    // The separator counts as a button: two buttons and one separator make 3.
    EXPECT_EQ(bar.getButtonCount(), 3);
    char text[8] = {};
    // The mask asks for text and picture only. The bar copies the text into the 8 bytes given
    // here, so the buffer must be named with its size.
    TBBUTTONINFO info{sizeof info, TBIF_TEXT | TBIF_IMAGE, 0, 0, 0, 0, 0, 0, text, sizeof text};
    SendMessage(bar.handle, TB_GETBUTTONINFO, static_cast<WPARAM>(blank), reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(text, " ") << "an empty text shows one blank";
    EXPECT_EQ(info.iImage, I_IMAGENONE);

    clickButton(open);
    ASSERT_TRUE(xinput::pumpUntil([&] { return frame.heardCommand(open); }));
    EXPECT_TRUE(frame.heardNote(open, NM_CLICK));
    EXPECT_FALSE(frame.heardCommand(blank));

    // A disabled button hears no click.
    frame.commands.clear();
    // State 0 lacks TBSTATE_ENABLED, and that is what disables the button.
    bar.setButtonState(open, 0);
    clickButton(open);
    // A command that must not come cannot be waited for, so pending messages get their time before
    // the check.
    xinput::settle();
    EXPECT_FALSE(frame.heardCommand(open));
    EXPECT_EQ(bar.getButtonState(open), 0);
    // An unknown id is answered with -1, which differs from 0, the state of a disabled button.
    EXPECT_EQ(bar.getButtonState(999), -1);
    EXPECT_EQ(bar.getButtonStyle(999), -1);

    SRect rect = bar.getButtonRect(blank);
    EXPECT_EQ(bar.getButtonAt(SPoint(rect.x + 2, rect.y + 2)), blank);
    // 400 pixels beyond the last button there is none under the point, yet the answer is an id and
    // not a failure.
    EXPECT_EQ(bar.getButtonAt(SPoint(rect.getRight() + 400, rect.y + 2)), blank) << "the nearest button";
}

TEST_F(SToolbarTest, CheckButtonsAndGroups)
{
    SToolbar& bar = frame.toolbar;
    int plain = bar.addButton("Plain", "", 0, 0x50, 0);
    int check = bar.addButton("Fett", "", 0, BTNS_CHECK | 0x50, 0);
    // The two buttons with style 0x56 stand side by side and form a group: checking one releases
    // the other.
    int left = bar.addButton("Links", "", 0, 0x56, 0);
    int right = bar.addButton("Rechts", "", 0, 0x56, 0);

    // Toggling by the program: the parent hears each time; a plain button changes nothing.
    EXPECT_EQ(bar.checkButton(check, -1), TBSTATE_ENABLED);
    // checkButton returned the state from before the call, so the new state has to be asked for
    // separately.
    EXPECT_EQ(bar.getButtonState(check), TBSTATE_ENABLED | TBSTATE_CHECKED);
    EXPECT_TRUE(frame.heardCommand(check));
    EXPECT_EQ(bar.checkButton(left, 1), TBSTATE_ENABLED);
    // The returned state shows that the call before had set the check. Toggling with -1 would now
    // take it away, but in a group it stays.
    EXPECT_EQ(bar.checkButton(left, -1), TBSTATE_ENABLED | TBSTATE_CHECKED);
    EXPECT_EQ(bar.getButtonState(left), TBSTATE_ENABLED | TBSTATE_CHECKED) << "a checked group button stays checked";
    frame.commands.clear();
    // For a button that cannot be checked the call only reports the state, and the frame gets no
    // command.
    EXPECT_EQ(bar.checkButton(plain, 1), TBSTATE_ENABLED);
    EXPECT_TRUE(frame.commands.empty());

    // Clicking: the check button goes out, the group's other button takes the check.
    clickButton(check);
    // The button was checked by the program above, so one click takes the check away again.
    ASSERT_TRUE(xinput::pumpUntil([&] { return bar.getButtonState(check) == TBSTATE_ENABLED; }));
    clickButton(right);
    ASSERT_TRUE(xinput::pumpUntil([&] { return frame.heardCommand(right); }));
    EXPECT_EQ(bar.getButtonState(right), TBSTATE_ENABLED | TBSTATE_CHECKED);
    EXPECT_EQ(bar.getButtonState(left), TBSTATE_ENABLED);
    // A click on the group's checked button must not leave the group without a checked one.
    clickButton(right);
    xinput::settle();
    EXPECT_EQ(bar.getButtonState(right), TBSTATE_ENABLED | TBSTATE_CHECKED);
}

// The owner hears the paint's stage with the bar's rectangle and, as it asks, each button's with its
// rectangle and state; a font it selects for a button's text is used, and a button it draws itself
// is left to it.
TEST_F(SToolbarTest, CustomDrawingAsksTheOwnerForEachButton)
{
    SToolbar& bar = frame.toolbar;
    // All three buttons have the same text, so a difference in ink can come only from the font or
    // from who draws.
    int plain = bar.addButton("Mittel", "", 0, 0x50, 0);
    int bold = bar.addButton("Mittel", "", 0, 0x50, 0);
    int own = bar.addButton("Mittel", "", 0, 0x50, 0);
    LOGFONT large{};
    // A negative height means the height of the characters themselves, here 24 pixels, without the
    // font's internal leading.
    large.lfHeight = -24;
    large.lfWeight = FW_BOLD;
    std::strcpy(large.lfFaceName, "Sans");
    HFONT font = CreateFontIndirect(&large);
    frame.drawAnswer = [&](NMCUSTOMDRAW& draw) -> LRESULT {
        // This answer is what makes the bar send a stage for each button; with CDRF_DODEFAULT here
        // the branches below would never be reached.
        if (draw.dwDrawStage == CDDS_PREPAINT)
            return CDRF_NOTIFYITEMDRAW;
        if (static_cast<int>(draw.dwItemSpec) == bold) {
            SelectObject(draw.hdc, font);
            // Tells the bar that another font is now selected into the device context, so that it
            // measures and draws the text with it.
            return CDRF_NEWFONT;
        }
        return static_cast<int>(draw.dwItemSpec) == own ? CDRF_SKIPDEFAULT : CDRF_DODEFAULT;
    };
    SRect plainRect, boldRect, ownRect;
    // Painting happens some time after the buttons are added, so rectangles and ink are read anew
    // on each try. The larger bold text must cover over 10 columns more than the plain one.
    ASSERT_TRUE(xinput::pumpUntil([&] {
        plainRect = bar.getButtonRect(plain);
        boldRect = bar.getButtonRect(bold);
        ownRect = bar.getButtonRect(own);
        return plainRect.width > 0 && inkColumns(bar.handle, boldRect) > inkColumns(bar.handle, plainRect) + 10;
    })) << inkColumns(bar.handle, boldRect) << " vs " << inkColumns(bar.handle, plainRect);
    EXPECT_GT(inkColumns(bar.handle, plainRect), 10);
    EXPECT_EQ(inkColumns(bar.handle, ownRect), 0) << "the owner drew nothing there";

    SSize client = bar.getClientSize();
    const Drawn *paint = nullptr, *item = nullptr;
    for (const Drawn& d : frame.drawn) {
        // Keeps the last stage of each sort, since earlier ones may come from before the final
        // layout. The pointers reach into frame.drawn and hold only while no message is pumped, as
        // a new entry could move the vector's memory.
        paint = d.stage == CDDS_PREPAINT ? &d : paint;
        item = d.stage == CDDS_ITEMPREPAINT && d.item == plain ? &d : item;
    }
    ASSERT_TRUE(paint && item);
    EXPECT_EQ(paint->rect.right, client.width);
    EXPECT_EQ(paint->rect.bottom, client.height);
    // The notification gives edges and the bar gives a size, so right minus left becomes the width
    // before both are compared as text.
    EXPECT_EQ(SRect(item->rect.left, item->rect.top, item->rect.right - item->rect.left,
                    item->rect.bottom - item->rect.top, 0).toString(","), plainRect.toString(","));

    // The real pointer makes a button hot; the program's states show as they are.
    frame.drawn.clear();
    xinput::moveTo(bar.handle, plainRect.x + 4, plainRect.y + plainRect.height / 2);
    ASSERT_TRUE(xinput::pumpUntil([&] { return frame.drewItem(plain, CDIS_HOT, CDIS_HOT); }));
    EXPECT_TRUE(frame.drewItem(bold, CDIS_HOT, 0));
    xinput::moveTo(900, 700);
    // TB_GETHOTITEM answers -1 when no button is hot. Without this wait the hot bit could mix into
    // the states checked next.
    ASSERT_TRUE(xinput::pumpUntil([&] { return bar.sendMessage(TB_GETHOTITEM, 0, 0) == -1; })) << "leaving ends it";
    struct Case {
        int state;
        UINT shown;
    } cases[] = {{TBSTATE_ENABLED | TBSTATE_CHECKED, CDIS_CHECKED},
                 {0, CDIS_DISABLED},
                 {TBSTATE_ENABLED | TBSTATE_PRESSED, CDIS_SELECTED},
                 {TBSTATE_ENABLED, 0}};
    // All four bits are compared, so each case also proves that the other three are absent: the
    // checked button must not be drawn as pressed, hot or disabled.
    const UINT all = CDIS_HOT | CDIS_CHECKED | CDIS_DISABLED | CDIS_SELECTED;
    for (const Case& c : cases) {
        // Emptied before the state changes, so only a painting caused by this change can match.
        frame.drawn.clear();
        bar.setButtonState(plain, c.state);
        EXPECT_TRUE(xinput::pumpUntil([&] { return frame.drewItem(plain, all, c.shown); })) << c.state;
    }

    // Without the wish to hear of buttons only the paint's stage comes, and the text has the bar's font.
    frame.drawAnswer = nullptr;
    frame.drawn.clear();
    // Nothing else asks the bar to repaint after the answer has changed, so the test does.
    InvalidateRect(bar.handle, nullptr, TRUE);
    ASSERT_TRUE(xinput::pumpUntil([&] {
        return !frame.drawn.empty() &&
               inkColumns(bar.handle, bar.getButtonRect(bold)) == inkColumns(bar.handle, bar.getButtonRect(plain));
    }));
    for (const Drawn& d : frame.drawn)
        EXPECT_EQ(d.stage, CDDS_PREPAINT);

    // An owner that paints the whole bar itself.
    frame.drawAnswer = [](NMCUSTOMDRAW&) -> LRESULT { return CDRF_SKIPDEFAULT; };
    // With CDRF_SKIPDEFAULT for the whole paint the bar draws no text, and the ink must go down to
    // 0.
    InvalidateRect(bar.handle, nullptr, TRUE);
    EXPECT_TRUE(xinput::pumpUntil([&] { return inkColumns(bar.handle, bar.getButtonRect(plain)) == 0; }));
    // The font goes last, when no drawAnswer selects it any more and no paint can ask for it.
    DeleteObject(font);
}

// A tool bar that notes its own drop-downs, to show that the bar's method is called as well as the
// frame being notified.
class Werkzeugleiste : public SToolbar {
public:
    void onDropDown(int buttonId) override { dropped.push_back(buttonId); }
    std::vector<int> dropped;
};

TEST_F(SToolbarTest, DropDownArrowAndRebarBands)
{
    SToolbar& bar = frame.toolbar;
    int menu = bar.addButton("Datei", "", 0, 0x58, 0);
    // The arrow is drawn at the right end of the button.
    ASSERT_TRUE(xinput::pumpUntil([&] {
        // The rectangle is asked for on every try, because its width is 0 until the button is laid
        // out.
        SRect button = bar.getButtonRect(menu);
        for (int y = button.y; y < button.getBottom(); ++y) {
            for (int x = button.getRight() - 9; x < button.getRight(); ++x) {
                if (button.width > 0 && xinput::pixel(bar.handle, x, y) == RGB(0, 0, 0))
                    return true;
            }
        }
        return false;
    }));
    // The middle of a button with an arrow still belongs to the button part, so this must give a
    // command and no drop-down.
    clickButton(menu, 0);
    ASSERT_TRUE(xinput::pumpUntil([&] { return frame.heardCommand(menu); })) << "the button part is a command";
    EXPECT_FALSE(frame.heardNote(menu, TBN_DROPDOWN));
    SRect rect = bar.getButtonRect(menu);
    // Six pixels in from the right edge lies within the nine columns where the arrow was found.
    xinput::click(bar.handle, rect.getRight() - 6, rect.y + rect.height / 2);
    ASSERT_TRUE(xinput::pumpUntil([&] { return frame.heardNote(menu, TBN_DROPDOWN); }));

    // A second tool bar in a band of its own: the rebar grows, the frame's top margin follows.
    Werkzeugleiste second;
    ASSERT_EQ(second.create(&frame), 1);
    int button = second.addButton("Mehr", "", 0, 0x58, 0);
    // Taken before the band is added, as the only measure for the growth checked below.
    int before = frame.coolbar.getWindowRect(0).height;
    EXPECT_EQ(frame.coolbar.addBand(&second, ""), 1);
    EXPECT_EQ(frame.coolbar.getBandCount(), 2);
    SRect coolbar = frame.coolbar.getWindowRect(0);
    EXPECT_GT(coolbar.height, before);
    // The frame keeps its contents below the rebar by this margin, so it must equal the rebar's
    // lower edge after each change of bands.
    EXPECT_EQ(frame.barMargins.y, coolbar.getBottom());
    ASSERT_TRUE(xinput::pumpUntil([&] { return (rect = second.getButtonRect(button)).width > 0; }));
    xinput::click(second.handle, rect.getRight() - 6, rect.y + rect.height / 2);
    ASSERT_TRUE(xinput::pumpUntil([&] { return !second.dropped.empty(); }));
    EXPECT_EQ(second.dropped.front(), button);
    // Bands count from 0; band 0 holds the frame's own tool bar, band 1 the second one.
    EXPECT_EQ(frame.coolbar.removeBand(1), 1);
    EXPECT_EQ(frame.barMargins.y, frame.coolbar.getWindowRect(0).getBottom());
}

TEST_F(SToolbarTest, ToolTipTextsAndRefusedCreation)
{
    SToolbar& bar = frame.toolbar;
    int save = bar.addButton("Speichern", "", 0, 0x50, 0);
    int other = bar.addButton("Andere", "", 0, 0x50, 0);
    EXPECT_EQ(bar.setToolTip(save, "Datei speichern"), 1);
    // The first text for a button answers 1, a replacement 0; the newer text is the one shown
    // later.
    EXPECT_EQ(bar.setToolTip(save, "Speichert die Datei"), 0);
    ASSERT_TRUE(xinput::pumpUntil([&] { return bar.getButtonRect(other).width > 0; }));
    SRect rect = bar.getButtonRect(save);
    xinput::moveTo(bar.handle, rect.x + 6, rect.y + 6);
    // The wait below is for this second position, so it proves that the bar follows moves within a
    // button and not just the entry.
    xinput::moveTo(bar.handle, rect.x + 3, rect.y + 3);
    ASSERT_TRUE(xinput::pumpUntil([&] { return bar.lastMouse.x == rect.x + 3; })) << bar.lastMouse.x << "," << bar.lastMouse.y << " want " << rect.x + 3;
    EXPECT_STREQ(bar.getToolTipText(), "Speichert die Datei");
    rect = bar.getButtonRect(other);
    // The text is chosen by lastMouse, so setting it stands in for moving the pointer.
    bar.lastMouse = SPoint(rect.x + 3, rect.y + 3);
    // A button without a text of its own gets the bar's general one.
    EXPECT_STREQ(bar.getToolTipText(), "Toolbar-Schaltflächen");

    // The bar already has its window. The refusal comes as a return value of 0 and a box, and so
    // does the missing parent below.
    EXPECT_EQ(bar.create(&frame), 0);
    SToolbar orphan;
    EXPECT_EQ(orphan.create(nullptr), 0);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "createToolbar(..) Die Toolbar wurde bereits erzeugt.");
    EXPECT_EQ(boxes[1].text, "createToolbar(..) muss ein gültigen pParent übergeben bekommen.");
    EXPECT_EQ(orphan.getButtonCount(), 0);

    SToolbar large;
    ASSERT_EQ(large.createLarge(&frame), 1);
    EXPECT_EQ(large.buttonHeight, 36);
    // Without the list style a tool bar puts the text below the picture instead of beside it.
    EXPECT_FALSE(large.style & TBSTYLE_LIST);
}

// The picture a resource bitmap gives a tool button, normal, checked and disabled; the band's colour
// shows through the picture's transparent pixels and the flat button's face.
TEST_F(SToolbarTest, ButtonPicturesShowTheirStatesOnTheBandColour)
{
    // The picture must be in the resource folder before addButton looks for it.
    copyResource("save.bmp");
    SToolbar& bar = frame.toolbar;
    // A picture that cannot be found refuses the whole button: the id is -1 and the count stays at
    // 0.
    EXPECT_EQ(bar.addButton("", "fehlt.bmp", 0, 0x50, 0), -1);
    EXPECT_EQ(boxes.size(), 1u) << "the image list's box";
    EXPECT_EQ(bar.getButtonCount(), 0);
    int save = bar.addButton("", "save.bmp", 0, BTNS_CHECK | 0x50, 0);
    ASSERT_GT(save, 0);

    // The picture's outline is the only black in a button without text: its first pixel is at (1, 1).
    const COLORREF band = 0xEBB9B9, blue = RGB(30, 70, 180), black = RGB(0, 0, 0);
    SRect rect;
    // A negative x means not found yet; both loops end as soon as it is set.
    POINT image{-1, -1};
    ASSERT_TRUE(xinput::pumpUntil([&] {
        rect = bar.getButtonRect(save);
        for (int y = rect.y; y < rect.getBottom() && image.x < 0; ++y) {
            for (int x = rect.x; x < rect.getRight() && image.x < 0; ++x) {
                // A first black pixel at (7, 5) puts the picture's corner at (6, 4), and all later
                // points are counted from that corner.
                if (xinput::pixel(bar.handle, x, y) == black)
                    image = POINT{x - 1, y - 1};
            }
        }
        return image.x >= 0;
    }));
    EXPECT_EQ(xinput::pixel(bar.handle, image.x + 5, image.y + 7), blue);
    EXPECT_EQ(xinput::pixel(bar.handle, image.x, image.y), band) << "the top-left colour is transparent";
    EXPECT_EQ(xinput::pixel(bar.handle, rect.getRight() + 20, rect.y + 3), band);

    // Hot: raised in the colours of the bar's scheme.
    xinput::moveTo(bar.handle, image.x + 5, image.y + 7);
    // The top-left pixel of the button turns white when it is raised. When it is sunken the dark
    // colour stands there instead, which the next steps use to tell the two apart.
    ASSERT_TRUE(xinput::pumpUntil([&] { return xinput::pixel(bar.handle, rect.x, rect.y) == RGB(255, 255, 255); }));
    // In a COLORREF blue is the highest byte, so this is red 20, green 20, blue 120.
    EXPECT_EQ(xinput::pixel(bar.handle, rect.getRight() - 1, rect.getBottom() - 1), COLORREF(0x781414));

    // Checked: sunken in the scheme's shadow colour on its highlight; the picture stays as it is.
    clickButton(save);
    ASSERT_TRUE(xinput::pumpUntil([&] { return bar.getButtonState(save) & TBSTATE_CHECKED; }));
    // The pointer leaves the button first; otherwise the hot look would lie over the checked one.
    xinput::moveTo(bar.handle, rect.getRight() + 40, rect.y + 3);
    // The picture's transparent corner lets the face behind it through, so it turns from the band
    // colour to the white highlight.
    ASSERT_TRUE(xinput::pumpUntil([&] { return xinput::pixel(bar.handle, image.x, image.y) == RGB(255, 255, 255); }));
    EXPECT_EQ(xinput::pixel(bar.handle, rect.x, rect.y), COLORREF(0x781414));
    EXPECT_EQ(xinput::pixel(bar.handle, image.x + 5, image.y + 7), blue);

    // Disabled: the picture in light greys, the face gone.
    bar.setButtonState(save, 0);
    COLORREF grey = 0;
    ASSERT_TRUE(xinput::pumpUntil([&] {
        grey = xinput::pixel(bar.handle, image.x + 5, image.y + 7);
        // Any colour other than blue shows that the repaint has come; whether it is a light grey
        // is checked afterwards.
        return grey != blue;
    }));
    EXPECT_TRUE(GetRValue(grey) == GetGValue(grey) && GetGValue(grey) == GetBValue(grey)) << std::hex << grey;
    EXPECT_GT(GetRValue(grey), 128);
    // State 0 replaced all bits, the check included, so the highlight is gone and the band shows
    // again.
    EXPECT_EQ(xinput::pixel(bar.handle, image.x, image.y), band);

    // Pressed by the program: sunken without the highlight.
    bar.setButtonState(save, TBSTATE_ENABLED | TBSTATE_PRESSED);
    // The picture was grey just before, so blue here means that the enabled look has been painted.
    ASSERT_TRUE(xinput::pumpUntil([&] { return xinput::pixel(bar.handle, image.x + 5, image.y + 7) == blue; }));
    EXPECT_EQ(xinput::pixel(bar.handle, rect.x, rect.y), COLORREF(0x781414));
    EXPECT_EQ(xinput::pixel(bar.handle, image.x, image.y), band);

    // Large buttons put the text below the picture: higher and narrower than beside it.
    int wide = bar.addButton("Speichern", "save.bmp", 0, 0x50, 0);
    Werkzeugleiste large;
    ASSERT_EQ(large.createLarge(&frame), 1);
    int tall = large.addButton("Speichern", "save.bmp", 0, 0x50, 0);
    EXPECT_EQ(frame.coolbar.addBand(&large, "Groß"), 1);
    SRect beside, below;
    ASSERT_TRUE(xinput::pumpUntil([&] {
        beside = bar.getButtonRect(wide);
        below = large.getButtonRect(tall);
        return beside.width > 0 && below.width > 0;
    }));
    EXPECT_GE(below.height, 34);
    // The same text and picture need at least 16 pixels less width when stacked.
    EXPECT_LE(below.width + 16, beside.width);

    // The band's text stands before its tool bar in the band's foreground colour, once the rebar has painted.
    SRect banded = large.getWindowRect(0);
    // The strip left of the tool bar is where the text must stand; with x = 0 there would be
    // nothing to search.
    ASSERT_GT(banded.x, 0);
    EXPECT_TRUE(xinput::pumpUntil([&] {
        for (int y = banded.y; y < banded.getBottom(); ++y) {
            for (int x = 0; x < banded.x; ++x) {
                if (xinput::pixel(frame.coolbar.handle, x, y) == RGB(255, 255, 255))
                    return true;
            }
        }
        return false;
    }));
}

// Adds a menu bar with two menus to the tool bar's frame. An open menu runs a message loop of its
// own, so each test lays down its input as steps first, then clicks, and a timer plays the steps
// inside that loop.
class SMenubarTest : public SToolbarTest {
protected:
    void SetUp() override
    {
        // The base builds the frame and its tool bar, on which the menu bar depends.
        SToolbarTest::SetUp();
        ASSERT_EQ(frame.createMenubar(), 1);
        // A second menu bar is refused and adds no band: the two bands are the tool bar's and the
        // menu bar's.
        EXPECT_EQ(frame.createMenubar(), 0);
        EXPECT_EQ(frame.coolbar.getBandCount(), 2);
        file = frame.menubar.addMenu("Datei");
        open = file->addItem("Öffnen", 0, 0);
        file->addSeparator();
        quit = file->addItem("Ende", 0, 0);
        edit = frame.menubar.addMenu("Bearbeiten");
        copy = edit->addItem("Kopieren", 0, 0);
        // addMenu hands back the menu and not its button's id, so the id is looked up by position:
        // the first menu is at the left end.
        fileButton = frame.menubar.getButtonAt(SPoint(0, 0));
        steps.clear();
        nextStep = 0;
        // A timer without a window has its callback run by whichever loop dispatches messages, the
        // menu's included.
        timer = SetTimer(nullptr, 0, 20, runStep);
    }
    void TearDown() override
    {
        // Stopped before the base cleans up, so no step runs against a frame that is going away.
        KillTimer(nullptr, timer);
        SToolbarTest::TearDown();
    }
    SRect buttonOnScreen(int id)
    {
        SRect rect;
        // An EXPECT, because an ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(xinput::pumpUntil([&] { return (rect = frame.menubar.getButtonRect(id)).width > 0; }));
        SPoint corner = frame.menubar.clientToScreen(SPoint(rect.x, rect.y));
        return SRect(corner.x, corner.y, rect.width, rect.height, 0);
    }
    // Waits until the menu under the button shows, then types the keys.
    void typeWhenOpen(int id, std::initializer_list<KeySym> keys)
    {
        // Worked out now and copied into the step, which runs only later, when the menu is open.
        SRect button = buttonOnScreen(id);
        steps.push_back([this, id, button] {
            // An active button alone is not enough: the pixel 6 below the button must show the
            // menu's colour, so that keys are not sent before the menu is on the screen.
            return frame.menubar.activeButton == id &&
                   xinput::pixel(nullptr, button.x + 3, button.getBottom() + 6) == COLORREF(0xEBB9B9);
        });
        // Each key is a step of its own, so the menu has a tick to handle one before the next is
        // pressed.
        for (KeySym key : keys)
            steps.push_back([key] {
                xinput::press(key);
                return true;
            });
    }
    // Presses and releases with the real pointer. The steps must be laid down before this call,
    // since the menu may open as soon as messages are pumped.
    void clickMenu(int id)
    {
        SRect button = buttonOnScreen(id);
        xinput::moveTo(button.x + button.width / 2, button.y + button.height / 2);
        xinput::button(1, true);
        xinput::button(1, false);
    }
    // Counts instead of stopping at the first, so a choice that is reported twice is noticed.
    int commandsHeard(int id) const
    {
        int count = 0;
        for (const Heard& h : frame.commands)
            count += h.id == id;
        return count;
    }
    SPopupMenu* file = nullptr;
    SPopupMenu* edit = nullptr;
    int open = 0, quit = 0, copy = 0, fileButton = 0;
    UINT_PTR timer = 0;
};

TEST_F(SMenubarTest, ClickOpensAMenuAndTheChoiceReachesTheFrameOnce)
{
    EXPECT_EQ(fileButton, frame.menubar.getButtonAt(SPoint(1, 1)));
    // The first Down reaches "Öffnen", the second passes over the separator to "Ende", and Return
    // chooses it.
    typeWhenOpen(fileButton, {XK_Down, XK_Down, XK_Return});
    clickMenu(fileButton);
    ASSERT_TRUE(xinput::pumpUntil([&] { return commandsHeard(quit) > 0; }));
    // Gives a second, unwanted command the time to arrive before the count is checked.
    xinput::settle();
    EXPECT_EQ(commandsHeard(quit), 1);
    EXPECT_EQ(commandsHeard(open), 0);
    EXPECT_EQ(frame.menubar.hook, nullptr);
    EXPECT_EQ(frame.menubar.activeButton, 0);
    EXPECT_EQ(frame.menubar.getButtonState(fileButton), TBSTATE_ENABLED) << "the button is released";

    // Escape closes the menu without a command.
    frame.commands.clear();
    steps.clear();
    nextStep = 0;
    typeWhenOpen(fileButton, {XK_Escape});
    clickMenu(fileButton);
    // The hook is also null before the menu opens, so the steps must have run to the end as well.
    ASSERT_TRUE(xinput::pumpUntil([&] { return nextStep == steps.size() && frame.menubar.hook == nullptr; }));
    xinput::settle();
    EXPECT_TRUE(frame.commands.empty());
}

TEST_F(SMenubarTest, MovingToAnotherButtonWhileAMenuIsOpenSwitchesMenus)
{
    int editButton = 0;
    // The map goes from button id to menu, so the id is found by searching for the menu that
    // addMenu returned.
    for (int i = 0; i < frame.menubar.menus.getCount(); ++i) {
        if (frame.menubar.menus.getValueAt(i) == edit)
            editButton = frame.menubar.menus.getKeyAt(i);
    }
    // Both rectangles are taken before the menu opens, as the steps need them inside the menu's
    // loop. The steps hold them by reference, and they live until the test ends.
    SRect target = buttonOnScreen(editButton);
    SRect first = buttonOnScreen(fileButton);
    // Moving has to wait for the first menu, or there would be nothing to switch from.
    steps.push_back([&] { return frame.menubar.activeButton == fileButton && frame.menubar.hook; });
    // Over the same button nothing changes; over the other one its menu opens.
    steps.push_back([&] {
        // The -1 means the screen the pointer is on. XFlush only sends the request and does not
        // wait for the move to be handled.
        XTestFakeMotionEvent(xinput::display(), -1, first.x + 4, first.y + first.height / 2, CurrentTime);
        XFlush(xinput::display());
        return true;
    });
    steps.push_back([&] {
        XTestFakeMotionEvent(xinput::display(), -1, target.x + target.width / 2, target.y + target.height / 2, CurrentTime);
        XFlush(xinput::display());
        return true;
    });
    // Succeeds only once the other button is active and its menu shows; Down and Return then take
    // its single item.
    typeWhenOpen(editButton, {XK_Down, XK_Return});
    clickMenu(fileButton);
    ASSERT_TRUE(xinput::pumpUntil([&] { return commandsHeard(copy) > 0; }));
    EXPECT_EQ(frame.commands.size(), 1u) << "the first menu closed without a choice";
    EXPECT_EQ(frame.menubar.hook, nullptr);
}

// One of each control in a frame with menu bar, tool bar, status bar and scroll bars: every control
// shows, and none lies under the bars. With PENDRIX_SCREENSHOT set the window is written there (PPM).
TEST_F(SMenubarTest, FrameHoldsOneOfEachControlBetweenItsBars)
{
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 32, 24);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap);
    HBRUSH green = CreateSolidBrush(RGB(0, 160, 60));
    RECT all{0, 0, 32, 24};
    FillRect(dc, &all, green);
    DeleteObject(green);
    // The device context goes first, so the bitmap is no longer selected anywhere when it is saved
    // and deleted.
    DeleteDC(dc);
    ASSERT_TRUE(platform::saveBitmapPng(bitmap, (program->path() + "/KIV-Resourcen/gruen.png").c_str()));
    DeleteObject(bitmap);

    for (const char* name : {"new.bmp", "open.bmp", "save.bmp", "burn.bmp"})
        copyResource(name);
    frame.setWindowRect(40, 30, 620, 440, 1);
    frame.toolbar.addButton("Neu", "new.bmp", 0, 0x50, 0);
    frame.toolbar.addButton("Öffnen", "open.bmp", 0, 0x50, 0);
    frame.toolbar.addButton("Speichern", "save.bmp", 0, 0x50, 0);
    frame.toolbar.addButton("Fett", "", 0, BTNS_CHECK | 0x50, 0);
    frame.toolbar.addSeparator();
    frame.toolbar.addButton("Senden", "burn.bmp", 0, 0x58, 0);
    frame.createStatusBar();
    frame.statusBar.setParts("200,400");
    frame.statusBar.setText(0, "Bereit", 0);
    frame.statusBar.setText(1, "Zeile 1", 0);
    frame.createScrollBars(1, 1);
    // Read after the bars exist, because each band moves the margin down; all controls are placed
    // from here.
    int top = frame.barMargins.y + 10;

    SLabel label;
    label.createCtrl(&frame, "Name:", 10, top + 4, 60, 20, 0);
    SEdit edit;
    edit.createCtrl(&frame, "Grüße", 80, top, 160, 26, 0);
    SComboBox combo;
    combo.createCtrl(&frame, "", 260, top, 150, CTRL_KEEP_SIZE, 0);
    combo.addString("ATmega328P", 1);
    combo.addString("ATtiny85", 2);
    combo.setCurSel(0);
    SButton button;
    button.createCtrl(&frame, "Brennen", 430, top, 110, 30, 0);
    SCheckBox check;
    check.createCtrl(&frame, "Prüfen", 10, top + 45, 120, 24, 0);
    SRadioGroup group;
    group.createCtrl(&frame, "Takt", 150, top + 45, CTRL_KEEP_SIZE, CTRL_KEEP_SIZE, 0);
    group.addButton("8 MHz", 8, "8");
    group.addButton("16 MHz", 16, "16");
    SGroupBox box;
    box.createCtrl(&frame, "Rahmen", 320, top + 45, 220, 90, 0);
    SProgressCtrl progress;
    progress.createCtrl(&frame, "", 10, top + 250, 280, 20, 0);
    progress.setRange(0, 100);
    progress.setPos(60);
    SStaticLink link;
    link.createCtrl(&frame, "www.beispiel.de", 320, top + 150, 150, 20, 0);
    SImageControl image;
    image.createCtrl(&frame, "", 490, top + 145, 50, 30, 0);
    ASSERT_TRUE(image.loadImage("gruen.png"));

    // Only points to the controls above, which stay owned by this function.
    std::vector<SWindow*> controls{&label, &edit, &combo, &button, &check, &group, &box, &progress, &link, &image};
    // A window manager answers the new size some time after it framed the window at the old one.
    ASSERT_TRUE(xinput::pumpUntil([&] {
        SRect placed = frame.getWindowRect(1);
        // Until the size is right the bars may still be laid out for the old one, and the
        // comparisons below would be off.
        if (placed.width != 620 || placed.height != 440)
            return false;
        for (SWindow* control : controls) {
            if (!IsWindowVisible(control->handle))
                return false;
        }
        // (25, 15) is the middle of the 50 by 30 control, so green there proves that the picture
        // was painted and not just that the window is visible.
        return xinput::pixel(image.handle, 25, 15) == RGB(0, 160, 60);
    }));
    SRect inner = frame.getInnerClientRect();
    for (SWindow* control : controls) {
        SRect rect = control->getWindowRect(0);
        // Both rectangles are measured within the frame: a control must begin at or below the
        // rebar's lower edge and end above the status and scroll bars.
        EXPECT_GE(rect.y, inner.y) << control->className() << " under the rebar";
        EXPECT_LE(rect.getBottom(), inner.getBottom()) << control->className() << " under the bottom bars";
    }
    EXPECT_EQ(inner.y, frame.coolbar.getWindowRect(0).getBottom());
    EXPECT_EQ(frame.coolbar.getBandCount(), 2);

    if (const char* path = std::getenv("PENDRIX_SCREENSHOT")) {
        xinput::settle();
        SRect shown = frame.getWindowRect(1);
        XImage* shot = XGetImage(xinput::display(), DefaultRootWindow(xinput::display()), shown.x, shown.y,
                                 static_cast<unsigned>(shown.width), static_cast<unsigned>(shown.height), AllPlanes,
                                 ZPixmap);
        ASSERT_NE(shot, nullptr);
        std::ofstream out(path, std::ios::binary);
        // After this header a PPM has three bytes for each pixel, row by row from the top with no
        // padding: 620 by 440 pixels give 818400 bytes.
        out << "P6\n" << shown.width << " " << shown.height << "\n255\n";
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                // Red is in bits 16 to 23, green in 8 to 15 and blue in the lowest 8, and the file
                // wants them in that order.
                unsigned long value = XGetPixel(shot, x, y);
                out.put(static_cast<char>((value >> 16) & 0xFF)).put(static_cast<char>((value >> 8) & 0xFF)).put(static_cast<char>(value & 0xFF));
            }
        }
        XDestroyImage(shot);
    }
}

}  // namespace
