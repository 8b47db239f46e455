// Runs a shell command of a test and collects what it writes to standard output.
#pragma once

#include <cstdio>
#include <string>

// The command's output; exitStatus, when given, receives pclose's status (-1 when it did not start).
inline std::string commandOutput(const std::string& command, int* exitStatus = nullptr)
{
    std::string output;
    int status = -1;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        status = pclose(pipe);
    }
    if (exitStatus)
        *exitStatus = status;
    return output;
}
