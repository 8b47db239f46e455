// Controls on a real window under Xvfb, driven with the XTest pointer and keys: positioned controls
// and controlpos.ini, edit fields with labels, check boxes with dependents, radio groups over their
// frame, default-button keys, and the skinned button's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "ControlHost.h"
#include "KIV_UTIL/SError.h"
#include "gui/GuiFixture.h"
#include "gui/SButton.h"
#include "gui/SCheckBox.h"
#include "gui/SComboBox.h"
#include "gui/SEdit.h"
#include "gui/SLabel.h"
#include "gui/SRadioButton.h"
#include "gui/SRadioGroup.h"
#include "gui/SResources.h"
#include "gui/SStatic.h"
#include "platform/MessageBox.h"
#include "platform/UiThread.h"
#include "support/XInput.h"
#include "support/ResourceFolder.h"

namespace {

std::vector<MessageBoxRequest> boxes;

// Records whether it was visible when its own setup ran.
class WatchedStatic : public SStatic {
public:
    void onCreateCtrl() override
    {
        visibleAtSetup = IsWindowVisible(handle);
        SStatic::onCreateCtrl();
    }
    int visibleAtSetup = -1;
};

class CountingGroup : public SRadioGroup {
public:
    void onClick() override { ++clicks; }
    int clicks = 0;
};

// A window beside the host that runs modally over it: a posted WM_USER runs during() and ends the run.
class ModalBeside : public SWindow {
public:
    ModalBeside()
    {
        style = WS_POPUP | WS_VISIBLE;
        designedRect.set(500, 60, 200, 120, 0);
    }
    const char* className() const override { return "ModalBeside"; }
    void onLButtonUp(int, int, int) override { ++clicks; }
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override
    {
        if (window == handle && message == WM_USER) {
            during();
            modalState &= ~MODAL_RUNNING;
        }
        return SWindow::wndProc(window, message, wParam, lParam, handled, result);
    }
    std::function<void()> during;
    int clicks = 0;
};

// Every pixel of the window's top-left width x height, as the screen shows them.
std::vector<unsigned long> pixelsOf(HWND window, int width, int height)
{
    POINT corner = xinput::onScreen(window, 0, 0);
    Display* display = xinput::display();
    XImage* image = XGetImage(display, DefaultRootWindow(display), corner.x, corner.y, width, height, AllPlanes, ZPixmap);
    std::vector<unsigned long> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            pixels.push_back(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    return pixels;
}

// A small child that counts its paints: once it has painted again, so has the rest of its window.
class PaintCounter : public SWindow {
public:
    PaintCounter()
    {
        style = WS_CHILD | WS_VISIBLE;
        designedRect.set(300, 200, 20, 20, 0);
    }
    const char* className() const override { return "PaintCounter"; }
    void onPaint(SDevice*) override { ++paints; }
    bool repainted()
    {
        int seen = paints;
        invalidate();
        return xinput::pumpUntil([&] { return paints > seen; });
    }
    // The pixels once five repaints in a row change them no more: GTK eases a change of state
    // over several frames, from the next one on.
    std::vector<unsigned long> settledPixels(HWND window, int width, int height)
    {
        std::vector<unsigned long> last, now = pixelsOf(window, width, height);
        for (int same = 0; same < 5 && repainted(); same = now == last ? same + 1 : 0) {
            last = now;
            now = pixelsOf(window, width, height);
        }
        return now;
    }
    int paints = 0;
};

class ControlsTest : public testing::Test {
protected:
    // Resources from a program folder of this suite, whose skin has a short normal colour set.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)";
        program = new ResourceFolder("[Control-Styles]\r\nSButton-normal=#ff0000,#00ff00\r\n");
    }
    // The folder goes before the global resources object saves its files at exit.
    static void TearDownTestSuite()
    {
        delete program;
    }
    static inline ResourceFolder* program = nullptr;
    void SetUp() override
    {
        boxes.clear();
        setMessageBoxPresenter([](const MessageBoxRequest& request) {
            boxes.push_back(request);
            return IDOK;
        });
        ASSERT_TRUE(host.create(nullptr));
        ASSERT_TRUE(xinput::pumpUntil([&] { return IsWindowVisible(host.handle) != 0; }));
        xinput::settle();
    }
    void TearDown() override
    {
        setMessageBoxPresenter(nullptr);
        misuseLog();
        // The pointer leaves the windows before they go, as a user's would.
        xinput::moveTo(900, 700);
    }
    // Clicks a point of the control and lets the messages through until check() holds.
    static bool clickUntil(SWindow& control, int x, int y, const std::function<bool()>& check)
    {
        xinput::click(control.handle, x, y);
        return xinput::pumpUntil(check);
    }

    ControlHost host;
};

TEST_F(ControlsTest, PositionedControlsResolveNegativeCoordinatesAndFindTheirStoredPlace)
{
    WatchedStatic corner;
    corner.createCtrl(&host, "Ecke", -90, -30, 80, 22, 0);
    EXPECT_EQ(corner.getWindowRect(0).toString(","), SString("310,270,80,22"));
    EXPECT_EQ(corner.requestedRect.toString(","), SString("-90,-30,80,22"));
    EXPECT_EQ(corner.visibleAtSetup, 0) << "set up before it is first shown";
    EXPECT_TRUE(IsWindowVisible(corner.handle));

    SStatic wide;
    wide.createCtrl(&host, "Breit", 20, 10, -10, CTRL_KEEP_SIZE, 0);
    EXPECT_EQ(wide.getWindowRect(0).toString(","), SString("20,10,370,20"));

    // Stored under the requested key, or under the resolved one; short values and places outside
    // the parent are cut and moved into it.
    SFileIni& positions = globalResources.controlPositions;
    positions.setValue("ControlHost", "SStatic,-60,-40,50,20", "12,44,220,20");
    positions.setValue("ControlHost", "SStatic,5,5,50,20", "10,20");
    positions.setValue("ControlHost", "SStatic,7,7,50,20", "380,290,100,30");
    SStatic stored, resolved, outside;
    stored.createCtrl(&host, "a", -60, -40, 50, 20, 0);
    resolved.createCtrl(&host, "b", 340, 260, 50, 20, 0);
    positions.setValue("ControlHost", "SStatic,340,260,50,20", "1,2,3,4");
    SStatic resolvedAgain;
    resolvedAgain.createCtrl(&host, "b", -60 + 0, 260, 50, 20, 0);
    SStatic shortValue;
    shortValue.createCtrl(&host, "c", 5, 5, 50, 20, 0);
    outside.createCtrl(&host, "d", 7, 7, 50, 20, 0);
    EXPECT_EQ(stored.getWindowRect(0).toString(","), SString("12,44,220,20"));
    EXPECT_EQ(resolvedAgain.getWindowRect(0).toString(","), SString("1,2,3,4")) << "found by the resolved key";
    EXPECT_EQ(shortValue.getWindowRect(0).toString(","), SString("10,20,0,0"));
    EXPECT_EQ(outside.getWindowRect(0).toString(","), SString("300,270,100,30"));

    SStatic refused;
    EXPECT_EQ(refused.create(&host), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("createCtrl"), std::string::npos);
    EXPECT_FALSE(refused.handle);
}

TEST_F(ControlsTest, AnEditFieldTypesTellsItsParentAndCarriesItsLabelAlong)
{
    SEdit edit;
    edit.createCtrl(&host, "", 100, 100, 150, 24, 0);
    edit.addLabel("Name", 0, -20, -1, 20);
    ASSERT_TRUE(edit.label);
    EXPECT_EQ(edit.label->getWindowRect(0).toString(","), SString("100,80,150,20"));
    edit.addLabel("Zweites", 0, 0, 10, 10);
    ASSERT_EQ(boxes.size(), 1u) << "one label only";
    EXPECT_EQ(boxes[0].text, "Ein Label kann nur einmal zu einem Control hinzugefügt werden. ");

    xinput::click(edit.handle, 20, 12);
    xinput::tap(XK_a);
    xinput::tap(XK_b, {XK_Shift_L});
    ASSERT_TRUE(xinput::pumpUntil([&] { return edit.getWindowText() == SString("aB"); }));
    EXPECT_TRUE(host.heardCommand(edit.id, EN_CHANGE));
    host.keys.clear();
    xinput::tap(XK_Tab);
    xinput::tap(XK_Tab, {XK_Shift_L});
    auto tabs = [&] { return std::count(host.keys.begin(), host.keys.end(), VK_TAB); };
    EXPECT_TRUE(xinput::pumpUntil([&] { return tabs() == 2; })) << "Tab and Shift+Tab typed in a control reach its parent";
    EXPECT_EQ(edit.getWindowText(), SString("aB")) << "and type nothing";

    edit.setSel(0, 1);
    edit.replaceSel("x");
    EXPECT_EQ(edit.getWindowText(), SString("xB"));

    edit.setWindowRect(50, 150, 120, 24, 1);
    EXPECT_EQ(edit.label->getWindowRect(0).toString(","), SString("50,130,120,20"));
    edit.hide();
    EXPECT_FALSE(IsWindowVisible(edit.label->handle));
    edit.show(SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(edit.label->handle));
    edit.sendMessage(WM_CLOSE, 0, 0);
    EXPECT_FALSE(edit.label->isWindow()) << "closes with its owner";
}

TEST_F(ControlsTest, ACheckBoxSwitchesItsDependentsWhenClicked)
{
    SCheckBox box;
    box.createCtrl(&host, "Aktiv", 20, 20, 150, 24, 0);
    SEdit follower, opposite;
    follower.createCtrl(&host, "", 20, 60, 100, 24, 0);
    opposite.createCtrl(&host, "", 20, 100, 100, 24, 0);
    box.addDependentCtrl(&follower, DEPENDENT_ENABLED_WHEN_CHECKED);
    box.addDependentCtrl(&opposite, DEPENDENT_ENABLED_WHEN_UNCHECKED);
    EXPECT_FALSE(follower.isEnabled());
    EXPECT_TRUE(opposite.isEnabled()) << "mode 1 on an unchecked box is enabled at once";
    EXPECT_EQ(box.getValueText(), SString("nein"));

    ASSERT_TRUE(clickUntil(box, 10, 12, [&] { return follower.isEnabled() != 0; }));
    EXPECT_EQ(box.getCheck(), 1);
    EXPECT_FALSE(opposite.isEnabled());
    EXPECT_EQ(box.getValueText(), SString("ja"));
    EXPECT_TRUE(host.heardCommand(box.id, BN_CLICKED));

    box.setCheck(5);
    EXPECT_EQ(box.getCheck(), 2);
    EXPECT_EQ(box.getValueText(), SString("ja")) << "indeterminate counts as checked";
    EXPECT_TRUE(follower.isEnabled());
}

TEST_F(ControlsTest, ARadioGroupsButtonsStayClickableOverItsFrame)
{
    CountingGroup group;
    group.createCtrl(&host, "Auswahl", 100, 50, CTRL_KEEP_SIZE, CTRL_KEEP_SIZE, 0);
    int first = group.addButton("Eins", 1, "eins");
    group.addButton("Zwei", 2, "zwei");
    group.addButton("Auch zwei", 2, "zwei-b");
    EXPECT_EQ(group.getButton(0)->getWindowRect(0).toString(","), SString("110,70,80,20"));
    EXPECT_EQ(group.getButton(1)->getWindowRect(0).toString(","), SString("110,90,80,20"));
    EXPECT_EQ(group.getValue(), 0);

    SRadioButton& second = *group.getButton(1);
    ASSERT_TRUE(clickUntil(second, 8, 10, [&] { return group.getValue() == 2; }));
    EXPECT_EQ(group.getValueText(), SString("zwei"));
    ASSERT_TRUE(xinput::pumpUntil([&] { return group.clicks > 0; })) << "the group hears its button's click";
    EXPECT_TRUE(host.heardCommand(second.id, BN_CLICKED)) << "and the parent the button's command";
    bool notifiedAsGroup = false;
    for (const auto& n : host.notifications)
        notifiedAsGroup |= n.id == group.id && n.from == group.handle;
    EXPECT_TRUE(notifiedAsGroup);
    ASSERT_TRUE(clickUntil(*group.getButton(0), 8, 10, [&] { return group.getValue() == 1; }));
    EXPECT_EQ(second.getCheck(), 0) << "clicking one unchecks the others";
    EXPECT_GT(first, 0);

    EXPECT_TRUE(group.setValue(2));
    EXPECT_EQ(group.getButton(1)->getCheck() + group.getButton(2)->getCheck(), 2) << "both buttons of value 2";
    EXPECT_FALSE(group.setValue(7));
    EXPECT_EQ(group.getValue(), 0);
    group.hide();
    EXPECT_FALSE(IsWindowVisible(second.handle));
}

// Values no button has, negative ones among them, check nothing; a negative value is a value like
// any other, set by the program or by a real click.
TEST_F(ControlsTest, ARadioGroupsValueForValuesItHasAndHasNot)
{
    SRadioGroup group;
    group.createCtrl(&host, "Vorzeichen", 100, 50, CTRL_KEEP_SIZE, CTRL_KEEP_SIZE, 0);
    group.addButton("Plus", 1, "plus");
    group.addButton("Minus", -3, "minus");
    struct Case {
        int value;
        bool matched;
        int after;
    } cases[] = {{1, true, 1}, {7, false, 0}, {-3, true, -3}, {-1, false, 0}, {0, false, 0}, {1, true, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(group.setValue(c.value) != 0, c.matched) << c.value;
        EXPECT_EQ(group.getValue(), c.after) << c.value;
        EXPECT_EQ(group.getButton(0)->getCheck() + group.getButton(1)->getCheck(), c.matched ? 1 : 0) << c.value;
    }
    ASSERT_TRUE(clickUntil(*group.getButton(1), 8, 10, [&] { return group.getValue() == -3; }));
    EXPECT_EQ(group.getValueText(), SString("minus"));
    EXPECT_EQ(group.getButton(0)->getCheck(), 0);
    group.setValue(-1);
    ASSERT_TRUE(clickUntil(*group.getButton(0), 8, 10, [&] { return group.getValue() == 1; })) << "clickable after none";
}

// A combo box's label keeps its place above the box and its width, however the box is moved.
TEST_F(ControlsTest, ALabelFollowsItsOwnerWhereverItMoves)
{
    SComboBox combo;
    combo.createCtrl(&host, "", 40, 60, 150, CTRL_KEEP_SIZE, 0);
    combo.addLabel("Prozessor", 0, -20);
    ASSERT_TRUE(combo.label);
    struct Move {
        const char* how;
        std::function<void(int, int, int)> move;
    } moves[] = {
        {"setWindowRect", [&](int x, int y, int width) { combo.setWindowRect(x, y, width, combo.getWindowRect(0).height, 1); }},
        {"MoveWindow", [&](int x, int y, int width) { MoveWindow(combo.handle, x, y, width, combo.getWindowRect(0).height, TRUE); }},
        {"SetWindowPos", [&](int x, int y, int) { SetWindowPos(combo.handle, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER); }},
    };
    int x = 40;
    for (const Move& m : moves) {
        x += 30;
        int width = 120 + x;
        m.move(x, 90 + x, width);
        SRect owner = combo.getWindowRect(0);
        SRect label = combo.label->getWindowRect(0);
        EXPECT_EQ(label.toString(","), SRect(owner.x, owner.y - 20, owner.width, 20, 0).toString(",")) << m.how;
        EXPECT_EQ(owner.x, x) << m.how;
    }
}

// Combo boxes made with the height of their dropped list, one under the other as a settings dialog
// lays them out: each window is as high as its box, and a click into the lower one's field types there.
TEST_F(ControlsTest, ComboBoxesAreAsHighAsTheirBoxAndTakeTheClicksOnThem)
{
    SComboBox upper, lower;
    upper.createCtrl(&host, "oben", 40, 20, 150, 200, 0);
    lower.createCtrl(&host, "unten", 40, 50, 150, 200, 0);
    const int height = upper.getWindowRect(0).height;
    EXPECT_GT(height, 10);
    EXPECT_LT(height, 30);
    xinput::focusFollowsPointer();
    SSize size = lower.getClientSize();
    xinput::click(lower.handle, size.width / 2, size.height / 2);
    ASSERT_TRUE(xinput::pumpUntil([&] { return lower.hasFocus() != 0; })) << "the upper box's rest took the click";
    xinput::tap(XK_x);
    EXPECT_TRUE(xinput::pumpUntil([&] { return lower.getWindowText() == SString("untenx"); }));
    EXPECT_EQ(upper.getWindowText(), SString("oben"));
}

TEST_F(ControlsTest, EnterAndEscapeClickTheDefaultAndTheCancelButton)
{
    SButtonCtrl plain, defaultButton, cancel;
    defaultButton.style |= BS_DEFPUSHBUTTON;
    cancel.setId(2);
    plain.createCtrl(&host, "Plain", 10, 10, 80, 24, 0);
    defaultButton.createCtrl(&host, "OK", 100, 10, 80, 24, 0);
    cancel.createCtrl(&host, "Abbrechen", 190, 10, 80, 24, 0);
    host.sendToChildren(KIVM_DEFAULT_KEY, 0, 0);
    EXPECT_TRUE(host.heardCommand(defaultButton.id, 0));
    EXPECT_FALSE(host.heardCommand(plain.id, 0));
    host.sendToChildren(KIVM_DEFAULT_KEY, 0, 2);
    EXPECT_TRUE(host.heardCommand(2, 0));
    host.commands.clear();
    defaultButton.disable(1);
    host.sendToChildren(KIVM_DEFAULT_KEY, 0, 0);
    EXPECT_TRUE(host.commands.empty()) << "a disabled default button clicks nothing";
}

TEST_F(ControlsTest, AModalRunBlocksTheOwnersControlsWithoutGreyingThem)
{
    SButtonCtrl button;
    button.createCtrl(&host, "Knopf", 20, 20, 120, 32, 0);
    PaintCounter counter;
    ASSERT_TRUE(counter.create(&host));
    // The host without the keyboard focus, as under the run: GTK draws a focused window apart.
    xinput::focusFollowsPointer();
    xinput::moveTo(900, 700);
    std::vector<unsigned long> before = counter.settledPixels(button.handle, 120, 32);

    ModalBeside dialog;
    ASSERT_TRUE(dialog.create(&host));
    dialog.during = [&] {
        EXPECT_FALSE(IsWindowEnabled(host.handle));
        EXPECT_TRUE(counter.settledPixels(button.handle, 120, 32) == before) << "the owner's button keeps its look";
        xinput::click(button.handle, 60, 16);
        // The dialog took the keyboard: it goes to the owner under the pointer again.
        xinput::focusFollowsPointer();
        xinput::tap(XK_a);
        // Input is handled in order: when the dialog hears its click, the button's has gone by.
        xinput::click(dialog.handle, 20, 20);
        ASSERT_TRUE(xinput::pumpUntil([&] { return dialog.clicks > 0; }));
        EXPECT_TRUE(host.commands.empty()) << "the button did not click";
        EXPECT_TRUE(host.keys.empty());
    };
    PostMessage(dialog.handle, WM_USER, 0, 0);
    dialog.showModal(0);

    EXPECT_TRUE(IsWindowEnabled(host.handle));
    xinput::click(button.handle, 60, 16);
    EXPECT_TRUE(xinput::pumpUntil([&] { return host.heardCommand(button.id, BN_CLICKED); })) << "after the run it does";
}

TEST_F(ControlsTest, AComboBoxAnswersThroughItsItems)
{
    SComboBox combo;
    combo.styleNoEdit();
    combo.createCtrl(&host, "", 10, 10, 150, CTRL_KEEP_SIZE, 0);
    combo.addString("Uno", 11);
    combo.addString("Due", 22);
    EXPECT_EQ(combo.insertString("Null", 0, 5), 0);
    EXPECT_EQ(combo.getCount(), 3);
    EXPECT_EQ(combo.findString("du", 0, 0), 2) << "start 0 searches from the top";
    EXPECT_TRUE(combo.selectString("u", 0));
    EXPECT_EQ(combo.getCurSel(), 1);
    EXPECT_EQ(combo.getItemData(2), 22);
    EXPECT_EQ(combo.getItemText(9), SString(""));
    EXPECT_FALSE(combo.setCurSel(-1));
    combo.styleNoEdit();
    EXPECT_EQ(boxes.size(), 1u) << "only before creation";
}

const COLORREF faceNormal = RGB(0x8c, 0x8c, 0xa0);
const COLORREF faceSelected = RGB(0x50, 0x50, 0x82);
const COLORREF innerNormal = RGB(0xff, 0xff, 0xff);
const COLORREF innerMouseOver = RGB(0xa0, 0xff, 0xa0);

TEST_F(ControlsTest, TheSkinnedButtonPaintsItsStatesWithoutBoxesForAShortSkin)
{
    // The resources' skin gives the normal set two colours (see SetUpTestSuite): the button falls
    // back to the built-in set.
    ASSERT_EQ(globalResources.getStyle("SButton-normal"), SString("#ff0000,#00ff00"));
    std::string logBefore = misuseLog();
    SButton button;
    button.createCtrl(&host, "OK", 40, 40, 120, 32, 0);
    ASSERT_GE(button.normalColors.getCount(), 4);
    ASSERT_TRUE(xinput::pumpUntil([&] { return xinput::pixel(button.handle, 8, 16) == faceNormal; }))
        << std::hex << xinput::pixel(button.handle, 8, 16);
    EXPECT_EQ(xinput::pixel(button.handle, 1, 16), innerNormal);

    xinput::moveTo(button.handle, 60, 16);
    ASSERT_TRUE(xinput::pumpUntil([&] { return xinput::pixel(button.handle, 1, 16) == innerMouseOver; }))
        << "under the mouse";
    xinput::button(1, true);
    EXPECT_TRUE(xinput::pumpUntil([&] { return xinput::pixel(button.handle, 8, 16) == faceSelected; })) << "pressed";
    xinput::button(1, false);
    EXPECT_TRUE(xinput::pumpUntil([&] { return host.heardCommand(button.id, BN_CLICKED); }));
    xinput::moveTo(host.handle, 350, 250);
    EXPECT_TRUE(xinput::pumpUntil([&] { return xinput::pixel(button.handle, 1, 16) == innerNormal; })) << "left";

    button.setDefault();
    EXPECT_EQ(button.defaultButton, 1);
    host.sendToChildren(KIVM_DEFAULT_KEY, 0, 0);
    EXPECT_EQ(std::count_if(host.commands.begin(), host.commands.end(),
                            [&](const ControlHost::Heard& h) { return h.id == button.id && h.code == 0; }),
              2)
        << "the default button clicks itself on Enter";
    host.sendToChildren(KIVM_SET_DEFAULT_BUTTON, 0, 0);
    EXPECT_EQ(button.defaultButton, 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(misuseLog(), logBefore) << "painting logged nothing";
}

// One default button per window; one marked before its creation tells no sibling; a hidden or
// disabled default button answers no Enter, and a disabled one shows the disabled colours.
TEST_F(ControlsTest, TheDefaultButtonOfAWindow)
{
    SButton first, second, early;
    first.createCtrl(&host, "Eins", 10, 10, 100, 30, 0);
    second.createCtrl(&host, "Zwei", 10, 50, 100, 30, 0);
    first.setDefault();
    second.setDefault();
    EXPECT_EQ(first.defaultButton, 0) << "the new default clears the old one";
    EXPECT_EQ(second.defaultButton, 1);
    early.setDefault();
    early.createCtrl(&host, "Drei", 10, 90, 100, 30, 0);
    EXPECT_EQ(early.defaultButton, 1);
    EXPECT_EQ(second.defaultButton, 1) << "marked before creation, it told nobody";

    host.commands.clear();
    second.hide();
    early.disable(1);
    host.sendToChildren(KIVM_DEFAULT_KEY, 0, 0);
    EXPECT_TRUE(host.commands.empty());
    xinput::moveTo(early.handle, 50, 15);
    COLORREF disabledInner = static_cast<COLORREF>(early.disabledColors.getAt(2));
    for (int x : {1, 2})  // the inner outline and the default button's second one
        EXPECT_TRUE(xinput::pumpUntil([&] { return xinput::pixel(early.handle, x, 15) == disabledInner; }))
            << x << ": " << std::hex << xinput::pixel(early.handle, x, 15);
}

}  // namespace
