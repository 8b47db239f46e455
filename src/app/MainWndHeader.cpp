// The main window's per-processor include file for the GNU assembler, generated from the MCU database.
#include <climits>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFile.h"
#include "KIV_UTIL/STime.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "app/MainWnd.h"
#include "xml/SXmlTag.h"

namespace {

// Registers below this data-memory address are reached by their I/O address.
constexpr int defaultExtendedIoStart = 0x60;

const char* const pointerHalves[] = {".equ\tXL,\t0x1A", ".equ\tXH,\t0x1B", ".equ\tYL,\t0x1C",
                                     ".equ\tYH,\t0x1D", ".equ\tZL,\t0x1E", ".equ\tZH,\t0x1F"};

// The text of the element at the path below tag ("A/B/C"); "" when an element is missing.
SString contentAt(SXmlTag* tag, const char* path)
{
    SString rest = path;
    while (!rest.isEmpty() && tag->isValid())
        tag = tag->getChild(rest.cutToken("/"));
    return tag->isValid() ? tag->getContent() : SString();
}

// The database writes addresses as "$3F": as a number text "0x3F".
SString numberText(const SString& text)
{
    SString converted = text;
    if (converted.startsWith("$"))
        converted.replace("$", "0x");
    return converted;
}

// The number of the highest bit set in the mask; -1 for a mask with no bit.
int bitNumber(unsigned int mask)
{
    int bit = -1;
    for (; mask; mask >>= 1)
        ++bit;
    return bit;
}

}  // namespace

void MainWnd::createHeaderFile(const SString& path, const SString& mcu)
{
    int64_t started = STime::getMilliseconds();
    SXmlTag* part = avrMcuXml.getPart(mcu);
    if (!part || !part->isValid()) {
        debug.print("MainWnd::createHeaderFile(..) Abschnitt für mcu " + mcu + " nicht gefunden.");
        return;
    }
    debug.print("MainWnd::createHeaderFile(..) Abschnitt für mcu " + mcu + " gefunden.");
    debug.printf("MainWnd::createHeaderFile(..) Dauer: %d ms", static_cast<int>(STime::getMilliseconds() - started));
    SString partName = contentAt(part, "ADMIN/PART_NAME");
    debug.print("MainWnd::createHeaderFile(..) partName=" + partName);

    int flashSize = contentAt(part, "MEMORY/PROG_FLASH").toInt();
    int eepromSize = contentAt(part, "MEMORY/EEPROM").toInt();
    int ramSize = contentAt(part, "MEMORY/INT_SRAM/SIZE").toInt();
    int ramStart = numberText(contentAt(part, "MEMORY/INT_SRAM/START_ADDR")).toInt();
    int extendedIoStart = numberText(contentAt(part, "MEMORY/IO_MEMORY/EXT_IO_START_ADDR")).toInt();
    if (extendedIoStart == 0)
        extendedIoStart = defaultExtendedIoStart;

    SMapStringToString ioAddresses, memoryAddresses, bits;
    SXmlTag* io = part->getChild("MEMORY")->getChild("IO_MEMORY");
    for (SXmlTag* reg = io->getFirstChild(); reg->isValid(); reg = reg->getNextSibling()) {
        if (!reg->hasChildren())
            continue;
        for (SXmlTag* item = reg->getFirstChild(); item->isValid(); item = item->getNextSibling()) {
            SString value = numberText(item->getContent());
            if (item->getName() == "IO_ADDR") {
                if (value != "NA")
                    ioAddresses.set(reg->getName(), value);
            } else if (item->getName() == "MEM_ADDR") {
                memoryAddresses.set(reg->getName(), value);
            } else {
                SString name = item->getName();
                int mask = name.find("_MASK");
                if (mask >= 0)
                    name = name.left(mask);
                name.replace("-", "");
                int bit = bitNumber(static_cast<unsigned int>(value.toInt()));
                // A mask without a bit names no bit.
                if (bit >= 0)
                    bits.set(name, SString::fromInt(bit));
            }
        }
    }

    SString separator = ";";
    separator.appendRepeated("-", 84);
    separator += "\r\n";
    SString text = "; Telbo Headerdatei für " + partName + "\r\n" + separator;
    // One ".equ" line per pair whose value is at least minimum.
    auto lines = [&text](SMapStringToString& map, const char* prefix, int minimum) {
        for (int i = 0; i < map.getCount(); ++i)
            if (map.getValueAt(i).toInt() >= minimum)
                text += SString(".equ\t") + prefix + map.getKeyAt(i) + ",\t" + map.getValueAt(i) + "\r\n";
    };
    lines(ioAddresses, "", INT_MIN);
    text += "\r\n";
    lines(memoryAddresses, "", extendedIoStart);
    text += separator;
    lines(ioAddresses, "io", INT_MIN);
    text += separator;
    lines(memoryAddresses, "m", INT_MIN);
    text += separator;
    lines(bits, "", INT_MIN);
    text += separator;
    for (const char* half : pointerHalves)
        text += SString(half) + "\r\n";
    text += separator;
    SString ends;
    ends.format(".equ\tRAMSTART,\t0x%04X\r\n.equ\tRAMEND,\t0x%04X\r\n.equ\tEEPEND,\t0x%04X\r\n.equ\tFLASHEND,\t0x%04X\r\n",
                static_cast<unsigned int>(ramStart), static_cast<unsigned int>(ramStart + ramSize - 1),
                static_cast<unsigned int>(eepromSize - 1), static_cast<unsigned int>(flashSize - 1));
    text += ends;
    SFile::writeFile(path, text);
}
