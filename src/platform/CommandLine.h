// The program's command line as the kernel holds it.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The arguments of this process, the program first (from /proc/self/cmdline).
std::vector<std::string> commandLineArguments();

}  // namespace platform
