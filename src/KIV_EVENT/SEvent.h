// An event record: the sender's request and, after delivery, the receiver's answer.
#pragma once

#include <cstdint>

#include "KIV_UTIL/SPoint.h"
#include "KIV_UTIL/SString.h"

class SEvent {
public:
    SEvent();
    virtual const char* getClassName() const;
    virtual const char* className() const;
    virtual ~SEvent();

    int async = 0;       // non-zero: asynchronous delivery requested, which no dispatcher does
    int eventClass = 0;  // compared with a dispatcher's own id
    int code = 0;        // the request; a receiver that takes the event sets it to 1
    SString text;
    SString text2;
    int value = 0;
    SString text3;  // the receiver's answer
    intptr_t value2 = 0;  // wide enough for the pointer that some requests pass
    SPoint point;
};
