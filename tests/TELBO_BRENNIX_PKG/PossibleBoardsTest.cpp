// The board catalogue: every programmer of the real avrdude.conf, board sections that replace in place, lookups by id and by input text, and the delivered processor.ini.
#include "TELBO_BRENNIX_PKG/PossibleOptions.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <string>
#include <vector>

#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "WorkflowRig.h"
#include "gui/SResources.h"

namespace {

const char* const fixtureIni = R"(; Katalog für den Test
[Board_pro]
id=stk500v2
progType=kelvoUsbPro
text=Ein Pro
inputFilter=/^\s*pro\s*$/i

[Board_ohneId]
text=ohne Id

[Board_a]
id=boardA
progType=dude
progSubType=avrisp
text=Board A
inputFilter=/^\s*board/i

[Board_b]
id=boardB
progType=dude
progSubType=arduino
text=Board B
inputFilter=/^\s*board\s*b/i

[ATmega8]
filename=ATmega8.xml
)";

std::vector<std::string> ids(PossibleBoards& boards)
{
    std::vector<std::string> list;
    for (int i = 0; i < boards.getCount(); ++i)
        list.emplace_back(boards.getKeyAt(i).getBuffer());
    return list;
}

TEST(PossibleBoardsTest, EveryProgrammerOfAvrdudeConfWithItsDescription)
{
    useWorkflowResources("");
    PossibleOptions options;
    EXPECT_EQ(options.init(), 0);  // no processor.ini
    PossibleBoards& boards = options.boards;
    // avrdude 7.1 lists 126, among them children of a parent block and ids with hyphens.
    ASSERT_EQ(boards.getCount(), 126);
    const struct {
        const char* id;
        const char* text;
    } cases[] = {
        {"arduino", "arduino - Arduino for bootloader using STK500 v1 protocol"},
        {"arduino-ft232r", "arduino-ft232r - Arduino: FT232R connected to ISP"},
        {"4232h", "4232h - FT4232H based generic programmer"},
        {"avrisp2", "avrisp2 - Atmel AVR ISP mkII"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const PossibleBoard& record = boards.findById(c.id);
        EXPECT_EQ(std::string(record.id.getBuffer()), c.id);
        EXPECT_EQ(std::string(record.progType.getBuffer()), "dude");
        EXPECT_EQ(std::string(record.progSubType.getBuffer()), c.id);
        EXPECT_EQ(std::string(record.text.getBuffer()), c.text);
        EXPECT_EQ(std::string(record.inputFilter.getBuffer()), std::string("/^\\s*") + c.id + "\\s*$/i");
    }
    EXPECT_EQ(ids(boards).front(), "linuxspi");  // file order, not sorted
    // avrdude.conf's bootloaders (self-programming their only interface), children of one too.
    std::string bootloaders;
    for (int i = 0; i < boards.getCount(); ++i)
        if (boards.getValueAt(i).bootloader)
            bootloaders += std::string(boards.getKeyAt(i).getBuffer()) + " ";
    EXPECT_EQ(bootloaders, "wiring arduino urclock xbee arduino_gemma adafruit_gemma micronucleus teensy butterfly "
                           "avr109 avr911 mkbutterfly butterfly_mk flip1 flip2 ");
    SMapStringToString programmers;
    EXPECT_EQ(options.getProgrammers(programmers), 1);
    EXPECT_EQ(programmers.getCount(), 126);

    // Ids are compared whole and with their case; a filter must match from the first character.
    EXPECT_TRUE(boards.findById("STK500V2").id.isEmpty());
    EXPECT_EQ(std::string(boards.findByInput("  STK500V2 ").id.getBuffer()), "stk500v2");
    EXPECT_TRUE(boards.findByInput("stk500v2x").id.isEmpty());
    EXPECT_TRUE(boards.findByInput("x stk500v2").id.isEmpty());
}

TEST(PossibleBoardsTest, BoardSectionsReplaceInPlaceAndLaterBoardsWinTheInputLookup)
{
    useWorkflowResources(fixtureIni);
    PossibleOptions options;
    ASSERT_EQ(options.init(), 1);
    PossibleBoards& boards = options.boards;
    ASSERT_EQ(boards.getCount(), 126 + 3);
    // The avrdude programmer stk500v2 became a Pro board at its old place.
    int place = boards.indexOf("stk500v2");
    ASSERT_GE(place, 0);
    EXPECT_LT(place, 126);
    const PossibleBoard& pro = boards.getValueAt(place);
    EXPECT_EQ(std::string(pro.progType.getBuffer()), "kelvoUsbPro");
    EXPECT_TRUE(pro.progSubType.isEmpty());
    EXPECT_EQ(std::string(pro.text.getBuffer()), "Ein Pro");
    // A section without an id gives the record of the empty id; the rest follow in file order.
    std::vector<std::string> all = ids(boards);
    EXPECT_EQ(std::vector<std::string>(all.end() - 3, all.end()), (std::vector<std::string>{"", "boardA", "boardB"}));
    EXPECT_EQ(std::string(boards.findById("").text.getBuffer()), "ohne Id");
    // A board that drives one of avrdude's bootloader programmers is one too.
    EXPECT_EQ(boards.findById("boardB").bootloader, 1);
    EXPECT_EQ(boards.findById("boardA").bootloader + boards.findById("stk500v2").bootloader, 0);

    // Searched from the last record back: both filters take "board b", the later one wins.
    EXPECT_EQ(std::string(boards.findByInput("board b").id.getBuffer()), "boardB");
    EXPECT_EQ(std::string(boards.findByInput("board c").id.getBuffer()), "boardA");
    EXPECT_EQ(std::string(boards.findByInput(" PRO").id.getBuffer()), "stk500v2");
    EXPECT_TRUE(boards.findByInput("ein board").id.isEmpty());

    SMapStringToString programmers;
    programmers.setAt("vorher", "bleibt");
    options.getProgrammers(programmers);
    EXPECT_EQ(programmers.getCount(), 1 + 125 + 2);
    EXPECT_EQ(std::string(programmers.get("boardA").getBuffer()), "Board A");
    EXPECT_TRUE(programmers.get("stk500v2").isEmpty());

    // A second init starts from nothing.
    useWorkflowResources("");
    options.init();
    EXPECT_EQ(boards.getCount(), 126);
    EXPECT_EQ(std::string(boards.findById("stk500v2").progType.getBuffer()), "dude");
}

// The architecture avr-gcc builds a processor for, from its device specs ("core avr5").
std::string gccCore(const std::string& mcu)
{
    std::string lower;
    for (char c : mcu)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    DIR* folder = opendir("/usr/lib/gcc/avr");
    if (!folder)
        return "";
    std::string core;
    while (dirent* entry = readdir(folder)) {
        std::string specs =
            readBytes(std::string("/usr/lib/gcc/avr/") + entry->d_name + "/device-specs/specs-" + lower);
        size_t at = specs.find("(core ");
        if (at != std::string::npos)
            core = specs.substr(at + 6, specs.find_first_of(",)", at) - at - 6);
    }
    closedir(folder);
    return core;
}

TEST(PossibleBoardsTest, TheDeliveredFileNamesTheBoardsAndEveryProcessorOfTheDatabase)
{
    useWorkflowResources(readBytes(deliveredProcessorIni()));
    PossibleOptions options;
    ASSERT_EQ(options.init(), 1);
    const struct {
        const char* id;
        const char* progType;
        const char* directive;
    } boards[] = {
        {"kelvoUsb", "kelvoUsb2", "KVU"},
        {"kelvoUsb2", "kelvoUsb2", "kelvo usb 2"},
        {"kelvoUsbPro", "kelvoUsbPro", "KVU Pro"},
        {"kelvoUsbMini", "kelvoUsbMini", "kvu mini"},
        {"kelvoControl", "kelvoControl", "kelvoControl"},
        {"telboBoard1", "dude", "Telbo Board Classic"},
        {"telboBoard2", "dude", "telbo board 2"},
    };
    for (const auto& board : boards) {
        SCOPED_TRACE(board.id);
        const PossibleBoard& record = options.boards.findById(board.id);
        EXPECT_EQ(std::string(record.progType.getBuffer()), board.progType);
        EXPECT_FALSE(record.text.isEmpty());
        EXPECT_EQ(std::string(options.boards.findByInput(board.directive).id.getBuffer()), board.id);
    }

    SFileIni ini;
    ASSERT_EQ(ini.open(globalResources.getFile("processor.ini"), 0, 1), 1);
    SMapStringToString mcus;
    ASSERT_EQ(options.getMcus(mcus), 1);
    std::string missing;
    for (int i = 0; i < mcus.getCount(); ++i) {
        std::string mcu = mcus.getKeyAt(i).getBuffer();
        std::string expected = "filename=" + mcu + ".xml simulation=" + gccCore(mcu);
        std::string found = std::string("filename=") + ini.getValue(mcu.c_str(), "filename", "").getBuffer() +
                            " simulation=" + ini.getValue(mcu.c_str(), "simulation", "").getBuffer();
        if (found != expected)
            missing += "[" + mcu + "]\r\n" + expected.replace(expected.find(' '), 1, "\r\n") + "\r\n\r\n";
    }
    EXPECT_EQ(missing, "");
}

}  // namespace
