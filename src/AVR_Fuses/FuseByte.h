// One fuse byte or the lock byte of the selected controller: masks, names, value, options, bit names.
#pragma once

#include "AVR_Fuses/ConfigList.h"
#include "AVR_Fuses/WarningsList.h"
#include "KIV_UTIL/SString.h"
#include "KIV_UTIL/SStringList.h"

class SXmlTag;

// Created by its list and named by the fuse model; it knows nothing of the device or the page.
// Bits are numbered 0 (least significant) to 7; masks and values are raw bit patterns.
class FuseByte {
public:
    FuseByte();
    FuseByte(const FuseByte&) = delete;
    FuseByte& operator=(const FuseByte&) = delete;
    virtual ~FuseByte();

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "FuseByte"; }

    // Options and bit names from FUSE/LOW, FUSE/HIGH, FUSE/EXTENDED or LOCKBIT; the result of
    // initConfigs, 0 for a missing tag.
    int init(SXmlTag* byteTag);
    // The options (NMB_TEXT, TEXT1..n) and configsMask; 1 when an option was read.
    int initConfigs(SXmlTag* byteTag);

    // A click on option optionIndex: a check box (toggle set) flips its bits, a radio button sets
    // them to the option's value. Bits that ISP cannot write (SPIEN) keep their value: the chip
    // would keep them and the write's verification fail. An index that names no option changes
    // nothing and gives 0.
    int setOption(int optionIndex, int toggle);
    // One input line of the option page; "" for an index that names no option. An option whose
    // bits ISP cannot write is shown disabled.
    SString getOptionHtml(int optionIndex);
    // The byte's option page from the page's template; "" when the byte has nothing to show.
    SString getPageHtml(const SString& pageTemplate);
    // The table of the eight bits with the byte's value in its head.
    SString getByteTableHtml();

    // 0 means ISP cannot read (write) the byte.
    unsigned char readMask = 0xFF;
    unsigned char writeMask = 0xFF;
    SString displayName;  // "Low Fuse", "High Fuse", "Extended Fuse", "Lockbits"
    SString memoryName;   // "lfuse" or "fuse", "hfuse", "efuse", "lock"
    unsigned char configsMask = 0;  // the bits the options can change
    unsigned char value = 0xFF;
    // 0 while the value is not known: its start value was no byte and it was neither read from
    // the chip nor set to a default since. Such a byte is never written.
    int valueKnown = 1;
    // The byte as read from the chip since the model was built; wasRead 0 until a read-out.
    int wasRead = 0;
    unsigned char readValue = 0xFF;
    ConfigList configs;
    WarningsList warnings;
    SString checkState = "FALSE";  // "TRUE" ticks the byte's check box on its page
    SStringList bitNames;          // NAME:TEXT, bit element 0 upwards
};
