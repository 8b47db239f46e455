// The on-request MCU part list.
#include "TELBO_UTILS/XmlMcus.h"

#include "KIV_SYSTEM/SFileFind.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "xml/SXmlTag.h"

// The process's MCU part list, built after the board list.
XmlMcus xmlMcus __attribute__((init_priority(110)));

int XmlMcus::load(const SString& path)
{
    if (!SFileFind::exists(path))
        return 0;
    return SXmlFile::load(path);
}

SXmlTag* XmlMcus::findByMcu(const SString& mcu)
{
    return AvrMcuXml::findPartIn(*this, "mcu", mcu);
}

SXmlTag* XmlMcus::findBySig(const SString& sig)
{
    return AvrMcuXml::findPartIn(*this, "sig", sig);
}

SString XmlMcus::getMcuName(const SString& signature)
{
    SXmlTag* part = findBySig(AvrMcuXml::normalizeSignature(signature));
    if (!part->isValid())
        return SString();
    return part->getChild("ADMIN")->getChild("PART_NAME")->getContent();
}
