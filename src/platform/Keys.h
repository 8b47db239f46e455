// Translation of GDK key values into Windows virtual key codes.
#pragma once

namespace platform {

// The virtual key of a GDK key value, 0 when it has none.
int virtualKeyOf(unsigned keyval);

}  // namespace platform
