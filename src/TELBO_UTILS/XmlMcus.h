// A list of MCU parts in the MCU database's structure, loaded from a file on request, with lookups by name and signature.
#pragma once

#include "KIV_UTIL/SString.h"
#include "xml/SXmlFile.h"

class SXmlTag;

class XmlMcus : public SXmlFile {
public:
    XmlMcus() = default;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "XmlMcus"; }
    ~XmlMcus() override = default;

    // 0 when no file exists at path, else the result of SXmlFile::load.
    int load(const SString& path);
    // The invalid tag when no part matches (ignoring case).
    SXmlTag* findByMcu(const SString& mcu);
    SXmlTag* findBySig(const SString& sig);
    // The part name of the controller with that signature, normalised as by the MCU database.
    SString getMcuName(const SString& signature);
};

// The process's MCU part list.
extern XmlMcus xmlMcus;
