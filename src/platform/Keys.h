// Virtual key codes of key events, and the character the key message being handled typed.
#pragma once

namespace platform {

// The virtual key of a hardware key: taken from the key value the key gives without Shift or AltGr
// in the given layout group, so that Shift+1 is '1' and AltGr+Q is 'Q'. keyval serves when the key
// code is not in the keymap (synthetic events). 0 when the key has none.
int virtualKeyOf(unsigned hardwareKeycode, int group, unsigned keyval);
// The virtual key of a GDK key value, 0 when it has none. Punctuation gets the OEM keys of the
// German layout, and of the US layout for key values that only it has unshifted.
int virtualKeyOf(unsigned keyval);
// The left or right variant (VK_LSHIFT...) of a modifier key value, 0 for other keys.
int sidedVirtualKeyOf(unsigned keyval);

// The character the key message being handled typed (layout, Shift, AltGr and the input method
// applied); 0 when it typed none or the message is not of that key.
unsigned characterOfKey(int virtualKey);

}  // namespace platform
