// Handing documents, web addresses and programs to the desktop without waiting for them.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Opens a URI (http:, file:, mailto: ...) or an absolute file path with the desktop's
// default application. On failure returns false and sets error to the desktop's reason.
bool openWithShell(const std::string& target, std::string& error);

// Starts argv[0] (ChildProcess::findProgram: a bare name from PATH only) with its arguments in directory
// ("" = the current one) and does not wait; the child is reaped without the caller.
// On failure returns false and sets error.
bool launchDetached(const std::vector<std::string>& argv, const std::string& directory, std::string& error);

}  // namespace platform
