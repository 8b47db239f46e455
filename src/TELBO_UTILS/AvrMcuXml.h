// The MCU database: names, signatures, sizes and fuse defaults of the controllers, from avr.cxf.
#pragma once

#include <atomic>

#include "KIV_UTIL/SString.h"
#include "xml/SXmlFile.h"

class SMapStringToString;
class SXmlTag;

// Loaded once, by the first caller of any operation; a caller that finds another one loading
// waits in 20 ms message-pump steps. Once loaded, the tree and the current part belong to the
// user-interface thread (parts are parsed on their first use, which changes the tree).
class AvrMcuXml {
public:
    AvrMcuXml();
    AvrMcuXml(const AvrMcuXml&) = delete;
    AvrMcuXml& operator=(const AvrMcuXml&) = delete;

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "AvrMcuXml"; }
    virtual ~AvrMcuXml();

    // 1 when the database is loaded (loading it now if needed).
    int init();
    // 1 once a load has completed; never waits.
    int isLoaded() const { return loadState.load(std::memory_order_acquire) == 2; }
    // 1 when mcu is listed; its part becomes the current part (also when it is not listed).
    int setMcu(const SString& mcu);
    // mcu's part; for "" the current part (null before the first setMcu).
    SXmlTag* getPart(const SString& mcu);
    // The part name of the controller with that signature ("1E9307", "0x1e9307", "07931E",
    // "9307"); "" for none; an empty signature names the current part.
    SString getMcuName(const SString& signature);
    // "lfuse", "hfuse", "efuse", "fuse" or "lock" as "0x%02X" (or the stored text); "" for none.
    SString getFuseDefault(const SString& name, const SString& mcu);
    // The bits a fuse or lock byte ("lfuse", "hfuse", "efuse", "fuse", "lock") has on the chip
    // (its ISP read mask); it reads the others as 1. 0xFF when the database does not say.
    int getUsedBits(const SString& name, const SString& mcu);
    // In bytes; -1 for an unknown controller, 0 for one without the entry.
    int getFlashSize(const SString& mcu);
    int getEepromSize(const SString& mcu);
    // The flash page in bytes; 0 for a controller written byte by byte or not known.
    int getFlashPageSize(const SString& mcu);
    // Each controller name as key and value, in file order; 1 when there is at least one.
    int getMcuList(SMapStringToString& list);
    int getFuseCount(const SString& mcu);
    int getOscCal(const SString& mcu);

    // Lookups ignoring case; the XML layer's invalid tag when there is no such part.
    SXmlTag* findPartByMcu(const SString& mcu);
    SXmlTag* findPartBySig(const SString& sig);

    // A signature text as the parts' sig attribute holds it: a text longer than 4 characters
    // loses "0x", is upper-cased, loses a leading "1E", and a reversed one is put back.
    static SString normalizeSignature(const SString& signature);
    // The first AVRPART below document's first AVR element whose attribute equals value,
    // ignoring case; the invalid tag when none.
    static SXmlTag* findPartIn(SXmlData& document, const char* attribute, const SString& value);

private:
    SXmlTag* findPart(const char* attribute, const SString& value);
    // mcu's part, or the current one for ""; null when absent.
    SXmlTag* partFor(const SString& mcu);
    int sizeOf(const SString& mcu, const char* element);

    SXmlFile document;
    SXmlTag* currentPart = nullptr;
    // 0 not loaded (also after a failed load), 1 loading, 2 loaded. Changed from 0 to 1 by
    // exactly one caller; 2 is published after the tree is complete.
    std::atomic<int> loadState{0};
};

// The process's MCU database.
extern AvrMcuXml avrMcuXml;
