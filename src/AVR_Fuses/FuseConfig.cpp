// One option of a fuse or lock byte, read from its TEXTn element.
#include "AVR_Fuses/FuseConfig.h"

#include "KIV_UTIL/SRegExp.h"
#include "xml/SXmlTag.h"

FuseConfig::FuseConfig() = default;

FuseConfig::~FuseConfig() = default;

int FuseConfig::init(SXmlTag* textTag)
{
    mask = static_cast<unsigned char>(textTag->getChild("MASK")->getContent().toInt());
    value = static_cast<unsigned char>(textTag->getChild("VALUE")->getContent().toInt());
    // Texts of the part description files end in the bits they set, "; [CKSEL=0100 SUT=10]".
    SRegExp regExp;
    text = regExp.replace(textTag->getChild("TEXT")->getContent(), "/\\[.*\\]\\s?;?/", "");
    text.trim();
    text = regExp.replace(text, "/;$/", "");
    return 1;
}
