// Sets or removes an environment variable for one scope and restores it afterwards.
#pragma once

#include <cstdlib>
#include <string>

struct EnvGuard {
    std::string name;
    bool had;
    std::string old;
    // value nullptr: the variable is removed.
    EnvGuard(const char* variable, const char* value) : name(variable)
    {
        const char* current = getenv(variable);
        had = current != nullptr;
        old = current ? current : "";
        if (value)
            setenv(variable, value, 1);
        else
            unsetenv(variable);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;
    ~EnvGuard()
    {
        if (had)
            setenv(name.c_str(), old.c_str(), 1);
        else
            unsetenv(name.c_str());
    }
};
