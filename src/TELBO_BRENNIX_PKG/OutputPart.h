// One entry of the output queue: its kind and its text.
#pragma once

#include "KIV_UTIL/SString.h"

class OutputPart {
public:
    // 1 raw text, 2 text line, 3 error line, 4 status record; 0 for a new entry.
    enum Kind { kindNone = 0, kindRaw = 1, kindText = 2, kindError = 3, kindStatus = 4 };

    OutputPart();
    OutputPart(const OutputPart& other);
    OutputPart& operator=(const OutputPart& other);

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "OutputPart"; }
    virtual ~OutputPart();

    int kind;
    SString text;
};
