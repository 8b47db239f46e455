// The program's command line as the kernel holds it.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The arguments of this process, the program first (from /proc/self/cmdline); a bare program
// name is replaced by the program file's path.
std::vector<std::string> commandLineArguments();

}  // namespace platform
