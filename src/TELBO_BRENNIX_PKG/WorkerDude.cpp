// The Worker's avrdude road: burning flash, EEPROM, fuse and lock bytes one run per memory, and the searches through avrdude.
#include "KIV_CONSOLE/SConsolenAgent.h"
#include "KIV_EVENT/SEvent.h"
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_SYSTEM/SMem.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SRegExp.h"
#include "KIV_UTIL/STime.h"
#include "TELBO_BRENNIX_PKG/InputFile.h"
#include "TELBO_BRENNIX_PKG/Worker.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "device/DudeCommand.h"
#include "device/SAvrBoard.h"

namespace {

// avrdude's output, line by line as it comes: to the output pane, to a collection, or both.
class DudeLines : public SConsolenAgent {
public:
    DudeLines(OutputManager* shown, SString* collected) : shown(shown), collected(collected) {}
    void onOutput() override
    {
        SString line;
        while (getLine(line)) {
            if (collected) {
                collected->append(line);
                collected->append("\n");
            }
            if (shown)
                shown->outText(line.encodedHtml());
        }
    }

private:
    OutputManager* shown;
    SString* collected;
};

// A search's avrdude run at one port: a programmer that is there answers within a second or
// two, while one that is not keeps avrdude retrying for minutes.
constexpr int probeMs = 10000;

double secondsSince(int64_t start)
{
    return double(STime::getMilliseconds() - start) / 1000.0;
}

// avrdude's format letter of an image as it was read: what we checked is what avrdude reads.
const char* formatOf(ImageFile::Kind kind)
{
    return kind == ImageFile::Raw ? "r" : "i";
}

}  // namespace

SString Worker::findAvrdude()
{
    SString program = SFileSystem::findTool("avrdude", toolFolder());
    if (program.isEmpty())
        outputManager.outText(
            "³³errorNoAvrdude³³Fehler: avrdude wurde weder im Werkzeug-Ordner noch im Suchpfad gefunden.");
    return program;
}

void Worker::showRefusal(DudeCommand& command)
{
    SString reasons = command.errorText;
    while (!reasons.isEmpty()) {
        SString line = reasons.cutToken("\r\n");
        if (!line.isEmpty())
            outputManager.outText(line.encodedHtml());
    }
    command.errorText = "";
}

int Worker::runDude(DudeCommand& command, const SString& program, int shown, SString* collected, int limitMs)
{
    DudeLines runner(shown ? &outputManager : nullptr, collected);
    dudeRun = &runner;
    int ok = command.run(runner, program, "", dudeTimeoutMs > 0 ? dudeTimeoutMs : limitMs);
    dudeRun = nullptr;
    // Lines that came with the end.
    runner.onOutput();
    showRefusal(command);
    return ok;
}

void Worker::sendStatus(const SString& record)
{
    SEvent event;
    event.eventClass = statusClass;
    event.code = 2;
    event.text = record;
    sendEvent(&event);
}

int Worker::brenneDude(const PossibleBoard& board, const SString& flashFile, const SString& eepromFile,
                       const SString& fuses)
{
    SString mcu = config.getPriority("mcu");
    int ok = 1;
    SMem flash(0), eeprom(0);
    ImageFile::Kind flashKind = ImageFile::Refused, eepromKind = ImageFile::Refused;
    // Every file is read and checked before avrdude starts: avrdude would erase the chip first.
    const struct {
        const SString& file;
        SMem& image;
        ImageFile::Kind& kind;
        int memory;
        const char* shown;
        int capacity;
        const char* tooLarge;
    } inputs[] = {
        {flashFile, flash, flashKind, InputFile::Flash, "Flash : '", avrMcuXml.getFlashSize(mcu),
         "³³errorFlashTooLarge³³Fehler: Das Flash-Abbild ist mit %d Bytes größer als der Flash des %s (%d Bytes)."},
        {eepromFile, eeprom, eepromKind, InputFile::Eeprom, "EEPROM: '", avrMcuXml.getEepromSize(mcu),
         "³³errorEepromTooLarge³³Fehler: Das EEPROM-Abbild ist mit %d Bytes größer als das EEPROM des %s (%d Bytes)."},
    };
    for (const auto& input : inputs) {
        if (input.file.isEmpty())
            continue;
        if (!readBurnFile(input.file, input.image, input.memory, &input.kind)) {
            ok = 0;
            continue;
        }
        outputManager.outText(SString(input.shown) + input.file.encodedHtml() + "' " +
                              SString::fromInt(input.image.getSize()) + " Bytes");
        if (input.capacity >= 0 && input.image.getSize() > input.capacity) {
            ok = 0;
            SString line;
            line.format(input.tooLarge, input.image.getSize(), mcu.encodedHtml().getBuffer(), input.capacity);
            outputManager.outText(line);
        }
    }

    SString port = getPort(board.id);
    const SString& programmer = board.progSubType;
    if (ok && (programmer == "sp12" || port.find("lpt", 0, 1) >= 0)) {
        outputManager.outText(SAvrBoard::sp12Unsupported());
        ok = 0;
    }
    SString program;
    DudeCommand head;
    if (ok) {
        program = findAvrdude();
        if (program.isEmpty() || !head.setHead(mcu, programmer, port)) {
            showRefusal(head);
            ok = 0;
        }
        if (programmer == "jtag2isp")
            for (const char* option : {"-B", "10"})
                head.add(option);
    }
    if (!ok)
        return 0;

    int64_t start = STime::getMilliseconds();
    // One run per memory, each a session of its own; the first that fails ends the burn.
    auto burn = [&](DudeCommand& command, const SString& success, const SString& record, const SString& sizes,
                    int bytes) {
        for (const char* option : {"-q", "-q"})
            command.add(option);
        debug.print(SString("³³start³³Worker::brenneDude(..) Starte: ") + program + " " + command.getCommandLine());
        int64_t runStart = STime::getMilliseconds();
        // avrdude picks the line's rate itself: the limit takes the rate of a port without one.
        int ran = runDude(command, program, 1, nullptr, DudeCommand::timeLimitMs(bytes, 0));
        if (ran) {
            SString line;
            line.format(success.getBuffer(), secondsSince(runStart));
            outputManager.outText(line);
        }
        SString status = record + (ran ? "|ok|" : "|error|") + sizes;
        debug.print(SString("Worker::brenneDude(..) ") + status);
        sendStatus(status);
        return ran;
    };
    auto sizes = [](int size) { return SString::fromInt(size) + "|" + SString::fromInt(size); };
    const struct {
        const SString& file;
        SMem& image;
        const char* memory;
        const char* format;
        const char* success;
    } memories[] = {
        {flashFile, flash, "flash", formatOf(flashKind), "³³successFlash³³Flash ... erfolgreich (%0.02f s)"},
        {eepromFile, eeprom, "eeprom", formatOf(eepromKind), "³³successEeprom³³EEPROM ... erfolgreich (%0.02f s)"},
    };
    for (const auto& memory : memories) {
        if (!ok || memory.file.isEmpty())
            continue;
        DudeCommand command;
        command.arguments = head.arguments;
        if (!command.addFile(memory.memory, 'w', SFileSystem::getFullPath(memory.file), memory.format)) {
            showRefusal(command);
            sendStatus(SString(memory.memory) + "|error|" + sizes(memory.image.getSize()));
            ok = 0;
            continue;
        }
        // An image without data has nothing to write: no session, which would only cost the
        // programmer's start (a bootloader's reset wait) and must never erase the chip.
        if (memory.image.getSize() == 0) {
            SString line;
            line.format(memory.success, 0.0);
            outputManager.outText(line);
            sendStatus(SString(memory.memory) + "|ok|" + sizes(0));
            continue;
        }
        ok = burn(command, memory.success, memory.memory, sizes(memory.image.getSize()), memory.image.getSize());
    }
    if (ok && !fuses.isEmpty()) {
        SMapStringToString bytes;
        bytes.parse(fuses, ";", "=", 1);
        for (int i = 0; i < bytes.getCount() && ok; ++i) {
            const SString& name = bytes.getKeyAt(i);
            DudeCommand command;
            command.arguments = head.arguments;
            if (!command.addByte(name, bytes.getValueAt(i))) {
                showRefusal(command);
                sendStatus(name + "|error|0|0");
                ok = 0;
                continue;
            }
            // The localised piece is translated before it is joined; the name is one of avrdude's memories.
            SString success = "³³success³³ ... erfolgreich (%0.02f s)";
            ok = burn(command, SString("Fuse ") + name + success, name, "0|0", 1);
        }
    }
    SString total;
    total.format("³³totalDuration³³Gesamtdauer: (%0.02f s)", secondsSince(start));
    outputManager.outText(total);
    return ok;
}

int Worker::sucheClassic()
{
    debug.print("Worker::sucheClassic(..)");
    // avrdude 7.1 has no programmer for the parallel-port board.
    outputManager.outText(SAvrBoard::sp12Unsupported());
    return 0;
}

int Worker::sucheLibUsb(const SString& type)
{
    debug.print("Worker::sucheLibUsb(..)");
    SString id;
    int comma = type.find(',');
    if (comma >= 0) {
        id = type.mid(comma + 1);
        id.trim();
    }
    outputManager.outText("³³search³³<b>Suchen:</b>");
    SString mcu = config.get("mcu");
    SString programmer = id.isEmpty() ? config.getPriority("board") : id;
    SString port = getPort(programmer);
    SString program = findAvrdude();
    DudeCommand values;
    if (program.isEmpty() || !values.checkMcu(mcu) || !values.checkProgrammer(programmer)) {
        showRefusal(values);
        return 0;
    }

    if (!port.isEmpty() && port != "??" && port != "usb:??:??") {
        DudeCommand command;
        SString collected;
        if (command.setHead(mcu, programmer, port)) {
            if (programmer == "jtag2isp")
                for (const char* option : {"-B", "10"})
                    command.add(option);
            command.add("-q");
            debug.print(SString("Worker::sucheLibUsb(..) ") + program + " " + command.getCommandLine());
            runDude(command, program, 0, &collected, probeMs);
            debug.print(SString("Worker::sucheLibUsb(..) allText=") + collected);
        } else {
            showRefusal(command);
        }
        if (searchCancelled)
            return 0;
        SRegExp signature;
        if (signature.findOne(collected, "/Device signature = 0x1[eE]([0-9a-f]{4})/i", 0) >= 0) {
            SStringList groups;
            signature.getGroups(groups);
            SString name = avrMcuXml.getMcuName(groups.getAt(1));
            outputManager.outText(SString("Port: ") + port.encodedHtml());
            outputManager.outText(SString("³³saveMcu³³Controller: ") + name.encodedHtml() +
                                  "&nbsp;<a href=\"kiv:cmd:setMcu:" + name.encodedUrl() + "\">&uuml;bernehmen</a>");
            return 1;
        }
        outputManager.outText("³³boardNotFound³³Board nicht gefunden.");
        outputManager.outText("³³repeatSearch³³suche neu<hr>");
    }

    // Every USB device in one verbose run; the output filter turns each one found into a link.
    DudeCommand scan;
    SString collected;
    if (!scan.setHead(mcu, programmer, "usb:??:??")) {
        showRefusal(scan);
        return 0;
    }
    for (const char* option : {"-q", "-v"})
        scan.add(option);
    debug.print(SString("Worker::sucheLibUsb(..) ") + program + " " + scan.getCommandLine());
    runDude(scan, program, 1, &collected, probeMs);
    debug.print(SString("Worker::sucheLibUsb(..) allText=") + collected);
    // avrdude 7.1 writes "found" in lower case.
    return collected.find("usbdev_open(): Found", 0, 1) >= 0 ? 1 : 0;
}
