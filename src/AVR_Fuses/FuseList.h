// The fuse bytes and the lock byte of the fuse model, with their start values, ISP masks and warnings.
#pragma once

#include "AVR_Fuses/FuseByte.h"
#include "KIV_UTIL/TypedList.h"

class FuseList : public TypedList<FuseByte> {
public:
    FuseList();
    ~FuseList() override;
    const char* className() const override { return "FuseList"; }

    // The first byte of that name; null when none has it.
    FuseByte* findByMemoryName(const SString& memoryName);
    FuseByte* findByDisplayName(const SString& displayName);

    // Start value (low 8 bits) and check state of the byte with that memory name. A byte that ISP
    // cannot read shows 0xFF. A negative value stands for a start value that was no byte: the
    // byte's value is then unknown.
    void setOrgData(const SString& memoryName, int value, const SString& checkState);
    // One ISP mask element: a name with "Fuse" sets the three fuse bytes from the entries
    // "low,high,extended", one without sets the lock byte from the first; "Prog" in the name
    // means the write masks, else the read masks. Missing entries read as 0xff, empty ones as 0.
    void setIspMask(const SString& tagName, const SString& content);
    // One FuseWarning entry "byte,mask,value,text" (byte 0 low, 1 high, 2 extended fuse).
    void addWarning(const SString& entry);
};
