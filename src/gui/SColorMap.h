// Colour names: colour texts ("#rrggbb", "r,g,b", English and German names) to colour values (0x00BBGGRR) and back.
#pragma once

#include "KIV_UTIL/SMapStringToNum.h"
#include "KIV_UTIL/SString.h"

// Each key lists the comma-separated aliases of one colour. The table is filled on first use.
class SColorMap : public SMapStringToNum {
public:
    SColorMap();
    ~SColorMap() override;
    const char* className() const override;

    // -1 for a text that names no colour.
    int getColor(const SString& text);
    int fromHtml(const SString& text);
    int fromRgb(const SString& text, const SString& separator);
    // Case-sensitive, whole aliases only.
    int fromName(const SString& name);
    static SString toHtml(int colour);
    void fillTable();

private:
    void fillWhenEmpty();
};

// The program's colour map.
extern SColorMap colorMap;
