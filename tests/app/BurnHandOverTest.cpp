// The burn hand-over: which of the files beside the source are burnt, the directives' fuse values,
// and the burn's checks switched off again whatever the burn did.
#include <string>

#include "MainWndFixture.h"

namespace {

class BurnHandOverTest : public MainWndFixture {
protected:
    std::string setting(const char* key) { return str(mainWnd.settingsPage.getSetting(key)); }

    // The map of a source "quelle.<extension>" in the work folder; no processor and no board, so
    // the burn refuses at once after the hand-over.
    void sourceParams(SMapStringToString& params, const char* extension)
    {
        fillParams(params, work / (std::string("quelle.") + extension), "", "avr5");
        params.set("BOARDID", "");
    }
};

TEST_F(BurnHandOverTest, OnlyTheFilesThisBuildMadeAreBurnt)
{
    for (const char* file : {"quelle.elf", "quelle.hex", "quelle.eep", "extra.eep"})
        writeBytes(work / file, ":00000001FF\n");
    struct Case {
        const char* extension;
        const char* language;
        const char* dialect;
        const char* eepromDirective;
        const char* flash;
        const char* eeprom;
    } cases[] = {
        {"c", "c", "", "", "quelle.elf", "quelle.elf"},
        {"s", "s", "gnu", "", "quelle.elf", "quelle.elf"},
        // an ELF file from an earlier C build of the same title is not this build's
        {"asm", "s", "atmel", "", "quelle.hex", "quelle.eep"},
        {"hex", "hex", "", "", "quelle.hex", "quelle.eep"},
        {"elf", "", "", "", "quelle.elf", "quelle.elf"},
        {"c", "c", "", "extra.eep", "quelle.elf", "extra.eep"},
    };
    for (const Case& c : cases) {
        SMapStringToString params, tools;
        sourceParams(params, c.extension);
        tools.set("sprache", c.language);
        tools.set("dialekt", c.dialect);
        params.set("FILEEEPROM", c.eepromDirective);
        EXPECT_EQ(mainWnd.buildBurn(params, tools), 0) << "no processor, no board";
        EXPECT_EQ(setting("dateiFlash"), work / c.flash) << c.extension << " " << c.dialect;
        EXPECT_EQ(setting("dateiEEprom"), work / c.eeprom) << c.extension << " " << c.dialect;
    }
}

TEST_F(BurnHandOverTest, FuseValuesAreWrittenAndEveryCheckEndsOffWhateverTheBurnDid)
{
    setSetting("dateiFlash", "/alt/flash.hex");
    setSetting("chkFuseHigh", "TRUE");
    setSetting("fuseHigh", "D9");
    SMapStringToString params, tools;
    sourceParams(params, "c");
    tools.set("sprache", "c");
    params.set("FUSEL", "0b11100100");
    params.set("LOCK", "0b00001100");
    EXPECT_EQ(mainWnd.buildBurn(params, tools), 0);
    EXPECT_EQ(setting("dateiFlash"), "/alt/flash.hex") << "no flash file leaves the old name";
    EXPECT_EQ(setting("fuseLow"), "E4");
    EXPECT_EQ(setting("lock"), "0C");
    EXPECT_EQ(setting("fuseHigh"), "D9");
    for (const char* check : {"chkFlash", "chkEEprom", "chkFuse", "chkFuseLow", "chkFuseHigh", "chkFuseExt", "chkLock"})
        EXPECT_EQ(setting(check), "") << check;
}

}  // namespace
