// The fuse model over the generated MCU database: options, bit names, masks, warnings and
// calibration bytes as the data sheets give them, and the bytes it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AVR_Fuses/Fuses.h"
#include "GeneratedDatabase.h"
#include "KIV_SYSTEM/SMapStringToMem.h"

namespace {

// The option of the byte whose text begins with text; -1 when there is none.
int optionIndex(FuseByte& byte, const std::string& text)
{
    for (int i = 0; i < byte.configs.getCount(); ++i)
        if (std::string(byte.configs.getAt(i).text).rfind(text, 0) == 0)
            return i;
    return -1;
}

std::vector<std::string> checkedOptions(FuseByte& byte)
{
    std::vector<std::string> texts;
    for (int i = 0; i < byte.configs.getCount(); ++i)
        if (byte.getOptionHtml(i).find("checked='checked'") >= 0)
            texts.push_back(std::string(byte.configs.getAt(i).text));
    return texts;
}

// Memory name -> byte of a map, "" for a missing key.
std::string bytesOf(SMapStringToMem& map)
{
    std::string text;
    for (int i = 0; i < map.getCount(); ++i) {
        char entry[32];
        std::snprintf(entry, sizeof entry, "%s%s=%02X", i ? " " : "", map.getKeyAt(i).getBuffer(),
                      map.getValueAt(i).getAt(0));
        text += entry;
    }
    return text;
}

// Start values as the page sets them when the settings hold none: the database defaults.
void startWithDefaults(Fuses& fuses, SXmlTag* part)
{
    const char* elements[] = {"LOW", "HIGH", "EXTENDED"};
    const char* names[] = {"lfuse", "hfuse", "efuse"};
    for (int i = 0; i < 3; ++i)
        fuses.setOrgData(names[i], factoryValue(part, elements[i]), "FALSE");
    fuses.setOrgData("lock", "0x3F", "FALSE");
}

std::string writeData(Fuses& fuses)
{
    SMapStringToMem map;
    EXPECT_EQ(fuses.getWriteData(map), 1);
    return bytesOf(map);
}

TEST(FusesDatabaseTest, ATmega328PHasItsBytesMasksWarningsAndCalibration)
{
    Fuses fuses;
    ASSERT_EQ(fuses.init(generatedPart("ATmega328P")), 1);
    const struct {
        const char* displayName;
        const char* memoryName;
        int readMask, writeMask, configsMask;
    } bytes[] = {
        {"Low Fuse", "lfuse", 0xFF, 0xFF, 0xFF},
        {"High Fuse", "hfuse", 0xFF, 0xDF, 0xFF},  // ISP cannot change SPIEN
        {"Extended Fuse", "efuse", 0x07, 0x07, 0x07},
        {"Lockbits", "lock", 0x3F, 0x3F, 0x3F},
    };
    ASSERT_EQ(fuses.fuseList.getCount(), 4);
    for (int i = 0; i < 4; ++i) {
        FuseByte& byte = fuses.fuseList.getAt(i);
        SCOPED_TRACE(bytes[i].displayName);
        EXPECT_EQ(SString(byte.displayName), SString(bytes[i].displayName));
        EXPECT_EQ(SString(byte.memoryName), SString(bytes[i].memoryName));
        EXPECT_EQ(byte.readMask, bytes[i].readMask);
        EXPECT_EQ(byte.writeMask, bytes[i].writeMask);
        EXPECT_EQ(byte.configsMask, bytes[i].configsMask);
    }
    FuseByte& high = fuses.fuseList.getAt(1);
    EXPECT_EQ(SString(high.bitNames.getAt(5)), SString("SPIEN:Serielle Programmierung (ISP) eingeschaltet"));
    EXPECT_EQ(SString(fuses.fuseList.getAt(3).bitNames.getAt(4)), SString("BLB11:Bootsperre des Bootbereichs"));

    // SPIEN off, DWEN and RSTDISBL on lock ISP out; so do the external clock sources.
    std::vector<std::string> warnings;
    for (int i = 0; i < high.warnings.getCount(); ++i) {
        char entry[16];
        std::snprintf(entry, sizeof entry, "%02X/%02X", high.warnings.getAt(i).mask, high.warnings.getAt(i).value);
        warnings.push_back(entry);
    }
    EXPECT_EQ(warnings, (std::vector<std::string>{"20/20", "40/00", "80/00"}));
    FuseByte& low = fuses.fuseList.getAt(0);
    ASSERT_GE(low.warnings.getCount(), 1);
    EXPECT_EQ(low.warnings.getAt(0).mask, 0x0F);
    EXPECT_EQ(low.warnings.getAt(0).value, 0x00);
    EXPECT_EQ(std::string(low.warnings.getAt(0).text).rfind("Externer Takt", 0), 0u);
    EXPECT_EQ(fuses.fuseList.getAt(2).warnings.getCount(), 0);

    ASSERT_EQ(fuses.calibration.getCount(), 1);
    EXPECT_EQ(SString(fuses.calibration.getAt(0).label), SString("RC-Oszillator 8 MHz"));
}

TEST(FusesDatabaseTest, ATmega328PFactorySettingsAndTheWrittenBytes)
{
    SXmlTag* part = generatedPart("ATmega328P");
    Fuses fuses;
    ASSERT_EQ(fuses.init(part), 1);
    startWithDefaults(fuses, part);
    EXPECT_EQ(writeData(fuses), "lfuse=62 hfuse=D9 efuse=FF lock=FF");

    FuseByte& low = fuses.fuseList.getAt(0);
    FuseByte& high = fuses.fuseList.getAt(1);
    FuseByte& extended = fuses.fuseList.getAt(2);
    EXPECT_EQ(checkedOptions(low),
              (std::vector<std::string>{
                  "Interner RC-Oszillator 8 MHz; Anlauf 6 CK, Reset 14 CK + 65 ms (langsam steigende Versorgung)",
                  "Systemtakt durch 8 teilen (CKDIV8)"}));
    EXPECT_EQ(checkedOptions(high),
              (std::vector<std::string>{"Serielle Programmierung (ISP) eingeschaltet (SPIEN)",
                                        "Bootbereich 2048 Worte, Boot-Reset-Adresse 0x3800"}));
    EXPECT_EQ(checkedOptions(extended), (std::vector<std::string>{"Brown-out-Erkennung aus"}));

    // Brown-out at 2.7 V, a boot loader of 512 words started at reset, a 16 MHz crystal.
    EXPECT_FALSE(fuses.setOption("Extended Fuse", optionIndex(extended, "Brown-out-Erkennung bei 2,7 V"), 0).isEmpty());
    fuses.setOption("High Fuse", optionIndex(high, "Bootbereich 512 Worte"), 0);
    fuses.setOption("High Fuse", optionIndex(high, "Nach dem Reset in den Bootbereich"), 1);
    fuses.setOption("Low Fuse",
                    optionIndex(low, "Externer Quarz/Resonator 8,0–16,0 MHz; Anlauf 16K CK, Reset 14 CK + 65 ms"), 0);
    fuses.setOption("Low Fuse", optionIndex(low, "Systemtakt durch 8 teilen"), 1);
    EXPECT_EQ(writeData(fuses), "lfuse=FF hfuse=DC efuse=FD lock=FF");
}

TEST(FusesDatabaseTest, ATmega8HasNoExtendedFuseAndFourCalibrationBytes)
{
    SXmlTag* part = generatedPart("ATmega8");
    Fuses fuses;
    ASSERT_EQ(fuses.init(part), 1);
    ASSERT_EQ(fuses.fuseList.getCount(), 3);
    EXPECT_EQ(SString(fuses.fuseList.getAt(2).memoryName), SString("lock"));
    EXPECT_EQ(SString(fuses.fuseList.getAt(0).bitNames.getAt(7)), SString("BODLEVEL:Brown-out-Schwelle"));
    EXPECT_EQ(fuses.fuseList.getAt(1).writeMask, 0xDF);

    ASSERT_EQ(fuses.calibration.getCount(), 4);
    EXPECT_EQ(SString(fuses.calibration.getAt(3).label), SString("RC-Oszillator 8 MHz"));
    SMapStringToMem request;
    fuses.getRequestMap(request);
    EXPECT_EQ(request.getValueAt(request.find("calibration")).getSize(), 4);

    startWithDefaults(fuses, part);
    EXPECT_EQ(writeData(fuses), "lfuse=E1 hfuse=D9 lock=FF");
    FuseByte& low = fuses.fuseList.getAt(0);
    EXPECT_EQ(checkedOptions(low),
              (std::vector<std::string>{
                  "Interner RC-Oszillator 1 MHz; Anlauf 6 CK, Reset + 65 ms (langsam steigende Versorgung)",
                  "Brown-out-Schwelle 2,7 V"}));
    fuses.setOption("Low Fuse", optionIndex(low, "Brown-out-Schwelle 4,0 V"), 0);
    fuses.setOption("Low Fuse", optionIndex(low, "Brown-out-Erkennung eingeschaltet"), 1);
    fuses.setOption("High Fuse", optionIndex(fuses.fuseList.getAt(1), "Bootbereich 256 Worte"), 0);
    EXPECT_EQ(writeData(fuses), "lfuse=21 hfuse=DD lock=FF");
}

// The data sheets' factory values come back as the written bytes, and each choice of a
// controller with hand-written options has exactly one option selected at them.
TEST(FusesDatabaseTest, FactoryValuesOfTheHandWrittenControllers)
{
    const struct {
        const char* mcu;
        const char* written;
    } controllers[] = {
        {"ATmega8", "lfuse=E1 hfuse=D9 lock=FF"},
        {"ATmega16", "lfuse=E1 hfuse=99 lock=FF"},
        {"ATmega32", "lfuse=E1 hfuse=99 lock=FF"},
        {"ATmega88", "lfuse=62 hfuse=DF efuse=F9 lock=FF"},
        {"ATmega168", "lfuse=62 hfuse=DF efuse=F9 lock=FF"},
        {"ATmega328P", "lfuse=62 hfuse=D9 efuse=FF lock=FF"},
        {"ATmega644P", "lfuse=62 hfuse=99 efuse=FF lock=FF"},
        {"ATmega2560", "lfuse=62 hfuse=99 efuse=FF lock=FF"},
        {"ATtiny13", "lfuse=6A hfuse=FF lock=FF"},
        {"ATtiny2313", "lfuse=64 hfuse=DF efuse=FF lock=FF"},
        {"ATtiny85", "lfuse=62 hfuse=DF efuse=FF lock=FF"},
    };
    for (const auto& c : controllers) {
        SCOPED_TRACE(c.mcu);
        SXmlTag* part = generatedPart(c.mcu);
        Fuses fuses;
        ASSERT_EQ(fuses.init(part), 1);
        startWithDefaults(fuses, part);
        EXPECT_EQ(writeData(fuses), c.written);
        for (int b = 0; b < fuses.fuseList.getCount(); ++b) {
            FuseByte& byte = fuses.fuseList.getAt(b);
            for (int i = 0; i < byte.configs.getCount();) {
                int end = i, checked = 0;
                for (; end < byte.configs.getCount() && byte.configs.getAt(end).mask == byte.configs.getAt(i).mask; ++end)
                    checked += byte.getOptionHtml(end).find("checked='checked'") >= 0;
                if (end - i > 1) {
                    EXPECT_EQ(checked, 1) << byte.displayName.getBuffer() << " mask " << int(byte.configs.getAt(i).mask);
                }
                i = end;
            }
        }
    }
}

// Every bit an option can change carries the name avr-libc gives it in the bit table, also where
// the header leaves a bit between named ones unnamed (the ATtiny15's low fuse).
TEST(FusesDatabaseTest, EveryControllerNamesTheBitsItsOptionsChange)
{
    SXmlTag* avr = generatedDatabase().getTag("AVR");
    int parts = 0;
    for (SXmlTag* part = avr->getChild("AVRPART"); part->isValid(); part = part->getNextSibling(), ++parts) {
        Fuses fuses;
        fuses.init(part);
        for (int b = 0; b < fuses.fuseList.getCount(); ++b) {
            SString table = fuses.fuseList.getAt(b).getByteTableHtml();
            EXPECT_LT(table.find("unbekannt"), 0) << part->getAttribute("mcu").getBuffer();
            EXPECT_LT(table.find("id='id_'"), 0) << part->getAttribute("mcu").getBuffer();
            EXPECT_LT(table.find("title=':"), 0) << part->getAttribute("mcu").getBuffer();
        }
    }
    EXPECT_GT(parts, 100);  // the loop saw the database
    Fuses tiny15;
    tiny15.init(generatedPart("ATtiny15"));
    SString table = tiny15.fuseList.getAt(0).getByteTableHtml();
    EXPECT_GE(table.find("<td id='id_RSTDISBL'  title='RSTDISBL:"), 0);
    EXPECT_GE(table.find("<td id='id_CKSEL1'  title='CKSEL1:"), 0);
}

}  // namespace
