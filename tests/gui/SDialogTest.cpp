// Dialogs under Xvfb, shown without a modal run: Enter, Escape, Tab and Shift+Tab typed on the keyboard
// with the focus on each place, a refused OK clicked, and commands that must not end the dialog.
#include <gtest/gtest.h>

#include "gui/SDialog.h"
#include "gui/SFrameWindow.h"
#include "gui/SResources.h"
#include "platform/UiThread.h"
#include "support/ResourceFolder.h"
#include "support/XInput.h"

namespace {

class Besitzer : public SFrameWindow {
public:
    Besitzer()
    {
        showBadge = 0;
        designedRect.set(40, 30, 500, 360, 0);
        style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    }
    const char* className() const override { return "DialogBesitzer"; }
};

// Counts the calls of both handlers, so a test can tell a key that clicked once from one that
// clicked twice or not at all.
class Frage : public SDialog {
public:
    Frage()
    {
        showBadge = 0;
        designedRect.set(80, 60, 320, 200, 0);
        style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
        title = "Frage";
    }
    const char* className() const override { return "Frage"; }
    int onOk() override
    {
        ++okCalls;
        return okAnswer;
    }
    int onCancel() override
    {
        ++cancelCalls;
        return 1;
    }
    // What onOk returns: 1 lets the dialog close, 0 refuses and keeps it open.
    int okAnswer = 1;
    int okCalls = 0;
    int cancelCalls = 0;
};

class SDialogTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)";
        // Shared by all tests of the suite and created only after the UI thread is up;
        // TearDownTestSuite deletes it.
        program = new ResourceFolder;
    }
    static void TearDownTestSuite() { delete program; }
    static inline ResourceFolder* program = nullptr;

    void SetUp() override { ASSERT_TRUE(owner.create(nullptr)); }
    // The dialog shown with the keyboard focus on focus (or on the dialog itself).
    void showWithFocus(Frage& dialog, HWND focus)
    {
        // Typed keys go to the window that has the keyboard focus, so the dialog must be shown
        // before a control in it is given the focus, and the focus must have arrived before the
        // first key.
        ASSERT_TRUE(xinput::pumpUntil([] { return xinput::shownWindowTitled("Frage", true); }));
        SetFocus(focus ? focus : dialog.handle);
        ASSERT_TRUE(xinput::pumpUntil([&] { return GetFocus() == (focus ? focus : dialog.handle); }));
    }

    Besitzer owner;
};

// Each key typed with the focus on a given control: the focus it leaves, or the exit code.
TEST_F(SDialogTest, KeysMoveTheFocusOrEndTheDialog)
{
    // The first four values index places[] below and must keep its order. CLOSED has no entry
    // there, so it may stand only as a destination.
    enum Place { OK, OFF, CANCEL, DIALOG, CLOSED };
    const struct {
        Place from;
        KeySym key;
        bool shift;
        Place to;
        // 1 after OK and 2 after Cancel. Return gives 1 even with the focus on Cancel, and Escape
        // gives 2 with the focus on OK. For keys that only move the focus the value is not looked
        // at.
        int exitCode;
    } cases[] = {
        {CANCEL, XK_Return, false, CLOSED, 1}, {OK, XK_Escape, false, CLOSED, 2},
        {OK, XK_Tab, false, CANCEL, 0},         {CANCEL, XK_Tab, false, OK, 0},
        {DIALOG, XK_Tab, false, OK, 0},         {OK, XK_Tab, true, CANCEL, 0},
        {CANCEL, XK_Tab, true, OK, 0},          {DIALOG, XK_Tab, true, CANCEL, 0},
    };
    for (const auto& c : cases) {
        // A new dialog for each case, since some cases end it and the others move its focus.
        Frage dialog;
        ASSERT_TRUE(dialog.create(&owner));
        dialog.createOkButton("OK", 10, 10, 80, 25);
        SButton off;
        // Placed between OK and Cancel but without a tab stop: Tab has to step over it in both
        // directions and wrap around at the ends.
        off.style &= ~WS_TABSTOP;
        off.createCtrl(&dialog, "Aus", 100, 10, 80, 25, 0);
        dialog.createCancelButton("Abbrechen", 190, 10, 80, 25);
        HWND places[] = {dialog.okButton.handle, off.handle, dialog.cancelButton.handle, dialog.handle};
        showWithFocus(dialog, places[c.from]);
        if (c.shift)
            xinput::tap(c.key, {XK_Shift_L});
        else
            xinput::tap(c.key);
        if (c.to == CLOSED) {
            EXPECT_TRUE(xinput::pumpUntil([&] { return !dialog.isWindow(); })) << c.from << " " << c.key;
            EXPECT_EQ(dialog.exitCode, c.exitCode);
            EXPECT_EQ(dialog.okCalls + dialog.cancelCalls, 1) << "one click";
        } else {
            EXPECT_TRUE(xinput::pumpUntil([&] { return GetFocus() == places[c.to]; }))
                << c.from << " " << c.key << " " << c.shift;
        }
    }
}

// With no OK or Cancel button Return and Escape have nothing to click, and with no tab stop Tab
// has nowhere to go, so the focus stays.
TEST_F(SDialogTest, WithoutButtonsOrTabStopsKeysChangeNothing)
{
    Frage dialog;
    ASSERT_TRUE(dialog.create(&owner));
    SButton plain;
    plain.style &= ~WS_TABSTOP;
    plain.createCtrl(&dialog, "Aus", 100, 10, 80, 25, 0);
    showWithFocus(dialog, plain.handle);
    for (KeySym key : {XK_Return, XK_Escape, XK_Tab})
        xinput::tap(key);
    xinput::tap(XK_Tab, {XK_Shift_L});
    EXPECT_TRUE(dialog.isWindow());
    EXPECT_EQ(GetFocus(), plain.handle);
}

TEST_F(SDialogTest, RefusedOkAndNotificationsKeepTheDialogOpen)
{
    Frage dialog;
    dialog.okAnswer = 0;
    ASSERT_TRUE(dialog.create(&owner));
    dialog.createOkButton("OK", 10, 10, 80, 25);
    showWithFocus(dialog, nullptr);
    xinput::click(dialog.okButton.handle, 40, 12);
    EXPECT_TRUE(xinput::pumpUntil([&] { return dialog.okCalls == 1; }));
    // OK would be accepted from here on, so a notification mistaken for a click would show both in
    // okCalls and in a closed dialog.
    dialog.okAnswer = 1;
    // The low word is the button's id, 1 for OK and 2 for Cancel, the high word the notification
    // code. A click has code 0; 5 is some other notice and must not count. SendMessage returns
    // only when the message has been handled, so the checks can follow directly.
    SendMessage(dialog.handle, WM_COMMAND, MAKEWPARAM(1, 5), 0);
    SendMessage(dialog.handle, WM_COMMAND, MAKEWPARAM(2, 5), 0);
    EXPECT_EQ(dialog.okCalls, 1);
    EXPECT_TRUE(dialog.isWindow());
}


}  // namespace
