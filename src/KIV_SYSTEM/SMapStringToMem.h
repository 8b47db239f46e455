// Text-to-byte-block map: the job maps that say what to write to or read from a device.
#pragma once

#include "KIV_SYSTEM/SMem.h"
#include "KIV_UTIL/SMap.h"

// Blocks go in and out as copies; callers reach a stored block through the references that
// getValueAt, get and getOrAdd return.
class SMapStringToMem : public SMap<SString, SMem> {
public:
    SMapStringToMem();
    ~SMapStringToMem() override;

    const char* className() const override;

    // The key's block; a missing key gets a new block of 100 zero bytes.
    SMem& getOrAdd(const SString& key);
    // key, valueSeparator and the block's hex dump for each pair; entrySeparator between them.
    SString toString(const SString& valueSeparator, const SString& entrySeparator);
};
