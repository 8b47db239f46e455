// One queued step of a run list: a console program or a function of this program.
#pragma once

#include "KIV_UTIL/SString.h"

class RunEntry {
public:
    typedef int (*Function)(int, int, int);

    RunEntry();
    RunEntry(const RunEntry& other);
    RunEntry& operator=(const RunEntry& other);

    virtual const char* getClassName() const;
    virtual const char* className() const;
    virtual ~RunEntry();

    SString program;
    SString arguments;
    // "" runs the program in the program directory.
    SString directory;
    // Non-zero: a failing entry ends the list.
    int stopOnError;
    SString title;
    // Non-null: the entry calls this instead of running a program; non-zero means success.
    Function function;
    int argument1;
    int argument2;
    int argument3;
};
