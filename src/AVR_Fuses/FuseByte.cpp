// One fuse byte or the lock byte: reading its options and bit names, option clicks, its HTML.
#include "AVR_Fuses/FuseByte.h"

#include "KIV_SYSTEM/SDebug.h"
#include "xml/SXmlTag.h"

namespace {

bool present(SXmlTag* tag)
{
    return tag && tag->isValid();
}

// A red note above (or in place of) a byte's options.
SString ispNote(const SString& text)
{
    return SString("<font style='color:red;'><b>") + text + "</b></font>";
}

}  // namespace

FuseByte::FuseByte() = default;

FuseByte::~FuseByte() = default;

int FuseByte::init(SXmlTag* byteTag)
{
    if (!present(byteTag)) {
        debug.print("FuseByte::init(..) Fehler: ein FuseBit existiert nicht");
        return 0;
    }
    int result = initConfigs(byteTag);
    SString prefix = "FUSE";
    SString countName = "NMB_FUSE_BITS";
    if (byteTag->getName() == "LOCKBIT") {
        prefix = "LOCKBIT";
        countName = "NMB_LOCK_BITS";
    }
    int count = byteTag->getChild(countName)->getContent().toInt();
    for (int i = 0; i < count && i < 8; ++i) {
        SXmlTag* bit = byteTag->getChild(prefix + SString::fromInt(i));
        bitNames.add(bit->getChild("NAME")->getContent() + ":" + bit->getChild("TEXT")->getContent(), 0);
    }
    return result;
}

int FuseByte::initConfigs(SXmlTag* byteTag)
{
    if (!present(byteTag)) {
        debug.print("FuseByte::initConfigs(..) Fehler: kann keine Konfiguration für einlesen");
        return 0;
    }
    configsMask = 0;
    int count = byteTag->getChild("NMB_TEXT")->getContent().toInt();
    for (int i = 1; i <= count; ++i) {
        SXmlTag* textTag = byteTag->getChild(SString("TEXT") + SString::fromInt(i));
        if (!textTag->isValid())
            continue;
        FuseConfig& option = configs.getAt(configs.add());
        option.init(textTag);
        configsMask |= option.mask;
    }
    debug.printf("FuseByte::initConfigs(..) configsMask: 0x%X %d", configsMask, configsMask);
    return configs.getCount() > 0 ? 1 : 0;
}

int FuseByte::setOption(int optionIndex, int toggle)
{
    if (optionIndex < 0 || optionIndex >= configs.getCount())
        return 0;
    const FuseConfig& option = configs.getAt(optionIndex);
    int next = toggle ? value ^ option.mask : (option.mask & option.value) | (value & ~option.mask);
    value = static_cast<unsigned char>((next & writeMask) | (value & ~writeMask));
    return 1;
}

SString FuseByte::getOptionHtml(int optionIndex)
{
    if (optionIndex < 0 || optionIndex >= configs.getCount())
        return "";
    const FuseConfig& option = configs.getAt(optionIndex);
    SString line = "<input type='radio' title='%NAME%' %CHECK% name='%GROUP%' id='%NAME%' "
                   "onClick='location.href=\"kiv:setFuse:%NAME%\"'><label for='%NAME%' "
                   "title='%TIP%'>%TEXT%</label><br>\r\n";
    SString tip;
    for (int bit = 7; bit >= 0; --bit)
        tip += !(option.mask & (1 << bit)) ? 'x' : (option.value & (1 << bit)) ? '1' : '0';
    bool checked = valueKnown && ((value ^ option.value) & option.mask) == 0;
    // The chip keeps these bits whatever is written: the option shows their state and takes no click.
    bool locked = (option.mask & writeMask) == 0;
    line.replace("%GROUP%", SString("gr_") + displayName + "|" + SString::fromInt(option.mask));
    line.replace("%NAME%", displayName + "|" + SString::fromInt(optionIndex));
    line.replace("%TEXT%", locked ? option.text + " (" + SString("³³fuseBitNoIspWrite³³per ISP nicht änderbar") + ")"
                                  : option.text);
    line.replace("%TIP%", tip);
    line.replace("%CHECK%", SString(checked ? "checked='checked'" : "") + (locked ? " disabled" : ""));
    return line;
}

SString FuseByte::getPageHtml(const SString& pageTemplate)
{
    SString page = pageTemplate;
    if (readMask == 0 && writeMask == 0) {
        page.replace("%PAGENAME%", displayName);
        page.replace("%PAGECONTENT%",
                     ispNote("³³fuseNoIsp³³Dieses Fuse-Byte kann per ISP-Programmierung nicht gelesen oder "
                             "geschrieben werden."));
        return page;
    }
    SString content;
    if (readMask == 0)
        content = ispNote("³³fuseNoIspRead³³Dieses Fuse-Byte kann per ISP-Programmierung nicht gelesen werden.") +
                  "<br>\r\n";
    else if (writeMask == 0)
        content = ispNote("³³fuseNoIspWrite³³Dieses Fuse-Byte kann per ISP-Programmierung nicht geschrieben "
                          "werden.") +
                  "<br>\r\n";

    // Neighbouring options with one mask are one radio group; a group of one is a check box.
    SStringList group;
    auto closeGroup = [&]() {
        if (group.getCount() == 1)
            group.getAt(0).replace("type='radio'", "type='checkbox'");
        if (group.getCount() > 0)
            content += SString("<br>\r\n") + group.join("\r\n");
        group.removeAll();
    };
    for (int i = 0; i < configs.getCount(); ++i) {
        if (i > 0 && configs.getAt(i).mask != configs.getAt(i - 1).mask)
            closeGroup();
        group.add(getOptionHtml(i), 0);
    }
    closeGroup();
    if (displayName == "Low Fuse")
        content += "<br>%CALIBRATION%<br>";
    content.trim();
    if (content.isEmpty())
        return "";

    SString checkId = displayName;
    checkId.toLower();
    checkId.replace(" ", "_");
    page.replace("%PAGENAME%", displayName);
    page.replace("%FUSE_CHK_ID%", checkId + "_chk_id");
    page.replace("%FUSE_CHECKED%", checkState == "TRUE" ? "checked='checked'" : "");
    page.replace("%PAGECONTENT%", content);
    return page;
}

SString FuseByte::getByteTableHtml()
{
    // Bit names go from the last one down to the bits of configsMask from bit 7 down.
    SString lines;
    int name = bitNames.getCount();
    for (int bit = 7; bit >= 0; --bit) {
        SString cell = "<td id='%ID%' %CLASS% title='%TITLE%'>%VALUE%</td>";
        if (configsMask & (1 << bit)) {
            --name;
            SString title = name >= 0 ? bitNames.getAt(name) : SString("unbekannt");
            int colon = title.find(':');
            cell.replace("%TITLE%", title);
            cell.replace("%ID%", SString("id_") + (colon >= 0 ? title.left(colon) : title));
            cell.replace("%CLASS%", "");
            cell.replace("%VALUE%", !valueKnown ? "?" : (value & (1 << bit)) ? "1" : "0");
        } else {
            cell.replace("%ID%", "");
            cell.replace("%CLASS%", "class='disabled'");
            cell.replace("%TITLE%", "unbenutzt");
            cell.replace("%VALUE%", "1");
        }
        lines += cell + "\r\n";
    }
    SString tableName = displayName;
    tableName.replace(" ", "&nbsp;");
    SString hexValue;
    if (valueKnown)
        hexValue.format("0x%02X", value);
    else
        hexValue = "³³fuseUnknown³³unbekannt";
    SString table = "<table class='bytetable' %COLOR%>\r\n<tr><td colspan=8><b>%TABLENAME%</b>&nbsp;(%HEXWERT%)</td>"
                    "</tr><tr>\r\n%LINES%</tr></table>";
    table.replace("%COLOR%", "");
    table.replace("%TABLENAME%", tableName);
    table.replace("%HEXWERT%", hexValue);
    table.replace("%LINES%", lines);
    return table;
}
