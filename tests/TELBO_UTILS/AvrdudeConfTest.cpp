// The reader of avrdude.conf: inheritance of parts and memories, programmer ids, descriptions and interfaces, broken files.
#include <gtest/gtest.h>

#include <string>

#include "TELBO_UTILS/AvrdudeConf.h"

namespace {

TEST(AvrdudeConfTest, PartsInheritAndChildrenExtendOrDropMemories)
{
    AvrdudeConf conf;
    ASSERT_EQ(conf.parse(R"(# comment
default_programmer = "x";
programmer
    id = "avrisp2", "avrispmkII";  # two names
    desc = "mkII";
;
programmer parent "avrisp2"
    id = "stk600";
;
part
    desc = "ATmega328"; id = "m328";
    signature = 0x1e 0x95 0x14;
    memory "flash" size = 0x8000; page_size = 128; ;
    memory "efuse" size = 1; ;
    memory "wdtcfg" alias "fuse0"; ;
;
part parent "m328"
    desc = "ATmega328P"; id = "m328p";
    signature = 0x1e 0x95 0x0f;
    memory "flash" page_size = 64; ;
    memory "efuse" = NULL;
;
)"),
              1)
        << conf.getError().getBuffer();
    EXPECT_EQ(conf.getProgrammerIds(), (std::vector<std::string>{"avrisp2", "avrispmkII", "stk600"}));
    EXPECT_EQ(conf.isProgrammerId("avrispmkII"), 1);
    EXPECT_EQ(conf.isProgrammerId("AVRISP2"), 0);
    // A child without a description of its own shows its parent's.
    std::vector<std::string> described;
    for (const AvrdudeConf::Programmer& programmer : conf.getProgrammers())
        described.push_back(programmer.id + "=" + programmer.desc);
    EXPECT_EQ(described, (std::vector<std::string>{"avrisp2=mkII", "avrispmkII=mkII", "stk600=mkII"}));
    ASSERT_EQ(conf.getParts().size(), 2u);
    const AvrdudeConf::Part& child = conf.getParts()[1];
    EXPECT_EQ(child.value("desc"), "ATmega328P");
    EXPECT_EQ(child.values.at("signature"), (std::vector<std::string>{"0x1e", "0x95", "0x0f"}));
    EXPECT_EQ(child.memoryNumber("flash", "size"), 0x8000);
    EXPECT_EQ(child.memoryNumber("flash", "page_size"), 64);
    EXPECT_EQ(child.memory("efuse"), nullptr);
    EXPECT_EQ(conf.getParts()[0].memoryNumber("flash", "page_size"), 128);
    EXPECT_NE(conf.getParts()[0].memory("efuse"), nullptr);
}

// A bootloader is a programmer whose only interface is self-programming; children inherit it.
TEST(AvrdudeConfTest, ProgrammersWhoseOnlyInterfaceIsSelfProgrammingAreBootloaders)
{
    AvrdudeConf conf;
    ASSERT_EQ(conf.parse(R"(
programmer id = "boot"; prog_modes = PM_SPM; ;
programmer parent "boot" id = "child"; ;
programmer parent "boot" id = "both"; prog_modes = PM_SPM|PM_ISP; ;
programmer id = "isp"; prog_modes = PM_TPI | PM_ISP; ;
programmer id = "plain"; ;
)"),
              1)
        << conf.getError().getBuffer();
    std::vector<std::string> found;
    for (const AvrdudeConf::Programmer& programmer : conf.getProgrammers()) {
        std::string modes;
        for (const std::string& mode : programmer.progModes)
            modes += " " + mode;
        found.push_back(programmer.id + ":" + modes + (programmer.isBootloader() ? " boot" : ""));
    }
    EXPECT_EQ(found, (std::vector<std::string>{"boot: PM_SPM boot", "child: PM_SPM boot", "both: PM_SPM PM_ISP",
                                               "isp: PM_TPI PM_ISP", "plain:"}));
}

TEST(AvrdudeConfTest, BrokenFilesNameTheirLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        // The ";" ends the value, so the block has no end.
        {"part\n  id = \"a\"\n;\n", "Zeile 4: Schlüsselwort erwartet"},
        {"part parent \"nobody\"\n  id = \"b\";\n;\n", "Zeile 1: unbekannter Elternteil"},
        {"programmer parent \"nobody\"\n  id = \"b\";\n;\n", "Zeile 1: unbekannter Elternteil"},
        {"programmer\n  id = \"offen;\n", "Zeile 2: Zeichenkette ohne Ende"},
        {"part\n  memory flash ;\n;\n", "Zeile 2: Speichername erwartet"},
    };
    for (const auto& c : cases) {
        AvrdudeConf conf;
        EXPECT_EQ(conf.parse(c.text), 0) << c.text;
        EXPECT_NE(std::string(conf.getError().getBuffer()).find(c.error), std::string::npos) << conf.getError().getBuffer();
    }
    AvrdudeConf missing;
    EXPECT_EQ(missing.load("/kein/avrdude.conf"), 0);
    EXPECT_NE(std::string(missing.getError().getBuffer()).find("/kein/avrdude.conf"), std::string::npos);
}

}  // namespace
