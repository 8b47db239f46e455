// Translation of GDK key values into Windows virtual key codes.
#pragma once

namespace platform {

// The virtual key of a GDK key value, 0 when it has none. Punctuation and the umlauts get the
// OEM keys of the German layout.
int virtualKeyOf(unsigned keyval);

// Records what the last press of a virtual key typed (layout, Shift and AltGr applied).
void setKeyCharacter(int virtualKey, unsigned character);
// The character the last press of the virtual key typed; 0 when it typed none or never came.
unsigned characterOfKey(int virtualKey);

}  // namespace platform
