// GDK key values and hardware keys to Windows virtual key codes.
#include "platform/Keys.h"

#include <gdk/gdk.h>
#include <gdk/gdkkeysyms.h>

#include "platform/InputState.h"
#include "platform/Messages.h"

namespace platform {

namespace {

// The OEM key of an unshifted key value. German and US layouts put different characters on the
// same keys, but no character is unshifted on two different keys of the two.
int oemKeyOf(unsigned keyval)
{
    // Dead keys are matched by key value before any conversion to a character. Each gets the same
    // OEM key as its plain character in the switch below, so a layout with a dead ^ and one with a
    // plain ^ both give VK_OEM_5.
    switch (keyval) {
    case GDK_KEY_dead_circumflex: return VK_OEM_5;
    case GDK_KEY_dead_acute: return VK_OEM_6;
    case GDK_KEY_dead_grave: return VK_OEM_3;
    default: break;
    }
    // A key value that stands for no character converts to 0, matches no case and ends as 0, which
    // callers read as "no virtual key".
    switch (gdk_keyval_to_unicode(keyval)) {
    case U'ü': case ';': return VK_OEM_1;
    case '+': case '=': return VK_OEM_PLUS;
    case ',': return VK_OEM_COMMA;
    case '-': return VK_OEM_MINUS;
    case '.': return VK_OEM_PERIOD;
    case '#': case '/': return VK_OEM_2;
    case U'ö': case '`': return VK_OEM_3;
    case U'ß': case '[': return VK_OEM_4;
    case '^': case '\\': return VK_OEM_5;
    case U'´': case ']': return VK_OEM_6;
    case U'ä': case '\'': return VK_OEM_7;
    case '<': return VK_OEM_102;
    default: return 0;
    }
}

}  // namespace

// A nonzero result doubles as the test for a modifier key in virtualKeyOf, so a key value added
// here is also exempted from translation there.
int sidedVirtualKeyOf(unsigned keyval)
{
    switch (keyval) {
    case GDK_KEY_Shift_L: return VK_LSHIFT;
    case GDK_KEY_Shift_R: return VK_RSHIFT;
    case GDK_KEY_Control_L: return VK_LCONTROL;
    case GDK_KEY_Control_R: return VK_RCONTROL;
    case GDK_KEY_Alt_L: return VK_LMENU;
    // AltGr arrives as ISO_Level3_Shift on layouts that have it and counts as the right Alt key,
    // as under Windows.
    case GDK_KEY_Alt_R:
    case GDK_KEY_ISO_Level3_Shift: return VK_RMENU;
    default: return 0;
    }
}

// Asks the keymap what the key gives with no modifiers and maps that value; the event's own value
// is the fallback. With Shift+7 on a German layout keyval is '/', which alone would map to
// VK_OEM_2, while the unmodified value '7' gives the right key.
int virtualKeyOf(unsigned hardwareKeycode, int group, unsigned keyval)
{
    guint plain = 0;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
    // Modifier keys and the keypad keep their own key value: the keypad's depends on Num Lock.
    bool own = sidedVirtualKeyOf(keyval) || (keyval >= GDK_KEY_KP_Space && keyval <= GDK_KEY_KP_9);
    // Translation passes no modifiers, so Num Lock would be lost too: keypad 7 would come back as
    // KP_Home and give VK_HOME instead of VK_NUMPAD7. That is why keys marked as own skip this
    // step, as do events with key code 0.
    if (!own && hardwareKeycode &&
        gdk_keymap_translate_keyboard_state(keymap, hardwareKeycode, GdkModifierType(0), group, &plain, nullptr,
                                            nullptr, nullptr)) {
        // An unmodified value without a virtual key is no final answer; the key value of the event
        // still gets its chance below.
        if (int key = virtualKeyOf(plain))
            return key;
    }
    return virtualKeyOf(keyval);
}

// Letters and digits have virtual key codes equal to their upper-case ASCII codes, so both cases
// of a letter meet in one code: GDK_KEY_c gives 'A' + 2 = 'C'.
int virtualKeyOf(unsigned keyval)
{
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z)
        return 'A' + static_cast<int>(keyval - GDK_KEY_a);
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z)
        return static_cast<int>(keyval);
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9)
        return static_cast<int>(keyval);
    // Function and keypad digit keys run consecutively in both numberings, so an offset is enough:
    // GDK_KEY_F3 gives VK_F1 + 2.
    if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F12)
        return VK_F1 + static_cast<int>(keyval - GDK_KEY_F1);
    if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9)
        return VK_NUMPAD0 + static_cast<int>(keyval - GDK_KEY_KP_0);
    switch (keyval) {
    case GDK_KEY_BackSpace: return VK_BACK;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: return VK_TAB;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return VK_RETURN;
    // Left and right modifiers fall together here; sidedVirtualKeyOf keeps them apart.
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R: return VK_SHIFT;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R: return VK_CONTROL;
    case GDK_KEY_Alt_L:
    case GDK_KEY_Alt_R:
    case GDK_KEY_ISO_Level3_Shift: return VK_MENU;
    case GDK_KEY_Menu: return VK_APPS;
    case GDK_KEY_Pause: return VK_PAUSE;
    case GDK_KEY_Caps_Lock: return VK_CAPITAL;
    case GDK_KEY_Scroll_Lock: return VK_SCROLL;
    case GDK_KEY_Escape: return VK_ESCAPE;
    case GDK_KEY_space:
    case GDK_KEY_KP_Space: return VK_SPACE;
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up: return VK_PRIOR;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down: return VK_NEXT;
    case GDK_KEY_End:
    case GDK_KEY_KP_End: return VK_END;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home: return VK_HOME;
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left: return VK_LEFT;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return VK_UP;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right: return VK_RIGHT;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return VK_DOWN;
    case GDK_KEY_Insert:
    case GDK_KEY_KP_Insert: return VK_INSERT;
    case GDK_KEY_Delete:
    case GDK_KEY_KP_Delete: return VK_DELETE;
    case GDK_KEY_KP_Multiply: return VK_MULTIPLY;
    case GDK_KEY_KP_Add: return VK_ADD;
    case GDK_KEY_KP_Subtract: return VK_SUBTRACT;
    case GDK_KEY_KP_Decimal: return VK_DECIMAL;
    case GDK_KEY_KP_Divide: return VK_DIVIDE;
    // Punctuation comes last, since the OEM mapping goes by character and would not know the named
    // keys above.
    default: return oemKeyOf(keyval);
    }
}

// The stored character belongs to one key message. Asking for another key, or asking while the
// current message is no input message, gives 0 rather than a character left from elsewhere.
unsigned characterOfKey(int virtualKey)
{
    const InputState* input = currentInput();
    return input && input->virtualKey == virtualKey ? input->character : 0;
}

}  // namespace platform
