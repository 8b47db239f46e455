// The MCU database: the generated avr.cxf against avrdude.conf's and the data sheets' values, and
// the lookups and derived values on small hand-made databases.
#include <gtest/gtest.h>

#include <thread>

#include "KIV_UTIL/SMapStringToString.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "platform/UiThread.h"
#include "support/McuDatabaseFolder.h"
#include "xml/SXmlTag.h"

namespace {

struct Controller {
    const char* mcu;
    const char* signature;
    int flash;
    int eeprom;
    int flashPage;
    const char* lfuse;
    const char* hfuse;
    const char* efuse;  // "" for none
    const char* lock;
    int calibrationBytes;
};

// Signatures, sizes and calibration bytes as avrdude.conf has them, fuse defaults as the data sheets
// give them (avr-libc's io headers agree, except for the ATmega644P's low fuse, where they say 0x42).
const Controller controllers[] = {
    {"ATmega8", "1E9307", 8192, 512, 64, "0xE1", "0xD9", "", "0x3F", 4},
    {"ATmega16", "1E9403", 16384, 512, 128, "0xE1", "0x99", "", "0x3F", 4},
    {"ATmega32", "1E9502", 32768, 1024, 128, "0xE1", "0x99", "", "0x3F", 4},
    {"ATmega328P", "1E950F", 32768, 1024, 128, "0x62", "0xD9", "0xFF", "0x3F", 1},
    {"ATmega644P", "1E960A", 65536, 2048, 256, "0x62", "0x99", "0xFF", "0x3F", 1},
    {"ATmega2560", "1E9801", 262144, 4096, 256, "0x62", "0x99", "0xFF", "0x3F", 1},
    {"ATtiny13", "1E9007", 1024, 64, 32, "0x6A", "0xFF", "", "0x03", 2},
    {"ATtiny2313", "1E910A", 2048, 128, 32, "0x64", "0xDF", "0xFF", "0x03", 2},
    {"ATtiny85", "1E930B", 8192, 512, 64, "0x62", "0xDF", "0xFF", "0x03", 1},
};

class AvrMcuXmlTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::initUiThread();
        useMcuDatabase(generatedMcuDatabase());
    }
};

TEST_F(AvrMcuXmlTest, GeneratedDatabaseKnowsTheControllersAsAvrdudeDoes)
{
    AvrMcuXml database;
    ASSERT_EQ(database.init(), 1);
    for (const Controller& c : controllers) {
        SCOPED_TRACE(c.mcu);
        EXPECT_EQ(SString(database.getMcuName(c.signature)), SString(c.mcu));
        EXPECT_EQ(database.getFlashSize(c.mcu), c.flash);
        EXPECT_EQ(database.getEepromSize(c.mcu), c.eeprom);
        EXPECT_EQ(SString(database.getFuseDefault("lfuse", c.mcu)), SString(c.lfuse));
        EXPECT_EQ(SString(database.getFuseDefault("hfuse", c.mcu)), SString(c.hfuse));
        EXPECT_EQ(SString(database.getFuseDefault("efuse", c.mcu)), SString(c.efuse));
        EXPECT_EQ(SString(database.getFuseDefault("lock", c.mcu)), SString(c.lock));
        EXPECT_EQ(database.getFuseCount(c.mcu), SString(c.efuse).isEmpty() ? 2 : 3);
        EXPECT_EQ(database.getOscCal(c.mcu), c.calibrationBytes);

        SXmlTag* part = database.getPart(c.mcu);
        ASSERT_TRUE(part->isValid());
        EXPECT_EQ(part->getChild("MEMORY")->getChild("PROG_FLASH")->getContent().toInt(), c.flash);
        EXPECT_EQ(part->getChild("MEMORY")->getChild("EEPROM")->getContent().toInt(), c.eeprom);
        EXPECT_EQ(part->getChild("PROGRAMMING")->getChild("FlashPageSize")->getContent().toInt(), c.flashPage);
        EXPECT_EQ(database.getFlashPageSize(c.mcu), c.flashPage);
    }
}

// The bits a chip has in each fuse and lock byte.
TEST_F(AvrMcuXmlTest, UsedFuseAndLockBitsAsAvrdudeFindsThem)
{
    const struct {
        const char* mcu;
        const char* name;
        int bits;
    } cases[] = {
        {"ATmega328P", "lfuse", 0xFF}, {"ATmega328P", "efuse", 0x07}, {"ATmega328P", "lock", 0x3F},
        {"ATmega2560", "efuse", 0x07}, {"ATmega8", "lock", 0x3F},     {"ATtiny13", "lock", 0x03},
        {"ATmega8", "efuse", 0xFF},    {"ATmega328P", "other", 0xFF}, {"ATmega9999", "lock", 0xFF},
    };
    AvrMcuXml database;
    for (const auto& c : cases)
        EXPECT_EQ(database.getUsedBits(c.name, c.mcu), c.bits) << c.mcu << " " << c.name;
}

TEST_F(AvrMcuXmlTest, GeneratedDatabaseCarriesFuseBitNamesAndSram)
{
    AvrMcuXml database;
    SXmlTag* part = database.getPart("ATmega328P");
    SXmlTag* low = part->getChild("FUSE")->getChild("LOW");
    EXPECT_EQ(low->getChild("NMB_FUSE_BITS")->getContent().toInt(), 8);
    EXPECT_EQ(SString(low->getChild("FUSE7")->getChild("NAME")->getContent()), SString("CKDIV8"));
    EXPECT_EQ(SString(low->getChild("FUSE7")->getChild("DEFAULT")->getContent()), SString("0"));
    EXPECT_EQ(SString(low->getChild("FUSE6")->getChild("DEFAULT")->getContent()), SString("1"));
    EXPECT_EQ(SString(part->getChild("FUSE")->getChild("HIGH")->getChild("FUSE5")->getChild("NAME")->getContent()),
              SString("SPIEN"));
    SXmlTag* sram = part->getChild("MEMORY")->getChild("INT_SRAM");
    EXPECT_EQ(sram->getChild("SIZE")->getContent().toInt(), 2048);
    EXPECT_EQ(sram->getChild("START_ADDR")->getContent().toInt(), 0x100);

    SMapStringToString list;
    ASSERT_EQ(database.getMcuList(list), 1);
    for (const Controller& c : controllers)
        EXPECT_EQ(SString(list.get(c.mcu)), SString(c.mcu));
}

TEST_F(AvrMcuXmlTest, SignatureTextsInEveryForm)
{
    AvrMcuXml database;
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"1E9307", "ATmega8"}, {"0x1e9307", "ATmega8"}, {"1e9307", "ATmega8"}, {"07931E", "ATmega8"},
        {"9307", "ATmega8"},   {"9307", "ATmega8"},     {"0X1E9307", ""},      {"1E0000", ""},
        {"1E950F", "ATmega328P"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SString(database.getMcuName(c.text)), SString(c.name)) << c.text;
    // The current part answers an empty signature; none before the first setMcu.
    EXPECT_EQ(SString(database.getMcuName("")), SString(""));
    EXPECT_EQ(database.setMcu("atmega16"), 1);
    EXPECT_EQ(SString(database.getMcuName("")), SString("ATmega16"));
    EXPECT_EQ(database.getFlashSize(""), 16384);
    // An unknown name leaves no valid current part.
    EXPECT_EQ(database.setMcu("ATmega9999"), 0);
    EXPECT_EQ(database.getFlashSize(""), -1);
    EXPECT_EQ(SString(database.getFuseDefault("lfuse", "")), SString(""));
    EXPECT_EQ(database.getFlashSize("ATmega9999"), -1);
}

TEST_F(AvrMcuXmlTest, FuseDefaultsFollowTheStoredElements)
{
    useMcuDatabaseText(R"(<?xml version="1.0"?>
<AVR>
<AVRPART mcu="Bits" sig="0101" parseOnlyWhenUse="1">
<FUSE><LIST>[LOW:EXTENDED]</LIST>
<LOW><NMB_FUSE_BITS>4</NMB_FUSE_BITS><FUSE0><DEFAULT>1</DEFAULT></FUSE0><FUSE1><DEFAULT>0</DEFAULT></FUSE1>
<FUSE2><DEFAULT>0</DEFAULT></FUSE2><FUSE3><DEFAULT>0</DEFAULT></FUSE3></LOW>
<EXTENDED><NMB_FUSE_BITS>8</NMB_FUSE_BITS></EXTENDED></FUSE>
<FUSEDEFAULT><LOW>0</LOW><EXTENDED>0xd9</EXTENDED></FUSEDEFAULT>
<LOCKBIT><NMB_LOCK_BITS>2</NMB_LOCK_BITS></LOCKBIT>
</AVRPART>
<AVRPART mcu="Bare" sig="0202"><FUSE><LIST>[FUSE]</LIST></FUSE></AVRPART>
<AVRPART mcu="Bits" sig="0303"><PROG_FLASH>1</PROG_FLASH></AVRPART>
</AVR>)");
    AvrMcuXml database;
    const struct {
        const char* name;
        const char* mcu;
        const char* value;
    } cases[] = {
        {"lfuse", "Bits", "0x01"},  // bits 7 to 4 count as 0
        {"efuse", "Bits", "0xd9"},  // a stored default as it stands
        {"hfuse", "Bits", ""},      // not in the list
        {"lock", "Bits", "0x03"},
        {"calibration", "Bits", ""},
        {"fuse", "Bare", "0x00"},
        {"lock", "Bare", "0x00"},
        {"lfuse", "Nothing", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SString(database.getFuseDefault(c.name, c.mcu)), SString(c.value)) << c.name << " " << c.mcu;
    EXPECT_EQ(database.getFlashSize("bare"), 0);
    EXPECT_EQ(database.getOscCal("Bare"), 0);
    EXPECT_EQ(database.getFuseCount("Bits"), 2);

    // A name listed twice stands once, at its first place.
    SMapStringToString list;
    ASSERT_EQ(database.getMcuList(list), 1);
    EXPECT_EQ(list.getCount(), 2);
    EXPECT_EQ(SString(list.getKeyAt(0)), SString("Bits"));
    EXPECT_EQ(database.getFlashSize("Bits"), 0);
}

TEST_F(AvrMcuXmlTest, FailedLoadGivesDefaultsAndIsTriedAgain)
{
    useMcuDatabase("");
    AvrMcuXml database;
    SMapStringToString list;
    list.setAt("alt", "alt");
    EXPECT_EQ(database.init(), 0);
    EXPECT_EQ(database.getFlashSize("ATmega8"), -1);
    EXPECT_EQ(database.getEepromSize("ATmega8"), -1);
    EXPECT_EQ(database.getFuseCount("ATmega8"), -1);
    EXPECT_EQ(SString(database.getMcuName("1E9307")), SString(""));
    EXPECT_EQ(database.getMcuList(list), 0);
    EXPECT_EQ(list.getCount(), 0);

    useMcuDatabaseText("kein XML <<<");
    EXPECT_EQ(database.init(), 0);

    useMcuDatabase(generatedMcuDatabase());
    EXPECT_EQ(database.getFlashSize("ATmega8"), 8192);
}

TEST_F(AvrMcuXmlTest, OneCallerLoadsWhileTheOthersWait)
{
    // Whichever comes first loads; the user-interface thread and two loader threads all find
    // the loaded database. A database of a hundred small parts keeps each load short under
    // ThreadSanitizer, where the generated one takes seconds.
    std::string xml = "<?xml version=\"1.0\"?>\n<AVR>\n";
    for (int i = 0; i < 100; ++i)
        xml += "<AVRPART mcu=\"Part" + std::to_string(i) + "\" sig=\"" + std::to_string(1000 + i) +
               "\"><PROG_FLASH>1024</PROG_FLASH></AVRPART>\n";
    xml += "<AVRPART mcu=\"ATmega2560\" sig=\"1E9801\"><PROG_FLASH>262144</PROG_FLASH></AVRPART>\n</AVR>";
    useMcuDatabaseText(xml);
    for (int round = 0; round < 20; ++round) {
        AvrMcuXml database;
        int loaded[2] = {-1, -1};
        std::thread first([&] { loaded[0] = database.init(); });
        std::thread second([&] { loaded[1] = database.init(); });
        int flash = database.getFlashSize("ATmega2560");
        first.join();
        second.join();
        EXPECT_EQ(loaded[0], 1);
        EXPECT_EQ(loaded[1], 1);
        EXPECT_EQ(flash, 262144);
    }
}

}  // namespace
