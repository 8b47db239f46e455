// Colour names: the sixteen named colours and the HTML and decimal forms.
#include "gui/SColorMap.h"

// Made after the resources object, before the basic application object.
SColorMap colorMap __attribute__((init_priority(106)));

SColorMap::SColorMap() = default;

SColorMap::~SColorMap() = default;

const char* SColorMap::className() const
{
    return "SColorMap";
}

void SColorMap::fillTable()
{
    // Values are 0x00BBGGRR, so red stands in the lowest byte: "red" is 0x0000FF and "blue" is
    // 0xFF0000.
    static const struct {
        const char* aliases;
        int colour;
    } table[] = {
        {"schwarz,black", 0x000000}, {"maroon", 0x000080},        {"grün,green", 0x008000},
        {"navy", 0x800000},          {"olive", 0x008080},         {"violet,purple", 0x800080},
        {"teal", 0x808000},          {"grau,gray", 0x808080},     {"silber,silver", 0xC0C0C0},
        {"rot,red", 0x0000FF},       {"lime", 0x00FF00},          {"blau,blue", 0xFF0000},
        {"gelb,yellow", 0x00FFFF},   {"fuchsia", 0xFF00FF},       {"aqua,cyan", 0xFFFF00},
        {"weis,white", 0xFFFFFF},
    };
    // Emptying first makes a repeated call rebuild the table instead of adding to what is there.
    removeAll();
    for (const auto& entry : table)
        setAt(entry.aliases, entry.colour);
}

void SColorMap::fillWhenEmpty()
{
    // The entry count doubles as the "already filled" mark, so an entry added by hand before the
    // first lookup would keep the built-in colours out.
    if (getCount() == 0)
        fillTable();
}

int SColorMap::getColor(const SString& text)
{
    int first = text.getAt(0);
    if (first == '#')
        return fromHtml(text);
    // The first character alone picks the form, so a text with a leading blank is looked up as a
    // name.
    if (first >= '0' && first <= '9')
        return fromRgb(text, ",");
    return fromName(text);
}

int SColorMap::fromHtml(const SString& text)
{
    fillWhenEmpty();
    return text.toInt();
}

int SColorMap::fromRgb(const SString& text, const SString& separator)
{
    fillWhenEmpty();
    SString rest = text;
    // The mask keeps a part within its byte: 300 becomes 44 and cannot spill into the next colour.
    // "255,128,0" gives 255 | 128 << 8 = 0x0080FF.
    int red = rest.cutToken(separator).toInt() & 0xFF;
    int green = rest.cutToken(separator).toInt() & 0xFF;
    int blue = rest.cutToken(separator).toInt() & 0xFF;
    return red | (green << 8) | (blue << 16);
}

int SColorMap::fromName(const SString& name)
{
    fillWhenEmpty();
    // With commas around both sides, ",red," is found in ",rot,red," but ",re," is not. An empty
    // name becomes ",,", which matches no built-in key.
    SString framedName = SString(",") + name + ",";
    for (int i = 0; i < getCount(); ++i) {
        SString framedKey = SString(",") + getKeyAt(i) + ",";
        if (framedKey.find(framedName, 0, 0) >= 0)
            return getValueAt(i);
    }
    return -1;
}

SString SColorMap::toHtml(int colour)
{
    SString html;
    // Red comes out first although it is the lowest byte: 0x0000FF becomes "#FF0000". Bits above
    // the third byte are dropped.
    html.format("#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    return html;
}
