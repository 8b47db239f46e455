// The fuse bytes and the lock byte of the fuse model.
#include "AVR_Fuses/FuseList.h"

#include "KIV_SYSTEM/SDebug.h"

FuseList::FuseList() = default;

FuseList::~FuseList() = default;

FuseByte* FuseList::findByMemoryName(const SString& memoryName)
{
    for (int i = 0; i < getCount(); ++i)
        if (getAt(i).memoryName == memoryName)
            return &getAt(i);
    return nullptr;
}

FuseByte* FuseList::findByDisplayName(const SString& displayName)
{
    for (int i = 0; i < getCount(); ++i)
        if (getAt(i).displayName == displayName)
            return &getAt(i);
    return nullptr;
}

void FuseList::setOrgData(const SString& memoryName, int value, const SString& checkState)
{
    SString number;
    if (value >= 0)
        number.format("0x%X %d", value, value);
    else
        number = "unbekannt";
    debug.print(SString("FuseList::setOrgData(..) set ") + memoryName + " to " + number + " (checked=" + checkState +
                ")");
    FuseByte* byte = findByMemoryName(memoryName);
    if (!byte)
        return;
    if (byte->readMask == 0)
        byte->value = 0xFF;
    else if (value >= 0)
        byte->value = static_cast<unsigned char>(value);
    byte->valueKnown = value >= 0;
    byte->checkState = checkState;
}

void FuseList::setIspMask(const SString& tagName, const SString& content)
{
    SStringList entries;
    entries.split(content + ",0xff,0xff,0xff,0xff", ",");
    int fuse = tagName.find("Fuse") >= 0;
    int prog = tagName.find("Prog") >= 0;
    debug.printf("fuse=%d; prog=%d mask[0]=%d", fuse, prog, entries.getAt(0).toInt());
    for (int i = 0; i < getCount(); ++i) {
        FuseByte& byte = getAt(i);
        debug.print(byte.displayName);
        int entry = -1;
        if (fuse && byte.displayName == "Low Fuse")
            entry = 0;
        else if (fuse && byte.displayName == "High Fuse")
            entry = 1;
        else if (fuse && byte.displayName == "Extended Fuse")
            entry = 2;
        else if (!fuse && byte.displayName == "Lockbits")
            entry = 0;
        if (entry < 0)
            continue;
        auto mask = static_cast<unsigned char>(entries.getAt(entry).toInt());
        (prog ? byte.writeMask : byte.readMask) = mask;
    }
}

void FuseList::addWarning(const SString& entry)
{
    SString rest = entry;
    static const char* const names[] = {"Low Fuse", "High Fuse", "Extended Fuse"};
    int index = rest.cutToken(",").toInt();
    FuseByte* byte = index >= 0 && index < 3 ? findByDisplayName(names[index]) : nullptr;
    if (!byte)
        return;
    byte->warnings.getAt(byte->warnings.add()).init(entry);
}
