// Burn input files: Intel HEX by content and raw bytes by kind, splitting a real avr-gcc build with avr-objcopy, and the temporary files.
#include "TELBO_BRENNIX_PKG/InputFile.h"

#include <gtest/gtest.h>

#include <string>

#include "KIV_SYSTEM/SMem.h"
#include "WorkflowRig.h"
#include "rig/SimBoard.h"
#include "support/Bytes.h"

namespace {

using testsupport::bytesOf;

TEST(InputFileTest, IntelHexIsReadByItsContentAndRawBytesOnlyFromTheRawKinds)
{
    platform::initUiThread();
    TempFolder folder;
    const std::string hex = ":03000000010203F7\r\n:00000001FF\r\n";
    const std::string broken = ":0300000001020300\r\n:00000001FF\r\n";
    const std::string raw("\x0C\x94\x34\x00:", 5);
    const struct {
        const char* name;
        std::string content;
        int ok;
        std::string image;
        ImageFile::Kind kind;
    } cases[] = {
        {"a.hex", hex, 1, "\x01\x02\x03", ImageFile::IntelHex},
        {"a.HEX", hex, 1, "\x01\x02\x03", ImageFile::IntelHex},
        {"a.ihx", hex, 1, "\x01\x02\x03", ImageFile::IntelHex},
        {"a.txt", hex, 1, "\x01\x02\x03", ImageFile::IntelHex},
        {"a.bin", hex, 1, "\x01\x02\x03", ImageFile::IntelHex},
        {"ohne", hex, 1, "\x01\x02\x03", ImageFile::IntelHex},
        {"leer.hex", ":00000001FF\r\n", 1, "", ImageFile::IntelHex},
        {"r.bin", raw, 1, raw, ImageFile::Raw},
        {"r.eep", raw, 1, raw, ImageFile::Raw},
        {"r.tmp", raw, 1, raw, ImageFile::Raw},
        {"leer.bin", "", 1, "", ImageFile::Raw},
        {"b.hex", broken, 0, "", ImageFile::Refused},
        {"b.fhx", broken, 0, "", ImageFile::Refused},
        {"b.eep", broken, 0, "", ImageFile::Refused},
        {"b.bin", broken, 0, "", ImageFile::Refused},
        {"notiz.txt", "Flash: 0C 94 34 00\n", 0, "", ImageFile::Refused},
        {"r.ihx", raw, 0, "", ImageFile::Refused},
        {"r.hex", raw, 0, "", ImageFile::Refused},
        {"prog.out",
         "\x7F"
         "ELF\x01\x01\x01",
         0, "", ImageFile::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(folder / c.name, c.content);
        SMem image(0);
        SString error;
        ImageFile::Kind kind = ImageFile::Raw;
        EXPECT_EQ(InputFile::readFile((folder / c.name).c_str(), image, &error, &kind), c.ok);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(bytesOf(image), c.image);
        EXPECT_EQ(error.isEmpty(), c.ok == 1) << error.getBuffer();
        // The reason names the file it refuses.
        EXPECT_TRUE(c.ok || std::string(error.getBuffer()).find(folder / c.name) != std::string::npos);
    }
    SMem untouched(0);
    EXPECT_EQ(InputFile::readFile((folder / "fehlt.bin").c_str(), untouched), 0);
}

TEST(InputFileTest, AnElfBuildSplitsIntoOneHexFilePerMemory)
{
    platform::initUiThread();
    const std::string elf = rig::SimBoard::firmware("workflow_demo_atmega328p.elf");
    EXPECT_EQ(InputFile::getSize(elf.c_str(), "EEprom"), 16);
    EXPECT_EQ(InputFile::getSize(elf.c_str(), "Fuse"), 3);
    EXPECT_EQ(InputFile::getSize(elf.c_str(), "Lock"), 0);
    EXPECT_GT(InputFile::getSize(elf.c_str(), "Flash"), 100);
    EXPECT_NE(std::string(InputFile::getHexDump(elf.c_str(), "Fuse", 8).getBuffer()).find("E2 D1 FD"),
              std::string::npos);

    // A section the build lacks still gives a file: the end record alone, an image without data.
    SString error;
    SString lock = InputFile::extractElf(elf.c_str(), InputFile::Lock, &error);
    ASSERT_FALSE(lock.isEmpty()) << error.getBuffer();
    EXPECT_TRUE(lock.endsWith(".tmp"));
    EXPECT_EQ(readBytes(lock.getBuffer()), ":00000001FF\r\n");

    // A broken build or a missing file gives no file to burn.
    TempFolder folder;
    writeBytes(folder / "kaputt.elf", readBytes(elf).substr(0, 300));
    SString reason = "vorher: ";
    EXPECT_TRUE(InputFile::extractElf((folder / "kaputt.elf").c_str(), InputFile::Flash, &reason).isEmpty());
    EXPECT_EQ(std::string(reason.getBuffer()).rfind("vorher: avr-objcopy endete mit dem Fehlercode 1", 0), 0u)
        << reason.getBuffer();
    SString untouched;
    EXPECT_TRUE(InputFile::extractElf((folder / "fehlt.elf").c_str(), InputFile::Flash, &untouched).isEmpty());
    EXPECT_TRUE(untouched.isEmpty());

    // The tool chain's folder is asked first.
    mkdir((folder / "bin").c_str(), 0700);
    writeBytes(folder / "bin/avr-objcopy", "#!/bin/sh\nexit 3\n");
    chmod((folder / "bin/avr-objcopy").c_str(), 0755);
    SString chain;
    EXPECT_TRUE(InputFile::extractElf(elf.c_str(), InputFile::Flash, &chain, (folder / "bin").c_str()).isEmpty());
    EXPECT_NE(std::string(chain.getBuffer()).find("Fehlercode 3"), std::string::npos);

    // Every temporary file stays until it is deleted on purpose.
    InputFile::deleteTempFiles();
    EXPECT_FALSE(pathExists(lock.getBuffer()));
}

}  // namespace
