// One named colour pair of a syntax schema.
#include "KIV_COLOREDIT_SYNTAX/SceStyle.h"

#include "gui/SColorMap.h"

SceStyle::SceStyle() : foreground(0x000000), background(0xFFFFFF) {}

SceStyle::SceStyle(const SString& text) : SceStyle()
{
    parse(text);
}

SceStyle::~SceStyle() = default;

void SceStyle::parse(const SString& text)
{
    SString rest = text;
    rest.append("|||");
    name = rest.cutToken("|");
    // Only "r,g,b" counts here: a colour name reads as its numbers, 0,0,0.
    foreground = colorMap.fromRgb(rest.cutToken("|"), ",");
    background = colorMap.fromRgb(rest.cutToken("|"), ",");
}
