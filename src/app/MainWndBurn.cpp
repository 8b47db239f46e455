// The main window's build-and-burn road, the burn hand-over to the workflow and the test page's
// board connection from the stored programmer settings.
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "app/MainWnd.h"
#include "gui/SApplicationBasic.h"
#include "gui/SSound.h"

namespace {

struct FuseSetting {
    const char* mapKey;
    const char* checkKey;
    const char* valueKey;
};

const FuseSetting fuseSettings[] = {
    {"FUSEL", "chkFuseLow", "fuseLow"},
    {"FUSEH", "chkFuseHigh", "fuseHigh"},
    {"FUSEE", "chkFuseExt", "fuseExt"},
    {"LOCK", "chkLock", "lock"},
};

const char* const burnChecks[] = {"chkFlash", "chkEEprom", "chkFuse", "chkFuseLow", "chkFuseHigh", "chkFuseExt", "chkLock"};

// A "0b" value of the parameter map as its number.
int binaryValue(const SString& text)
{
    int value = 0;
    for (int i = 2; i < text.getLength() && (text[i] == '0' || text[i] == '1'); ++i)
        value = value * 2 + (text[i] - '0');
    return value;
}

}  // namespace

void MainWnd::onBuildBurn()
{
    if (isBusy()) {
        writeRefusal();
        return;
    }
    leaveWelcomePage();
    // The F5 key's wish to see the test page belongs to this request alone.
    int switchToTest = outputWindow.switchToTest;
    outputWindow.switchToTest = 0;
    if (!editor.save(0, 0))
        return;
    onChangeFile();
    if (!SFileFind::exists(editor.getFilePath()))
        return;
    building = 1;
    outputWindow.shown = 1;
    layoutPanes();
    setToolbarMode("busy");
    outputWindow.clearOutput();
    if (!testPage.isCreated())
        testPage.createWindow(this);
    testPage.hide();

    SMapStringToString tools, params;
    int ok = detectTools(tools);
    if (ok)
        ok = readSourceParameters(params);
    if (ok)
        ok = compileSource(params, tools);
    if (ok)
        ok = linkAndConvert(params, tools);
    if (ok)
        ok = buildBurn(params, tools);

    // The whole report comes before the colour, and before a page change hides the pane.
    showWorkerOutput();
    building = 0;
    setToolbarMode(modeText(getMode()));
    outputWindow.hideCancelButton();
    debug.print("##### Ende");
    if (settingsPage.beepAfterBuild)
        SSound::play(ok ? "build_ok.wav" : "build_fehler.wav", 0);
    outputWindow.view.write(ok ? "<style type='text/css'>body {background-color:#a0ffa0;}</style>"
                               : "<style type='text/css'>body {background-color:#ffa0a0;}</style>");
    if (ok && switchToTest)
        toolbar.checkButton(testButtonId, 1);
    testPage.receiveBuffer.disconnect();
}

int MainWnd::setBurnPriorities(SMapStringToString& params)
{
    settingsPage.setSetting("priorityMcu", params.get("MCU"));
    settingsPage.setSetting("priorityPort", params.get("PORT"));
    settingsPage.setSetting("priorityBoard", params.get("BOARDID"));
    return 1;
}

int MainWnd::buildBurn(SMapStringToString& params, SMapStringToString& tools)
{
    testPage.receiveBuffer.disconnect();
    SString folder = params.get("FILEPFAD");
    SString base = folder + "/" + params.get("FILETITEL") + ".";
    // Only what this build made is burnt: C and the GNU assembler leave an ELF file, avra and
    // the files burnt as they are a HEX file; an older file of the other kind stays unused.
    SString language = tools.get("sprache");
    bool elf = language == "c" || (language == "s" && tools.get("dialekt") == "gnu") || params.get("FILEEXT") == "elf";
    SString flash, eeprom;
    if (elf) {
        flash = eeprom = base + "elf";
    } else {
        flash = base + "hex";
        eeprom = base + "eep";
    }
    if (!params.get("FILEEEPROM").isEmpty())
        eeprom = folder + "/" + params.get("FILEEEPROM");
    debug.print("MainWnd::buildBurn(..) fileFlash=" + flash);
    debug.print("MainWnd::buildBurn(..) fileEEprom=" + eeprom);

    if (SFileFind::exists(flash)) {
        settingsPage.setSetting("dateiFlash", flash);
        settingsPage.setSetting("chkFlash", "TRUE");
    } else {
        settingsPage.setSetting("chkFlash", "");
    }
    if (SFileFind::exists(eeprom)) {
        settingsPage.setSetting("dateiEEprom", eeprom);
        settingsPage.setSetting("chkEEprom", "TRUE");
    } else {
        settingsPage.setSetting("chkEEprom", "");
    }
    for (const FuseSetting& fuse : fuseSettings) {
        SString value = params.get(fuse.mapKey);
        if (value.isEmpty())
            continue;
        SString hex;
        hex.format("%02X", binaryValue(value));
        settingsPage.setSetting("chkFuse", "TRUE");
        settingsPage.setSetting(fuse.checkKey, "TRUE");
        settingsPage.setSetting(fuse.valueKey, hex);
    }
    setBurnPriorities(params);
    int ok = worker.brenne();
    for (const char* check : burnChecks)
        settingsPage.setSetting(check, "");
    return ok;
}

void MainWnd::applyProgrammerSettings()
{
    applicationBasic.openUserConfigFile();
    SFileIni& config = applicationBasic.userConfig;
    SString port = config.getValue("setup", "avrdude-port", "");
    SString mcu = config.getValue("setup", "avrdude-mcu", "");
    SString programmer = config.getValue("setup", "avrdude-programmer", "");
    SString dudeFolder = config.getValue("setup", "winavrPath", "");
    if (!dudeFolder.isEmpty())
        dudeFolder += "/bin";
    SAvrBoard& board = testPage.receiveBuffer;
    board.disconnect();
    // Refused settings leave the old ones in the board: it must not connect with those.
    if (board.initProg(port, mcu, programmer, dudeFolder))
        board.connectProg();
}
