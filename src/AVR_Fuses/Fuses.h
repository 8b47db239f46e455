// The fuse model: fuse bytes, lock byte and calibration bytes of one controller, from its MCU part.
#pragma once

#include <functional>

#include "AVR_Fuses/CalibrationList.h"
#include "AVR_Fuses/FuseList.h"
#include "KIV_UTIL/SString.h"

class SMapStringToMem;
class SXmlTag;

// Values travel in maps from memory name ("lfuse" or "fuse", "hfuse", "efuse", "lock",
// "calibration") to bytes, which the fuse page hands to the programming workflow; the model
// never talks to a device and belongs to the user-interface thread.
class Fuses {
public:
    Fuses();
    Fuses(const Fuses&) = delete;
    Fuses& operator=(const Fuses&) = delete;
    virtual ~Fuses();

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "Fuses"; }

    // Rebuilds everything from the part element. A missing part leaves the model empty, so that
    // nothing of an earlier controller can reach the next one, and gives 0.
    int init(SXmlTag* part);

    // Every byte's memory name with one zero byte, then "calibration" with one per entry.
    int getRequestMap(SMapStringToMem& map);
    // Every byte's current value. A byte whose value is unknown is left out and the result is 0;
    // so is a byte that ISP cannot write (write mask 0), which does not change the result.
    int getCurrentData(SMapStringToMem& map);
    // As getCurrentData, with every bit that no mask and no option covers written as 1.
    int getWriteData(SMapStringToMem& map);

    // Start value and check state of a byte, as the settings hold them. The value is hexadecimal
    // ("E1" or "0xE1"); a text that is no byte ("", "zz", "0X1F", "1FF") makes the value unknown.
    void setOrgData(const SString& memoryName, const SString& hexText, const SString& checkState);
    // The value of a byte (a default), read as setOrgData reads it; the check state stays.
    void setValue(const SString& memoryName, const SString& hexText);
    // A map read from the chip: "calibration" gives entry j byte j (0 beyond the bytes read);
    // any other key gives its byte its first byte, which the byte keeps as read, except a byte
    // ISP cannot read, which keeps its value. Check states stay as the settings gave them.
    int setFuses(const SMapStringToMem& values);
    // An option click on the byte with that display name; its new bit table, or "" when no
    // byte has the name or the index names no option (then nothing changes).
    SString setOption(const SString& displayName, int optionIndex, int toggle);

    // The display names of the bytes whose value is unknown, joined by ", "; "" when there are none.
    SString getUnknownBytes();

    // What a write of the map (write or current data) means for the chip, so that the page can
    // ask first. Leaves out the bytes that equal what was read from the chip.
    void leaveOutUnchanged(SMapStringToMem& map);
    // The display names of the map's bytes that were not read from the chip, joined by ", ".
    SString getUnreadBytes(const SMapStringToMem& map);
    // One line per warning that a byte of the map meets: "High Fuse: " and the warning's text.
    SStringList getWarnings(const SMapStringToMem& map);

    // The strip of all bit tables.
    SString getTabsHtml();
    // Every byte's option page from the page template, the calibration table in the low fuse's.
    SString getPagesHtml(const SString& pageTemplate);

    // The byte a text names: 0..255, -1 when the text is no byte.
    static int parseByte(const SString& hexText);

    CalibrationList calibration;
    SString errorText;  // written and shown by the fuse page
    FuseList fuseList;

private:
    int collectValues(SMapStringToMem& map, bool uncoveredBitsSet);
    // The display names of the bytes that wanted accepts, joined by ", ".
    SString namesOf(const std::function<bool(FuseByte&)>& wanted);
};
