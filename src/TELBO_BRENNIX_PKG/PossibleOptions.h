// The option lists of the settings page: the controllers of the MCU database and the avrdude programmers of the board catalogue.
#pragma once

#include "TELBO_BRENNIX_PKG/PossibleBoards.h"

class SMapStringToString;

class PossibleOptions {
public:
    PossibleOptions() = default;
    PossibleOptions(const PossibleOptions&) = delete;
    PossibleOptions& operator=(const PossibleOptions&) = delete;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "PossibleOptions"; }
    virtual ~PossibleOptions() = default;

    // Builds the catalogue; 1 when processor.ini could be read.
    int init() { return boards.init(); }
    // Cleared, then each controller name as key and value; 1 when there is any.
    int getMcus(SMapStringToString& list);
    // Adds id -> text of every avrdude programmer, in catalogue order; always 1.
    int getProgrammers(SMapStringToString& list);

    PossibleBoards boards;
};
