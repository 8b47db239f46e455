// Arguments of this process from /proc/self/cmdline.
#include "platform/CommandLine.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

namespace platform {

std::vector<std::string> commandLineArguments()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        arguments.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    // A program started through PATH sees only its bare name: the program file is taken from
    // the kernel then, so that its folder and its appended resources can be found.
    char executable[4096];
    ssize_t length = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (!arguments.empty() && arguments[0].find('/') == std::string::npos && length > 0)
        arguments[0].assign(executable, static_cast<size_t>(length));
    return arguments;
}

}  // namespace platform
