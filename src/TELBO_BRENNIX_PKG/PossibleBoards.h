// The board catalogue: every avrdude programmer and every board section of processor.ini, by id.
#pragma once

#include "KIV_UTIL/SMap.h"
#include "KIV_UTIL/SString.h"
#include "TELBO_BRENNIX_PKG/PossibleBoard.h"

// Ids are compared case-sensitively; the records keep their insertion order, and an id added
// again keeps its place and gets its record replaced. A lookup that finds nothing gives the
// empty record. User-interface thread only.
class PossibleBoards : public SMap<SString, PossibleBoard> {
public:
    PossibleBoards() = default;
    const char* className() const override { return "PossibleBoards"; }
    ~PossibleBoards() override = default;

    // Rebuilds the catalogue: the programmers of avrdude.conf in file order, then the "Board_"
    // sections of processor.ini, which replace a programmer of the same id in place.
    // 1 when processor.ini could be read.
    int init();
    const PossibleBoard& findById(const SString& id) { return get(id); }
    // The last record whose input filter matches the text from its first character on.
    const PossibleBoard& findByInput(const SString& text);
    int indexOf(const SString& id) const { return find(id); }
    PossibleBoard& getOrAdd(const SString& id) { return (*this)[id]; }
    // One line per record: id: progType - progSubType # text.
    SString toText();

    // The avrdude configuration whose programmers are listed.
    SString avrdudeConfPath = "/etc/avrdude.conf";
};
