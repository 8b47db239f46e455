// Shared by the fuzz harnesses: one scratch file for a whole run, rewritten for each input.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

// A new empty file named after pattern (which ends in "XXXXXX"); the run stops when none can be made.
inline std::string makeScratchFile(std::string pattern)
{
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        std::abort();
    close(fd);
    return pattern;
}
