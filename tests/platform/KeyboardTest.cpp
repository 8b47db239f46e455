// Keys typed on a real keyboard (XTest, and German key events through GTK's main entry): virtual
// keys from the physical key, characters, the state travelling with each message, the input
// method, context menus and help from the keyboard and the mouse.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <vector>

#include "PlatformTestSupport.h"
#include "RealInput.h"
#include "platform/InputState.h"
#include "platform/Keys.h"
#include "platform/UiThread.h"

namespace {

// A snapshot of one message, taken inside the window procedure. The modifier flags and the
// character have to be read there, because once the queue is drained GetKeyState answers for a
// later moment and the tests could no longer tell the messages apart.
struct Handled {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    unsigned character;  // characterOfKey while a key message was handled
    bool shift, leftShift, rightShift, control;
    int helpControl;     // WM_HELP: the control the help is for
};
// Filled by both the parent and the child window, in the order of handling, so a message passed
// from child to parent appears as two entries in a row. SetUp empties it after the windows have
// settled, and tests empty it again between phases.
std::vector<Handled> handled;

LRESULT keyProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    bool input = (message >= WM_KEYDOWN && message <= WM_SYSCHAR) || message == WM_CONTEXTMENU || message == WM_HELP;
    if (input) {
        auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
        // For WM_HELP lParam points to a structure belonging to the sender, so the control id is
        // copied out now instead of keeping the pointer for later. With any other message lParam
        // is no such pointer and must not be cast.
        int helpControl = message == WM_HELP ? reinterpret_cast<HELPINFO*>(lParam)->iCtrlId : 0;
        handled.push_back(Handled{window, message, wParam, lParam, platform::characterOfKey(static_cast<int>(wParam)),
                                  down(VK_SHIFT), down(VK_LSHIFT), down(VK_RSHIFT), down(VK_CONTROL), helpControl});
    }
    // The default handling has to run for recorded messages too: it is what passes WM_CONTEXTMENU
    // and WM_HELP from the child on to the parent.
    return DefWindowProc(window, message, wParam, lParam);
}

// Returns copies in the order of handling, so a result stays valid after handled is cleared.
std::vector<Handled> handledOf(UINT message)
{
    std::vector<Handled> found;
    for (const Handled& h : handled) {
        if (h.message == message)
            found.push_back(h);
    }
    return found;
}

class KeyboardTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (run under xvfb-run)";
        platformtest::registerClass("KEY_WINDOW", keyProc);
        ASSERT_TRUE(realinput::useUsLayout()) << "setxkbmap is needed";
    }
    void SetUp() override
    {
        top = CreateWindowEx(0, "KEY_WINDOW", "Tasten", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
        // For a child window the menu argument carries the control id, here 42, which the help
        // test expects to find again.
        child = CreateWindowEx(0, "KEY_WINDOW", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 80, top,
                               reinterpret_cast<HMENU>(42), nullptr, nullptr);
        ASSERT_TRUE(top && child);
        ASSERT_TRUE(realinput::focusTopLevel(top));
        // The top-level window must have the X focus before the child can receive typed keys. The
        // messages caused by creating and focusing are then dispatched and forgotten, so each test
        // starts with an empty record.
        SetFocus(child);
        dispatchAll();
        handled.clear();
    }
    void TearDown() override { DestroyWindow(top); }

    // Lets GTK handle all sent input first, then retrieves and dispatches the messages: each
    // message must be handled with the state of its own moment.
    static void dispatchAll()
    {
        realinput::settle();
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    HWND top = nullptr;
    HWND child = nullptr;
};

TEST_F(KeyboardTest, ShiftedDigitsGiveTheirDigitKeyAndTheirCharacter)
{
    for (KeySym digit : {XK_1, XK_2, XK_7, XK_0})
        realinput::tap(digit, {XK_Shift_L});
    dispatchAll();
    std::vector<WPARAM> keys, characters;
    for (const Handled& h : handled) {
        // Shift sends a key-down of its own before every digit; it is left out so that only the
        // digit keys are compared.
        if (h.message == WM_KEYDOWN && h.wParam != VK_SHIFT)
            keys.push_back(h.wParam);
        if (h.message == WM_CHAR)
            characters.push_back(h.wParam);
    }
    EXPECT_EQ(keys, (std::vector<WPARAM>{'1', '2', '7', '0'}));
    // These characters hold for the US layout chosen in SetUpTestSuite: Shift+2 gives '@' there,
    // where a German layout gives a quotation mark.
    EXPECT_EQ(characters, (std::vector<WPARAM>{'!', '@', '&', ')'}));
}

TEST_F(KeyboardTest, GermanCharactersTypedWithShiftOrAltGrArrive)
{
    struct Case {
        guint keyval;
        guint16 keycode;
        guint state;
        WPARAM key;
        WPARAM character;
    };
    // Key value and key code are given separately: the expected virtual key follows from the code,
    // the character from the value. AltGr, sent as MOD5, on the Q key thus gives key 'Q' and
    // character '@', although the X server itself runs the US layout.
    const Case cases[] = {
        {GDK_KEY_exclam, realinput::keyCode1, GDK_SHIFT_MASK, '1', '!'},
        {GDK_KEY_quotedbl, realinput::keyCode2, GDK_SHIFT_MASK, '2', '"'},
        {GDK_KEY_parenleft, realinput::keyCode8, GDK_SHIFT_MASK, '8', '('},
        {GDK_KEY_equal, realinput::keyCode0, GDK_SHIFT_MASK, '0', '='},
        {GDK_KEY_braceleft, realinput::keyCode7, GDK_MOD5_MASK, '7', '{'},
        {GDK_KEY_bracketleft, realinput::keyCode8, GDK_MOD5_MASK, '8', '['},
        {GDK_KEY_at, realinput::keyCodeQ, GDK_MOD5_MASK, 'Q', '@'},
        {GDK_KEY_EuroSign, realinput::keyCodeE, GDK_MOD5_MASK, 'E', 0x20AC},
    };
    for (const Case& c : cases) {
        handled.clear();
        realinput::germanKey(top, c.keyval, c.keycode, c.state);
        dispatchAll();
        auto downs = handledOf(WM_KEYDOWN);
        auto chars = handledOf(WM_CHAR);
        // Exactly one key-down and one character per case: a second one would mean that the key
        // was translated twice. The fatal check also guards the access to the first element.
        ASSERT_EQ(downs.size(), 1u) << "key value " << c.keyval;
        EXPECT_EQ(downs[0].wParam, c.key) << "key value " << c.keyval;
        EXPECT_EQ(downs[0].character, c.character) << "key value " << c.keyval;
        ASSERT_EQ(chars.size(), 1u) << "key value " << c.keyval;
        EXPECT_EQ(chars[0].wParam, c.character);
        EXPECT_EQ(chars[0].window, child);
    }
}

TEST_F(KeyboardTest, EachMessageCarriesTheStateOfItsOwnKey)
{
    // Typed faster than the program handles them: all of it is in the queue before the first.
    realinput::tap(XK_a);
    realinput::tap(XK_a, {XK_Shift_L});
    realinput::tap(XK_Right, {XK_Shift_L});
    realinput::tap(XK_Right);
    // By now all keys, Shift included, are up again. The second and third keys can report Shift as
    // down only if each message brings along the state from when it was typed.
    dispatchAll();
    std::vector<Handled> keys;
    for (const Handled& h : handledOf(WM_KEYDOWN)) {
        if (h.wParam != VK_SHIFT)
            keys.push_back(h);
    }
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].character, 'a');
    EXPECT_FALSE(keys[0].shift);
    EXPECT_EQ(keys[1].character, 'A');
    EXPECT_TRUE(keys[1].shift);
    EXPECT_EQ(keys[2].wParam, static_cast<WPARAM>(VK_RIGHT));
    EXPECT_TRUE(keys[2].shift);
    EXPECT_EQ(keys[3].wParam, static_cast<WPARAM>(VK_RIGHT));
    EXPECT_FALSE(keys[3].shift);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
}

TEST_F(KeyboardTest, LeftAndRightModifiersAreToldApart)
{
    realinput::tap(XK_x, {XK_Shift_R, XK_Control_L});
    dispatchAll();
    // Zeroed so that the check after the loop fails cleanly when no X key-down arrived.
    Handled x{};
    for (const Handled& h : handledOf(WM_KEYDOWN)) {
        if (h.wParam == 'X')
            x = h;
    }
    ASSERT_EQ(x.wParam, static_cast<WPARAM>('X'));
    EXPECT_TRUE(x.shift);
    EXPECT_TRUE(x.rightShift);
    EXPECT_FALSE(x.leftShift);
    EXPECT_TRUE(x.control);
    // X is the 24th letter, and Shift held as well does not change the code.
    EXPECT_EQ(x.character, 24u) << "Ctrl+X types its control code";
    EXPECT_EQ(GetKeyState(VK_RSHIFT) & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_LCONTROL) & 0x8000, 0);
}

TEST_F(KeyboardTest, DeadKeysComposeThroughTheInputMethod)
{
    realinput::germanKey(top, GDK_KEY_dead_circumflex, realinput::keyCodeCircumflex);
    realinput::germanKey(top, GDK_KEY_space, realinput::keyCodeSpace);
    realinput::germanKey(top, GDK_KEY_dead_acute, realinput::keyCodeAcute);
    realinput::germanKey(top, GDK_KEY_e, realinput::keyCodeE);
    dispatchAll();
    std::vector<WPARAM> characters;
    for (const Handled& h : handledOf(WM_CHAR))
        characters.push_back(h.wParam);
    // Four keys make two characters: circumflex and space give '^', acute and e give 0xE9. The
    // dead keys alone must send no WM_CHAR.
    EXPECT_EQ(characters, (std::vector<WPARAM>{'^', 0xE9}));
    auto downs = handledOf(WM_KEYDOWN);
    ASSERT_EQ(downs.size(), 4u);
    EXPECT_EQ(downs[0].wParam, static_cast<WPARAM>(VK_OEM_3)) << "the US key in that place";
    // The fourth key-down, the e, already reports the composed character and not a plain 'e'.
    EXPECT_EQ(downs[3].character, 0xE9u);
}

TEST_F(KeyboardTest, ContextMenuComesFromTheMenuKeyShiftF10AndTheRightButtonAndGoesUp)
{
    realinput::tap(XK_Menu);
    realinput::tap(XK_F10, {XK_Shift_L});
    dispatchAll();
    auto menus = handledOf(WM_CONTEXTMENU);
    // Two key presses, each handled by two windows, give the order child, parent, child, parent.
    ASSERT_EQ(menus.size(), 4u) << "each at the child, then passed to the parent";
    for (const Handled& h : menus) {
        // wParam goes on naming the child when the parent handles the message, so the parent can
        // tell where the request came from.
        EXPECT_EQ(reinterpret_cast<HWND>(h.wParam), child);
        EXPECT_EQ(h.lParam, -1) << "from the keyboard";
    }
    EXPECT_EQ(menus[0].window, child);
    EXPECT_EQ(menus[1].window, top);

    handled.clear();
    POINT point{30, 20};
    // Both the click and the position in WM_CONTEXTMENU use screen coordinates, so the same
    // converted point serves for input and expectation.
    ClientToScreen(child, &point);
    realinput::click(3, point.x, point.y);
    dispatchAll();
    menus = handledOf(WM_CONTEXTMENU);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[1].window, top);
    EXPECT_EQ(GET_X_LPARAM(menus[0].lParam), point.x);
    EXPECT_EQ(GET_Y_LPARAM(menus[0].lParam), point.y);
}

TEST_F(KeyboardTest, F1AsksForHelpAndTheParentAnswersForItsChild)
{
    realinput::tap(XK_F1);
    dispatchAll();
    auto help = handledOf(WM_HELP);
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0].window, child);
    EXPECT_EQ(help[1].window, top);
    // The parent handles the message, yet the id is still that of the child which had the focus.
    EXPECT_EQ(help[1].helpControl, 42);
}

}  // namespace
