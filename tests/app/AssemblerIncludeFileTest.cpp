// The GNU assembler's per-processor include file made from the MCU database: its sections for a
// processor with I/O registers only and for one with extended I/O.
#include <gtest/gtest.h>

#include <string>

#include "IdeTest.h"
#include "app/MainWnd.h"
#include "platform/UiThread.h"
#include "support/TempFolder.h"

namespace {

class AssemblerIncludeFileTest : public IdeTest {
protected:
    std::string make(const char* mcu)
    {
        std::string path = folder / (std::string("AVR_") + mcu + ".H");
        mainWnd.createHeaderFile(path.c_str(), mcu);
        return pathExists(path) ? readBytes(path) : std::string();
    }

    // Where line (with its CR LF) stands in text; npos when it does not.
    static size_t at(const std::string& text, const std::string& line)
    {
        size_t found = text.find("\r\n" + line + "\r\n");
        return found == std::string::npos ? found : found + 2;
    }

    TempFolder folder;
    MainWnd mainWnd;
};

const std::string separator = ";" + std::string(84, '-');

TEST_F(AssemblerIncludeFileTest, ClassicProcessorHasItsRegistersThreeTimesAndItsBitsAndEnds)
{
    std::string text = make("atmega8");
    ASSERT_FALSE(text.empty()) << "the name is found whatever its case";
    EXPECT_EQ(text.rfind("; Telbo Headerdatei für ATmega8\r\n" + separator + "\r\n.equ\t", 0), 0u) << text.substr(0, 200);
    size_t plain = at(text, ".equ\tPORTB,\t0x18");
    size_t io = at(text, ".equ\tioPORTB,\t0x18");
    size_t memory = at(text, ".equ\tmPORTB,\t0x38");
    size_t bit = at(text, ".equ\tPB5,\t5");
    ASSERT_NE(plain, std::string::npos);
    EXPECT_LT(plain, io);
    EXPECT_LT(io, memory);
    EXPECT_LT(memory, bit);
    EXPECT_NE(bit, std::string::npos);
    EXPECT_NE(text.find("\r\n\r\n" + separator + "\r\n.equ\tio"), std::string::npos)
        << "no register of the ATmega8 lies beyond 0x5F: the empty line is followed by the separator";
    EXPECT_NE(text.find(separator + "\r\n.equ\tXL,\t0x1A\r\n.equ\tXH,\t0x1B\r\n.equ\tYL,\t0x1C\r\n.equ\tYH,\t0x1D\r\n"
                                    ".equ\tZL,\t0x1E\r\n.equ\tZH,\t0x1F\r\n" + separator +
                        "\r\n.equ\tRAMSTART,\t0x0060\r\n.equ\tRAMEND,\t0x045F\r\n.equ\tEEPEND,\t0x01FF\r\n"
                        ".equ\tFLASHEND,\t0x1FFF\r\n"),
              std::string::npos);
    EXPECT_EQ(text.size() - text.rfind(".equ\tFLASHEND,\t0x1FFF\r\n"), std::string(".equ\tFLASHEND,\t0x1FFF\r\n").size());
}

TEST_F(AssemblerIncludeFileTest, ExtendedIoRegistersGetTheirMemoryAddressUnderTheirPlainName)
{
    std::string text = make("ATmega2560");
    size_t emptyLine = text.find("\r\n\r\n");
    ASSERT_NE(emptyLine, std::string::npos);
    size_t extended = at(text, ".equ\tUCSR1A,\t0xC8");
    EXPECT_GT(extended, emptyLine) << "after the I/O registers";
    EXPECT_LT(extended, text.find(separator, emptyLine));
    EXPECT_NE(at(text, ".equ\tmUCSR1A,\t0xC8"), std::string::npos);
    EXPECT_EQ(text.find("ioUCSR1A"), std::string::npos);
    EXPECT_EQ(at(text, ".equ\tPORTA,\t0x02") < emptyLine, true);
    EXPECT_NE(at(text, ".equ\tFLASHEND,\t0x3FFFF"), std::string::npos);
    EXPECT_NE(at(text, ".equ\tRAMEND,\t0x21FF"), std::string::npos);
}

TEST_F(AssemblerIncludeFileTest, AnUnknownProcessorWritesNoFile)
{
    EXPECT_EQ(make("ATmega9999"), "");
}

}  // namespace
