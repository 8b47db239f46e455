// The MCU database: loading avr.cxf once, part lookups and the derived values.
#include "TELBO_UTILS/AvrMcuXml.h"

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SStringList.h"
#include "KIV_UTIL/STime.h"
#include "gui/SApplicationBasic.h"
#include "gui/SResources.h"
#include "platform/UiThread.h"
#include "xml/SXmlTag.h"

// Built after the basic application object, as the start-up order asks.
AvrMcuXml avrMcuXml __attribute__((init_priority(108)));

namespace {

bool present(SXmlTag* tag)
{
    return tag && tag->isValid();
}

// "0x%02X" of a bit text "0b...".
SString byteText(const SString& bits)
{
    SString text;
    text.format("0x%02X", bits.toInt() & 0xFF);
    return text;
}

}  // namespace

AvrMcuXml::AvrMcuXml() = default;

AvrMcuXml::~AvrMcuXml() = default;

int AvrMcuXml::init()
{
    int state = loadState.load(std::memory_order_acquire);
    // The user-interface thread keeps its messages going in 20 ms steps; another thread must
    // not dispatch them and just waits for the loader's word.
    while (state == 1) {
        if (platform::isUiThread())
            SApplicationBasic::pumpMessages(20, nullptr);
        else
            loadState.wait(1, std::memory_order_acquire);
        state = loadState.load(std::memory_order_acquire);
    }
    if (state == 2)
        return 1;
    int expected = 0;
    if (!loadState.compare_exchange_strong(expected, 1, std::memory_order_acq_rel))
        return init();
    unsigned start = STime::getMilliseconds();
    SString path = globalResources.getFile("avr.cxf");
    int loaded = !path.isEmpty() && document.load(path) > 0;
    loadState.store(loaded ? 2 : 0, std::memory_order_release);
    loadState.notify_all();
    debug.printf("AvrMcuXml::init(..) dauer: %d ms", int(STime::getMilliseconds() - start));
    return loaded;
}

SXmlTag* AvrMcuXml::findPart(const char* attribute, const SString& value)
{
    return findPartIn(document, attribute, value);
}

SXmlTag* AvrMcuXml::findPartIn(SXmlData& document, const char* attribute, const SString& value)
{
    SXmlTag* avr = document.getTag("AVR");
    SXmlTag* part = avr->getChild("AVRPART");
    for (; part->isValid(); part = part->getNextSibling())
        if (part->getAttribute(attribute).compare(value, 1) == 0)
            return part;
    return part;
}

SXmlTag* AvrMcuXml::findPartByMcu(const SString& mcu)
{
    return findPart("mcu", mcu);
}

SXmlTag* AvrMcuXml::findPartBySig(const SString& sig)
{
    return findPart("sig", sig);
}

SXmlTag* AvrMcuXml::partFor(const SString& mcu)
{
    SXmlTag* part = mcu.isEmpty() ? currentPart : findPartByMcu(mcu);
    return present(part) ? part : nullptr;
}

int AvrMcuXml::setMcu(const SString& mcu)
{
    if (!init())
        return 0;
    currentPart = findPartByMcu(mcu);
    return currentPart->isValid();
}

SXmlTag* AvrMcuXml::getPart(const SString& mcu)
{
    if (!init() || mcu.isEmpty())
        return currentPart;
    return findPartByMcu(mcu);
}

SString AvrMcuXml::normalizeSignature(const SString& signature)
{
    SString sig = signature;
    if (sig.getLength() > 4) {
        if (sig.startsWith("0x"))
            sig.remove(0, 2);
        sig.toUpper();
        if (sig.startsWith("1E"))
            sig.remove(0, 2);
        // A reversed text: its last byte is the vendor's.
        if (sig.endsWith("1E"))
            sig = sig.mid(2, 2) + sig.mid(0, 2);
    }
    return sig;
}

SString AvrMcuXml::getMcuName(const SString& signature)
{
    if (!init())
        return SString();
    const SString sig = normalizeSignature(signature);
    SXmlTag* part = sig.isEmpty() ? currentPart : findPartBySig(sig);
    if (!present(part))
        return SString();
    return part->getChild("ADMIN")->getChild("PART_NAME")->getContent();
}

SString AvrMcuXml::getFuseDefault(const SString& name, const SString& mcu)
{
    if (!init())
        return SString();
    debug.print(SString("AvrMcuXml::getFuseDefault(..) name=") + name + ", mcu=" + mcu);
    SXmlTag* part = partFor(mcu);
    if (!part)
        return SString();
    SString list = part->getChild("FUSE")->getChild("LIST")->getContent();

    const char* element = nullptr;
    if (name == "lfuse")
        element = "LOW";
    else if (name == "fuse")
        element = "FUSE";
    else if (name == "hfuse")
        element = "HIGH";
    else if (name == "efuse")
        element = "EXTENDED";
    else if (name == "lock") {
        SXmlTag* count = part->getChild("LOCKBIT")->getChild("NMB_LOCK_BITS");
        if (!count->isValid())
            return "0x00";
        int n = count->getContent().toInt();
        SString bits = "0b";
        for (int i = 7; i >= 0; --i)
            bits += i < n ? "1" : "0";
        return byteText(bits);
    } else
        return SString();

    if (list.find(element, 0, 1) < 0)
        return SString();
    SXmlTag* stored = part->getChild("FUSEDEFAULT")->getChild(element);
    SString value = stored->isValid() ? stored->getContent() : SString("0");
    debug.print(SString("AvrMcuXml::getFuseDefault(..) def=") + value + "; f1=" + list + "; f2=" + element);
    if (value != "0" && !value.isEmpty())
        return value;

    SXmlTag* fuseByte = part->getChild("FUSE")->getChild(element);
    SXmlTag* count = fuseByte->getChild("NMB_FUSE_BITS");
    if (!count->isValid())
        return "0x00";
    int n = count->getContent().toInt();
    SString bits = "0b";
    for (int i = 7; i >= 0; --i) {
        if (i < n) {
            SString bitName;
            bitName.format("FUSE%d", i);
            bits += fuseByte->getChild(bitName)->getChild("DEFAULT")->getContent();
        } else {
            bits += "0";
        }
    }
    return byteText(bits);
}

int AvrMcuXml::getUsedBits(const SString& name, const SString& mcu)
{
    if (!init())
        return 0xFF;
    SXmlTag* part = partFor(mcu);
    if (!part)
        return 0xFF;
    // The read masks of the ISP interface: the lock byte's, and the fuse bytes' in the order of
    // the fuse list ("[LOW:HIGH:EXTENDED]"; a single byte is the first).
    SXmlTag* isp = part->getChild("PROGRAMMING")->getChild("ISPInterface");
    SString mask;
    if (name == "lock") {
        mask = isp->getChild("LockReadMask")->getContent();
    } else {
        const char* element = name == "lfuse" || name == "fuse" ? "LOW"
                              : name == "hfuse"                 ? "HIGH"
                              : name == "efuse"                 ? "EXTENDED"
                                                                : nullptr;
        SString list = part->getChild("FUSE")->getChild("LIST")->getContent();
        list.replace("[", "");
        list.replace("]", "");
        SStringList bytes, masks;
        bytes.split(list, ":");
        masks.split(isp->getChild("FuseReadMask")->getContent(), ",");
        for (int i = 0; element && i < bytes.getCount() && i < masks.getCount(); i++)
            if (bytes.getAt(i) == element || (i == 0 && bytes.getAt(i) == "FUSE" && SString(element) == "LOW"))
                mask = masks.getAt(i);
    }
    mask.trim();
    const int bits = mask.isEmpty() ? 0 : mask.toInt() & 0xFF;
    return bits ? bits : 0xFF;
}

int AvrMcuXml::sizeOf(const SString& mcu, const char* element)
{
    if (!init())
        return -1;
    SXmlTag* part = partFor(mcu);
    return part ? part->getChild(element)->getContent().toInt() : -1;
}

int AvrMcuXml::getFlashSize(const SString& mcu)
{
    return sizeOf(mcu, "PROG_FLASH");
}

int AvrMcuXml::getEepromSize(const SString& mcu)
{
    return sizeOf(mcu, "EEPROM");
}

int AvrMcuXml::getFlashPageSize(const SString& mcu)
{
    if (!init())
        return 0;
    SXmlTag* part = partFor(mcu);
    const int size = part ? part->getChild("PROGRAMMING")->getChild("FlashPageSize")->getContent().toInt() : 0;
    return size > 0 ? size : 0;
}

int AvrMcuXml::getMcuList(SMapStringToString& list)
{
    list.removeAll();
    if (!init())
        return 0;
    SXmlTag* part = document.getTag("AVR")->getChild("AVRPART");
    for (; part->isValid(); part = part->getNextSibling()) {
        SString mcu = part->getAttribute("mcu");
        list.setAt(mcu, mcu);
    }
    return list.getCount() > 0 ? 1 : 0;
}

int AvrMcuXml::getFuseCount(const SString& mcu)
{
    if (!init())
        return -1;
    SXmlTag* part = partFor(mcu);
    if (!part)
        return -1;
    SString list = part->getChild("FUSE")->getChild("LIST")->getContent();
    if (list.isEmpty())
        return 0;
    SStringList fields;
    fields.split(list, ":");
    return fields.getCount();
}

int AvrMcuXml::getOscCal(const SString& mcu)
{
    if (!init())
        return 0;
    SXmlTag* part = partFor(mcu);
    return part ? part->getChild("PROGRAMMING")->getChild("OscCal")->countChildren("") : 0;
}
