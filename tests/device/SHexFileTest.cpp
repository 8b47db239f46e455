// Intel HEX files: parsing rules, faults reported by line, and agreement with avr-objcopy.
#include "device/SHexFile.h"

#include <gtest/gtest.h>

#include "rig/SimBoard.h"
#include "support/Bytes.h"
#include "support/RunTool.h"
#include "support/TempFolder.h"

using testsupport::bytesOf;
using testsupport::memOf;
using testsupport::randomBytes;

TEST(SHexFile, ParsesRecordsAndAddressForms)
{
    struct Case {
        const char* name;
        const char* text;
        std::string image;
    };
    const Case cases[] = {
        {"crlf", ":030000000C942A33\r\n:00000001FF\r\n", std::string("\x0C\x94\x2A", 3)},
        {"lf and blanks", "  :030000000C942A33  \n\n\n:00000001FF\n\n", std::string("\x0C\x94\x2A", 3)},
        {"lower case", ":030000000c942a33\n:00000001ff\n", std::string("\x0C\x94\x2A", 3)},
        // A gap between records reads as erased flash.
        {"gap", ":0100000011EE\n:0100030022DA\n:00000001FF\n", std::string("\x11\xFF\xFF\x22", 4)},
        // Segment base 16 * 1, linear base replaced by the segment base again.
        {"segment", ":020000020001FB\n:0100000011EE\n:00000001FF\n", std::string(16, '\xFF') + "\x11"},
        {"linear then segment", ":020000040001F9\n:020000020000FC\n:0100000011EE\n:00000001FF\n", "\x11"},
        {"types 03 and 05 passed over", ":0400000300007E007B\n:0400000500001234B1\n:0100000011EE\n:00000001FF\n", "\x11"},
        {"only an end record", ":00000001FF\r\n", ""},
    };
    for (const auto& c : cases) {
        SHexFile hex;
        SMem image;
        EXPECT_EQ(hex.parse(c.text, image), 1) << c.name << ": " << hex.getErrorText().getBuffer();
        EXPECT_EQ(bytesOf(image), c.image) << c.name;
    }

    SHexFile hex;
    SMem image;
    ASSERT_EQ(hex.parse(":020000040001F9\n:0100100011DE\n:00000001FF\n", image), 1);
    ASSERT_EQ(image.getSize(), 0x10011);
    EXPECT_EQ(image.getAt(0x10010), 0x11);
    EXPECT_EQ(image.getAt(0), 0xFF);
}

TEST(SHexFile, BadLinesFailByLineAndLeaveTheImageAlone)
{
    struct Case {
        const char* name;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"checksum off by one", ":0100000011EE\n:030000000C942A34\n", "Zeile 2: Prüfsumme falsch (34 statt 33)."},
        // A download cut short, or two files glued together.
        {"no end record", ":0100000011EE\n:0100010022DC\n\n", "Zeile 4: Der Endedatensatz fehlt: Die Datei ist unvollständig."},
        {"empty text", "", "Zeile 1: Der Endedatensatz fehlt: Die Datei ist unvollständig."},
        {"records after the end", ":00000001FF\n\n:0100000011EE\n", "Zeile 3: Nach dem Endedatensatz folgen weitere Zeilen."},
        {"unknown record type", ":0100000011EE\n:00000006FA\n:00000001FF\n", "Zeile 2: Unbekannter Datensatztyp 06."},
        {"no colon", ":0100000011EE\n\n0100000011EE\n", "Zeile 3: Die Zeile beginnt nicht mit ':'."},
        {"short record", ":030000000C942A\n", "Zeile 1: Die Länge des Datensatzes passt nicht zu seiner Byteanzahl."},
        {"long record", ":030000000C942A0033\n", "Zeile 1: Die Länge des Datensatzes passt nicht zu seiner Byteanzahl."},
        {"odd digits", ":0100000011EE0\n", "Zeile 1: Die Länge des Datensatzes passt nicht zu seiner Byteanzahl."},
        {"non-hex", ":01000000G1EE\n", "Zeile 1: Das Zeichen an Stelle 10 ist keine Hexadezimalziffer."},
        {"address record count", ":03000004000100F8\n", "Zeile 1: Ungültiger Adressdatensatz."},
        {"address record address", ":020010040001E9\n", "Zeile 1: Ungültiger Adressdatensatz."},
        {"beyond any memory", ":02000004FFFFFC\n:0100000011EE\n", "Zeile 2: Die Adresse 0xFFFF0000 liegt außerhalb jedes Speichers."},
    };
    for (const auto& c : cases) {
        SHexFile hex;
        SMem image = memOf("kept");
        EXPECT_EQ(hex.parse(c.text, image), 0) << c.name;
        EXPECT_STREQ(hex.getErrorText().getBuffer(), c.error) << c.name;
        EXPECT_EQ(bytesOf(image), "kept") << c.name;
    }
}

TEST(SHexFile, WritesSixteenByteRecordsAndLinearAddresses)
{
    EXPECT_STREQ(SHexFile::format(memOf(std::string("\x0C\x94\x2A", 3))).getBuffer(),
                 ":030000000C942A33\r\n:00000001FF\r\n");
    EXPECT_STREQ(SHexFile::format(SMem(0)).getBuffer(), ":00000001FF\r\n");
    SString seventeen = SHexFile::format(memOf(std::string(17, '\x01')));
    EXPECT_STREQ(seventeen.getBuffer(),
                 ":1000000001010101010101010101010101010101E0\r\n:0100100001EE\r\n:00000001FF\r\n");

    SString big = SHexFile::format(memOf(std::string(65536 + 16, '\0')));
    const std::string zeros(32, '0');
    EXPECT_EQ(big.find((":020000040001F9\r\n:10000000" + zeros + "F0\r\n").c_str()), 4096 * 45);
}

TEST(SHexFile, MissingFileIsAnError)
{
    SHexFile hex;
    SMem image;
    EXPECT_EQ(hex.read("/nonexistent/image.hex", image), 0);
    EXPECT_FALSE(hex.getErrorText().isEmpty());
}

// A real avr-gcc build: its HEX from avr-objcopy (section by section) reads as the ELF's
// binary image, and our text of that image is avr-objcopy's text byte for byte.
TEST(SHexFile, AgreesWithAvrObjcopyForARealBuild)
{
    TempFolder folder;
    const std::string elf = rig::SimBoard::firmware("counter_atmega328p_115200.elf");
    ASSERT_EQ(runTool({"avr-objcopy", "-O", "binary", "-R", ".eeprom", elf, folder / "image.bin"}), 0);
    const std::string binary = readBytes(folder / "image.bin");
    ASSERT_GT(binary.size(), 100u);

    SHexFile hex;
    SMem image;
    ASSERT_EQ(hex.read(rig::SimBoard::firmware("counter_atmega328p_115200.hex").c_str(), image), 1)
        << hex.getErrorText().getBuffer();
    EXPECT_TRUE(bytesOf(image) == binary);

    ASSERT_EQ(hex.write((folder / "ours.hex").c_str(), image), 1);
    ASSERT_EQ(runTool({"avr-objcopy", "-I", "binary", "-O", "ihex", folder / "image.bin", folder / "theirs.hex"}), 0);
    EXPECT_EQ(readBytes(folder / "ours.hex"), readBytes(folder / "theirs.hex"));
    EXPECT_NE(readBytes(folder / "ours.hex").find(":00000001FF\r\n"), std::string::npos);
}

// Beyond 64 KiB avr-objcopy writes extended segment records and we write linear ones:
// each side reads what the other writes.
TEST(SHexFile, ReadsAndIsReadByAvrObjcopyBeyond64KiB)
{
    TempFolder folder;
    for (size_t size : {size_t(1), size_t(65536), size_t(65537), size_t(200000)}) {
        const std::string bytes = randomBytes(size, static_cast<unsigned>(size));
        writeBytes(folder / "in.bin", bytes);
        ASSERT_EQ(runTool({"avr-objcopy", "-I", "binary", "-O", "ihex", folder / "in.bin", folder / "theirs.hex"}), 0);
        SHexFile hex;
        SMem image;
        ASSERT_EQ(hex.read((folder / "theirs.hex").c_str(), image), 1) << hex.getErrorText().getBuffer();
        EXPECT_TRUE(bytesOf(image) == bytes) << size;

        ASSERT_EQ(hex.write((folder / "ours.hex").c_str(), memOf(bytes)), 1);
        ASSERT_EQ(runTool({"avr-objcopy", "-I", "ihex", "-O", "binary", folder / "ours.hex", folder / "back.bin"}), 0);
        EXPECT_TRUE(readBytes(folder / "back.bin") == bytes) << size;
        SMem again;
        ASSERT_EQ(hex.read((folder / "ours.hex").c_str(), again), 1);
        EXPECT_TRUE(bytesOf(again) == bytes) << size;
    }
}
