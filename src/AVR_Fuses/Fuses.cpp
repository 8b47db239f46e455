// The fuse model: building it from the MCU part, the maps exchanged with the workflow, its HTML.
#include "AVR_Fuses/Fuses.h"

#include <cctype>
#include <cstdlib>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "xml/SXmlTag.h"

namespace {

SMem oneByte(int value)
{
    SMem block(1);
    block.setAt(0, static_cast<char>(value));
    return block;
}

}  // namespace

Fuses::Fuses() = default;

Fuses::~Fuses() = default;

int Fuses::init(SXmlTag* part)
{
    fuseList.removeAll();
    calibration.removeAll();
    if (!part || !part->isValid()) {
        debug.print("Fuses::init(..): keine Daten, Modell geleert");
        return 0;
    }

    // The list is written in brackets, "[LOW:HIGH]"; one name makes the low fuse "fuse".
    int pieces = 0;
    SXmlTag* list = part->getChild("FUSE")->getChild("LIST");
    if (list->isValid()) {
        SStringList names;
        pieces = names.split(list->getContent().mid(1, -1), ":");
    }
    static const struct {
        const char* element;
        const char* displayName;
        const char* memoryName;
    } bytes[] = {
        {"LOW", "Low Fuse", "lfuse"},
        {"HIGH", "High Fuse", "hfuse"},
        {"EXTENDED", "Extended Fuse", "efuse"},
    };
    for (const auto& entry : bytes) {
        SXmlTag* tag = part->getChild("FUSE")->getChild(entry.element);
        if (!tag->isValid())
            continue;
        FuseByte& byte = fuseList.getAt(fuseList.add());
        byte.displayName = entry.displayName;
        byte.memoryName = pieces == 1 && SString(entry.element) == "LOW" ? "fuse" : entry.memoryName;
        byte.init(tag);
    }
    SXmlTag* lock = part->getChild("LOCKBIT");
    if (lock->isValid()) {
        FuseByte& byte = fuseList.getAt(fuseList.add());
        byte.displayName = "Lockbits";
        byte.memoryName = "lock";
        byte.init(lock);
    }

    SXmlTag* programming = part->getChild("PROGRAMMING");
    if (programming->isValid()) {
        SXmlTag* isp = programming->getChild("ISPInterface");
        for (SXmlTag* child = isp->getFirstChild(); child->isValid(); child = child->getNextSibling()) {
            if (child->getName() == "FuseWarning")
                fuseList.addWarning(child->getContent());
            else if (child->getName().find("Mask") >= 0)
                fuseList.setIspMask(child->getName(), child->getContent());
        }
        SXmlTag* oscCal = programming->getChild("OscCal");
        if (oscCal->countChildren("OCEntry") > 0) {
            for (SXmlTag* child = oscCal->getFirstChild(); child->isValid(); child = child->getNextSibling()) {
                SString label = child->getContent();
                int comma = label.find(',');
                calibration.getAt(calibration.add()).label = comma >= 0 ? label.mid(comma + 1) : SString();
            }
        }
    }
    debug.printf("Fuses::init(..): fertig, ok=%d", 1);
    return 1;
}

int Fuses::getRequestMap(SMapStringToMem& map)
{
    for (int i = 0; i < fuseList.getCount(); ++i)
        map.set(fuseList.getAt(i).memoryName, SMem(1));
    if (calibration.getCount() > 0)
        map.set("calibration", SMem(calibration.getCount()));
    return 1;
}

int Fuses::getCurrentData(SMapStringToMem& map)
{
    return collectValues(map, false);
}

int Fuses::getWriteData(SMapStringToMem& map)
{
    return collectValues(map, true);
}

int Fuses::collectValues(SMapStringToMem& map, bool uncoveredBitsSet)
{
    int complete = 1;
    for (int i = 0; i < fuseList.getCount(); ++i) {
        FuseByte& byte = fuseList.getAt(i);
        int uncovered = uncoveredBitsSet ? ~(byte.readMask | byte.writeMask | byte.configsMask) : 0;
        if (!byte.valueKnown)
            complete = 0;
        else if (byte.writeMask != 0)
            map.set(byte.memoryName, oneByte(uncovered | byte.value));
    }
    return complete;
}

int Fuses::parseByte(const SString& hexText)
{
    int start = hexText.startsWith("0x") ? 2 : 0;
    if (hexText.getLength() <= start)
        return -1;
    for (int i = start; i < hexText.getLength(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(hexText.getAt(i))))
            return -1;
    // Too many digits read as LONG_MAX, which is no byte either.
    long value = std::strtol(hexText.getBuffer() + start, nullptr, 16);
    return value <= 0xFF ? int(value) : -1;
}

void Fuses::setOrgData(const SString& memoryName, const SString& hexText, const SString& checkState)
{
    fuseList.setOrgData(memoryName, parseByte(hexText), checkState);
}

void Fuses::setValue(const SString& memoryName, const SString& hexText)
{
    FuseByte* byte = fuseList.findByMemoryName(memoryName);
    if (!byte)
        return;
    int value = parseByte(hexText);
    if (value >= 0)
        byte->value = static_cast<unsigned char>(value);
    byte->valueKnown = value >= 0;
}

int Fuses::setFuses(const SMapStringToMem& values)
{
    SString key;
    SMem bytes;
    for (int i = 0; values.getAt(i, key, bytes); ++i) {
        debug.print(SString("Fuses::setFuses(..) name=") + key);
        if (key == "calibration") {
            for (int j = 0; j < calibration.getCount(); ++j) {
                CalibrationByte& entry = calibration.getAt(j);
                entry.readValue = static_cast<unsigned char>(bytes.getAt(j));
                entry.value = entry.readValue;
            }
            continue;
        }
        // What ISP reads of a byte it cannot read is no value; it is neither kept nor written back.
        FuseByte* byte = fuseList.findByMemoryName(key);
        if (!byte || byte->readMask == 0 || bytes.getSize() < 1)
            continue;
        byte->value = static_cast<unsigned char>(bytes.getAt(0));
        byte->valueKnown = 1;
        byte->readValue = byte->value;
        byte->wasRead = 1;
    }
    return 1;
}

SString Fuses::setOption(const SString& displayName, int optionIndex, int toggle)
{
    FuseByte* byte = fuseList.findByDisplayName(displayName);
    if (!byte || !byte->setOption(optionIndex, toggle))
        return "";
    return byte->getByteTableHtml();
}

SString Fuses::getUnknownBytes()
{
    return namesOf([](FuseByte& byte) { return !byte.valueKnown; });
}

void Fuses::leaveOutUnchanged(SMapStringToMem& map)
{
    for (int i = map.getCount() - 1; i >= 0; --i) {
        FuseByte* byte = fuseList.findByMemoryName(map.getKeyAt(i));
        const SMem& bytes = map.getValueAt(i);
        if (byte && byte->wasRead && bytes.getSize() > 0 &&
            static_cast<unsigned char>(bytes.getAt(0)) == byte->readValue)
            map.removeAt(i);
    }
}

SString Fuses::getUnreadBytes(const SMapStringToMem& map)
{
    return namesOf([&](FuseByte& byte) { return map.find(byte.memoryName) >= 0 && !byte.wasRead; });
}

SStringList Fuses::getWarnings(const SMapStringToMem& map)
{
    SStringList lines;
    SString key;
    SMem bytes;
    for (int i = 0; map.getAt(i, key, bytes); ++i) {
        FuseByte* byte = fuseList.findByMemoryName(key);
        if (!byte || bytes.getSize() < 1)
            continue;
        auto written = static_cast<unsigned char>(bytes.getAt(0));
        for (int w = 0; w < byte->warnings.getCount(); ++w) {
            const FuseWarning& warning = byte->warnings.getAt(w);
            // The database keeps the texts as the page shows them, HTML-escaped.
            if ((written & warning.mask) == warning.value)
                lines.add(byte->displayName + ": " + SXmlTag::unescape(warning.text), 0);
        }
    }
    return lines;
}

SString Fuses::namesOf(const std::function<bool(FuseByte&)>& wanted)
{
    SStringList names;
    for (int i = 0; i < fuseList.getCount(); ++i)
        if (wanted(fuseList.getAt(i)))
            names.add(fuseList.getAt(i).displayName, 0);
    return names.join(", ");
}

SString Fuses::getTabsHtml()
{
    SString html = "<table style='text-align:center;margin-top:1cm;'><tr>";
    for (int i = 0; i < fuseList.getCount(); ++i) {
        FuseByte& byte = fuseList.getAt(i);
        debug.print(SString("tabLName: ") + byte.displayName);
        html += SString("<td id='") + byte.displayName + "'>" + byte.getByteTableHtml() + "</td>\r\n";
    }
    html += "</tr></table>\r\n";
    return html;
}

SString Fuses::getPagesHtml(const SString& pageTemplate)
{
    SString pages;
    for (int i = 0; i < fuseList.getCount(); ++i)
        pages += fuseList.getAt(i).getPageHtml(pageTemplate);
    SString table;
    if (calibration.getCount() > 0) {
        table = "<table class='leer'>\r\n<tr><th colspan='2'>Calibration</th></tr>\r\n";
        for (int j = 0; j < calibration.getCount(); ++j)
            table += SString("<tr><td><b>OscCal ") + SString::fromInt(j) + "</b> (" + calibration.getAt(j).label +
                     ")<b>:&nbsp;</b></td>\r\n<td>" + SString::fromInt(calibration.getAt(j).value) + "</td></tr>\r\n";
        table += "</table>\r\n";
    }
    pages.replace("%CALIBRATION%", table);
    return pages;
}
