// Ends the process with an assertion report when memory the program cannot run without is missing.
#pragma once

// Prints "Assertion failed: <expression>, file <module>, line <line>" to stderr and aborts.
[[noreturn]] void fatalAssertion(const char* expression, const char* module, int line);
