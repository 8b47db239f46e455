// The Worker's burn dispatcher: checks the inputs, splits ELF files, asks before fuses change, and picks the road by the programmer type.
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "TELBO_BRENNIX_PKG/InputFile.h"
#include "TELBO_BRENNIX_PKG/Worker.h"
#include "gui/SApplication.h"
#include "gui/SWindow.h"
#include "platform/MessageBox.h"

namespace {

// The fuse bytes in the order of the fuse string: check key, value key, name.
const char* const fuseBytes[][3] = {
    {"chkFuseLow", "fuseLow", "lfuse"},
    {"chkFuseHigh", "fuseHigh", "hfuse"},
    {"chkFuseExt", "fuseExt", "efuse"},
    {"chkLock", "lock", "lock"},
};

}  // namespace

int Worker::brenne()
{
    if (refuseWhileBusy())
        return 0;
    JobScope job(busy);
    // The reason of this burn's split alone.
    errorText = "";
    int ok = 1;
    outputManager.clear();
    outputManager.setStatus(2);

    SString invalid = config.check();
    if (!invalid.isEmpty()) {
        ok = 0;
        outputManager.outText("³³errorInputData³³FEHLER bei den eingegebenen Daten:");
        outputManager.outRaw(invalid);
    }

    // Flash and EEPROM: ELF files become Intel HEX files of the one memory.
    SString files[2];
    const struct {
        const char* check;
        const char* value;
        int memory;
    } inputs[] = {{"chkFlash", "dateiFlash", InputFile::Flash}, {"chkEEprom", "dateiEEprom", InputFile::Eeprom}};
    for (const auto& input : inputs) {
        if (!ok || config.get(input.check) != "TRUE")
            continue;
        if (input.memory == InputFile::Flash)
            outputManager.outText("³³prepare³³<b>vorbereiten ...</b>");
        SString& file = files[input.memory];
        file = config.get(input.value);
        if (SFileSystem::getExtension(file) == "elf") {
            file = InputFile::extractElf(file, input.memory, &errorText, toolFolder());
            if (file.isEmpty()) {
                ok = 0;
                outputManager.outText(SString("³³error³³Fehler: ") + errorText.encodedHtml());
                continue;
            }
        }
        // A file that is gone now fails the burn rather than leaving the EEPROM out unnoticed.
        if (input.memory == InputFile::Eeprom && !SFileFind::exists(file)) {
            ok = 0;
            outputManager.outText(SString("³³errorNoEepromFound³³EEPROM-Datei nicht gefunden: '") + file.encodedHtml() +
                                  "'");
        }
    }

    SString fuses;
    if (ok && config.get("chkFuse") == "TRUE") {
        for (const auto& fuse : fuseBytes) {
            if (config.get(fuse[0]) != "TRUE")
                continue;
            SString value = config.get(fuse[1]);
            value.toUpper();
            if (!fuses.isEmpty())
                fuses += ";";
            fuses += SString(fuse[2]) + "=0x" + value;
        }
    }
    debug.print(SString("Worker::brenne(..) FUSES: ") + fuses);

    if (!fuses.isEmpty() && config.get("chkFuseDontAsk") != "TRUE") {
        // Each piece is localised by itself.
        SString first = "³³warningFuses³³Das Ändern der Fuse-Bytes kann dazu führen, dass der Mikrocontroller danach "
                        "nicht mehr ";
        SString second = "³³warningFuses2³³programmierbar bzw. erreichbar ist.\r\n\r\nSoll der Vorgang fortgesetzt "
                         "werden?";
        SString question = first + second;
        SString caption = "³³warning³³Warnung";
        const UINT type = MB_YESNO | MB_ICONWARNING;
        int answer = application.mainWindow ? application.mainWindow->messageBox(question, caption, int(type))
                                            : MessageBox(nullptr, question, caption, type);
        if (answer != IDYES)
            ok = 0;
    }

    if (ok && (!files[0].isEmpty() || !files[1].isEmpty() || !fuses.isEmpty())) {
        outputManager.outText("");
        outputManager.outText("³³burn³³<b>brennen ...</b>");
        outputManager.outText(SString("³³use³³benutze: ") + getDisplayString(1));
        SString boardId = config.getPriority("board");
        debug.print(SString("Worker::brenne(..) BOARD: ") + boardId);
        const PossibleBoard& board = options.boards.findById(boardId);
        debug.print(SString("Worker::brenne(..) pboard.progType: ") + board.progType);
        const SString& type = board.progType;
        if (type == "kelvoUsb2")
            ok = brenneTelbo(files[0], files[1], fuses);
        else if (type == "kelvoUsbPro")
            ok = brenneKelvoUsbPro(files[0], files[1], fuses);
        else if (type == "kelvoUsbMini")
            ok = brenneKelvoUsbMini(files[0], files[1], fuses);
        else if (type == "kelvoControl")
            ok = brenneKelvoControl(files[0], files[1], fuses);
        else
            ok = brenneDude(board, files[0], files[1], fuses);
    } else {
        ok = 0;
    }

    return endJob(ok);
}

int Worker::endJob(int ok)
{
    if (ok)
        outputManager.outText("\n<font style=\"font-size:16pt;font-family:Arial;font-weight:900;\">OK</font>");
    outputManager.setStatus(ok ? 1 : 0);
    return ok;
}
