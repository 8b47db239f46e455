// The MCU database the build generates, loaded once for the fuse model's tests, and a part's defaults.
#pragma once

#include <string>

#include "TELBO_UTILS/AvrMcuXml.h"
#include "xml/SXmlFile.h"
#include "xml/SXmlTag.h"

inline SXmlFile& generatedDatabase()
{
    static SXmlFile document;
    static const int loaded = document.load((std::string(PENDRIX_GENERATED_RESOURCES) + "/avr.cxf").c_str());
    (void)loaded;
    return document;
}

// The part of that controller; the invalid tag when the database lacks it.
inline SXmlTag* generatedPart(const char* mcu)
{
    return AvrMcuXml::findPartIn(generatedDatabase(), "mcu", mcu);
}

// The database default of one byte element (LOW, HIGH, EXTENDED) as its text.
inline SString factoryValue(SXmlTag* part, const char* byte)
{
    return part->getChild("FUSEDEFAULT")->getChild(byte)->getContent();
}
