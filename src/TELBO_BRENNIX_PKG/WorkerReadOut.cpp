// The Worker's read-out: the road by programmer type with its status record, and the read through avrdude into a temporary file.
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFile.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_SYSTEM/SMem.h"
#include "KIV_UTIL/STime.h"
#include "TELBO_BRENNIX_PKG/Worker.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "device/DudeCommand.h"
#include "device/SAvrBoard.h"

namespace {

// The size of a memory of the processor in the database (-1 when it does not know it); 0 for a
// memory other than flash and EEPROM.
int memorySize(const SString& mcu, const SString& memory)
{
    return memory == "flash" ? avrMcuXml.getFlashSize(mcu) : memory == "eeprom" ? avrMcuXml.getEepromSize(mcu) : 0;
}

}  // namespace

int Worker::auslesen(SMem* target, const SString& memory)
{
    if (refuseWhileBusy())
        return 0;
    JobScope job(busy);
    outputManager.clear();
    outputManager.setStatus(2);
    outputManager.outText("");
    outputManager.outText("³³readOutB³³<b>auslesen ...</b>");
    outputManager.outText(SString("³³use³³benutze: ") + getDisplayString(1));
    const SString id = config.getPriority("board");
    debug.print("Worker::auslesen(..) BOARD: " + id);
    const PossibleBoard& board = options.boards.findById(id);
    debug.print("Worker::auslesen(..) pboard.progType: " + board.progType);
    const SString& type = board.progType;
    int result = 0;
    if (type == "kelvoUsb2") {
        result = auslesenKelvoUsb2(*target, memory);
    } else if (type == "kelvoUsbPro") {
        result = auslesenKelvoUsbPro(target, memory);
    } else if (type == "kelvoUsbMini") {
        result = auslesenKelvoUsbMini(target, memory);
    } else if (type == "kelvoControl") {
        outputManager.outText(
            "³³errorReadOutKelvoCtrl³³Fehler: ein Auslesen des kelvoControl ist nicht möglich.");
    } else {
        result = auslesenDude(board, target, memory);
    }

    const SString mcu = config.getPriority("mcu");
    const int size = memorySize(mcu, memory);
    sendStatus(memory + (result ? "|ok|" : "|error|") + SString::fromInt(size) + "|" + SString::fromInt(size));
    return endJob(result);
}

int Worker::auslesenDude(const PossibleBoard& board, SMem* target, const SString& memory)
{
    const SString mcu = config.getPriority("mcu");
    const SString port = getPort(board.id);
    const SString& programmer = board.progSubType;
    if (programmer == "sp12" || port.find("lpt", 0, 1) >= 0) {
        outputManager.outText(SAvrBoard::sp12Unsupported());
        return 0;
    }
    const SString program = findAvrdude();
    DudeCommand command;
    if (program.isEmpty() || !command.setHead(mcu, programmer, port)) {
        showRefusal(command);
        return 0;
    }
    if (programmer == "jtag2isp")
        for (const char* option : {"-B", "10"})
            command.add(option);
    const SString file = SFileSystem::getTempFileName("kiv", 0);
    if (file.isEmpty() || !command.addFile(memory, 'r', file, "r")) {
        showRefusal(command);
        return 0;
    }
    // -A: the whole memory, its trailing 0xFF bytes included.
    for (const char* option : {"-A", "-q", "-q"})
        command.add(option);
    debug.print("Worker::auslesenDude(..) Starte: " + program + " " + command.getCommandLine());
    const int64_t start = STime::getMilliseconds();
    // The whole memory travels; the limit takes the rate of a port without one, as the burn does.
    int result = runDude(command, program, 1, nullptr, DudeCommand::timeLimitMs(memorySize(mcu, memory), 0));
    const double seconds = double(STime::getMilliseconds() - start) / 1000.0;
    SMem bytes(0);
    SString reason;
    if (result && !SFile::readFile(file, bytes, &reason)) {
        outputManager.outText(reason.encodedHtml());
        result = 0;
    }
    if (result) {
        *target = bytes;
        outputManager.outText(SString().format("³³successReadBin³³ ... erfolgreich (%0.02f s)", seconds));
    }
    SFileSystem::deleteFile(file, 1);
    return result;
}
