// One board or programmer of the programming workflow's catalogue.
#pragma once

#include "KIV_UTIL/SString.h"

class PossibleBoard {
public:
    PossibleBoard() = default;
    PossibleBoard(const PossibleBoard& other) = default;
    PossibleBoard& operator=(const PossibleBoard& other) = default;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "PossibleBoard"; }
    virtual ~PossibleBoard() = default;

    // The workflow's road: "dude" for every avrdude.conf entry.
    SString progType;
    SString text;
    // avrdude's "-c" value.
    SString progSubType;
    SString id;
    // "/pattern/flags" that recognises the board in an input text.
    SString inputFilter;
    // 1 when avrdude.conf gives the programmer of progSubType self-programming as its only
    // interface: a bootloader, which can neither read nor write the fuses.
    int bootloader = 0;
};
