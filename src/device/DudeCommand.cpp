// The checks of what reaches avrdude, the argument vector, and the run with its time-out.
#include "device/DudeCommand.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "KIV_CONSOLE/SConsolenAgent.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_UTIL/SRegExp.h"
#include "KIV_UTIL/STime.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "TELBO_UTILS/AvrdudeConf.h"
#include "timer/STimerEvent.h"

namespace {

// The memories a run may name; avrdude knows them for the classic parts.
const char* const memories[] = {"flash", "eeprom", "fuse",      "lfuse",      "hfuse",
                                "efuse", "lock",   "signature", "calibration"};

// Programmers that talk to a bootloader which cannot erase the chip: it erases each page as it
// writes it, so avrdude must not ask for a chip erase first.
const char* const noChipErase[] = {"wiring"};

bool isListed(const SString& name, const char* const* list, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (name == list[i])
            return true;
    return false;
}

// The programmer ids of avrdude.conf, read once per path.
bool isProgrammerId(const SString& configPath, const SString& id, SString& failure)
{
    static std::mutex mutex;
    static SString loadedPath;
    static AvrdudeConf conf;
    std::lock_guard<std::mutex> lock(mutex);
    if (loadedPath != configPath) {
        if (!conf.load(configPath)) {
            failure = conf.getError();
            return false;
        }
        loadedPath = configPath;
    }
    return conf.isProgrammerId(id);
}

// Ends the runner's child when the time is up or when it has written nothing for too long.
class Watchdog : public STimerEvent {
public:
    Watchdog(SConsolenAgent& runner, int limitMs, int silenceMs)
        : runner(runner), limitMs(limitMs), silenceMs(silenceMs), start(STime::getMilliseconds())
    {
    }
    void onTimer(int, int, int, int) override
    {
        if (expired || silent)
            return;
        const int64_t now = STime::getMilliseconds();
        expired = now - start >= limitMs;
        silent = !expired && silenceMs > 0 && now - runner.getLastOutputTime() >= silenceMs;
        if (expired || silent)
            runner.terminate();
    }
    SConsolenAgent& runner;
    const int limitMs, silenceMs;
    const int64_t start;
    bool expired = false;
    bool silent = false;
};

}  // namespace

int DudeCommand::checkValue(const SString& value, const char* what)
{
    if (value.isEmpty() || value.startsWith("-")) {
        errorText += SString("³³errorDudeValue³³Fehler: Ungültiger Wert für ") + what + ": '" + value + "'\r\n";
        return 0;
    }
    return 1;
}

int DudeCommand::checkMcu(const SString& mcu)
{
    if (!checkValue(mcu, "den Prozessor"))
        return 0;
    AvrMcuXml& mcus = database ? *database : avrMcuXml;
    if (!mcus.init() || !mcus.findPartByMcu(mcu)->isValid()) {
        errorText += SString("³³errorDudeMcu³³Fehler: Den Prozessor '") + mcu +
                     "³³unknownMcu³³' kennt die MCU-Datenbank nicht.\r\n";
        return 0;
    }
    return 1;
}

int DudeCommand::checkProgrammer(const SString& programmer)
{
    if (!checkValue(programmer, "den Programmer"))
        return 0;
    SString failure;
    if (!isProgrammerId(configPath, programmer, failure)) {
        errorText += SString("³³errorDudeProgrammer³³Fehler: Den Programmer '") + programmer +
                     "³³unknownProgrammer³³' kennt avrdude nicht. " + failure + "\r\n";
        return 0;
    }
    return 1;
}

int DudeCommand::isUsbPort(const SString& port)
{
    // "usb", "usb:SERIAL", "usb:BUS:DEVICE", and the scan's "usb:??:??".
    SRegExp usb;
    return usb.findOne(port, "/^usb(:[0-9a-f]+|:\\?\\?)*$/iD", 0) == 0 ? 1 : 0;
}

SString DudeCommand::checkPort(const SString& port)
{
    if (!checkValue(port, "den Anschluss"))
        return SString();
    if (isUsbPort(port))
        return port;
    SString path = port.find('/') >= 0 ? port : SString("/dev/") + port;
    // A serial device or a pseudo-terminal, also behind a link.
    SString real;
    if (char* resolved = realpath(path, nullptr)) {
        real = resolved;
        free(resolved);
    }
    struct stat info;
    bool serial = !real.isEmpty() && stat(real, &info) == 0 && S_ISCHR(info.st_mode) &&
                  (real.startsWith("/dev/tty") || real.startsWith("/dev/pts/") || real.startsWith("/dev/rfcomm"));
    if (!serial) {
        errorText += SString("³³errorDudePort³³Fehler: Der Anschluss '") + port +
                     "³³noSerialPort³³' ist keine serielle Schnittstelle.\r\n";
        return SString();
    }
    return path;
}

int DudeCommand::checkMemory(const SString& memory)
{
    if (isListed(memory, memories, std::size(memories)))
        return 1;
    errorText += SString("³³errorDudeMemory³³Fehler: Den Speicher '") + memory +
                 "³³unknownMemory³³' kennt der avrdude-Aufruf nicht.\r\n";
    return 0;
}

int DudeCommand::setHead(const SString& mcu, const SString& programmer, const SString& port)
{
    // Every check runs, so that the user learns of every refused value at once.
    int ok = checkMcu(mcu);
    ok &= checkProgrammer(programmer);
    SString checkedPort = checkPort(port);
    if (!ok || checkedPort.isEmpty())
        return 0;
    for (const SString& argument : {SString("-p"), mcu, SString("-c"), programmer, SString("-P"), checkedPort})
        arguments.add(argument);
    if (isListed(programmer, noChipErase, std::size(noChipErase)))
        arguments.add("-D");
    return 1;
}

int DudeCommand::addFile(const SString& memory, char operation, const SString& path, const char* format)
{
    if (!checkMemory(memory))
        return 0;
    // avrdude splits its option at colons: a colon in the name would cut it in the wrong place.
    if (path.isEmpty() || path.find(':') >= 0) {
        errorText += SString("³³errorDudeFileName³³Fehler: Der Dateiname '") + path +
                     "³³colonInName³³' enthält einen Doppelpunkt.\r\n";
        return 0;
    }
    arguments.add("-U");
    arguments.add(memory + ":" + SString(operation) + ":" + path + ":" + format);
    return 1;
}

int DudeCommand::addByte(const SString& memory, const SString& value)
{
    if (!checkMemory(memory))
        return 0;
    SRegExp byte;
    if (byte.findOne(value, "/^0x[0-9a-f]{2}$/iD", 0) != 0) {
        errorText += SString("³³errorDudeByte³³Fehler: Ungültiger Wert für ") + memory + ": '" + value + "'\r\n";
        return 0;
    }
    arguments.add("-U");
    arguments.add(memory + ":w:" + value + ":m");
    return 1;
}

SString DudeCommand::getCommandLine()
{
    return SFileSystem::quoteArguments(arguments);
}

int DudeCommand::timeLimitMs(long long bytes, int baud)
{
    const long long rate = baud > 0 ? baud : 19200;
    const long long limit = 120000 + std::max(bytes, 0LL) * 100 * 1000 / rate;
    return int(std::min<long long>(limit, INT_MAX));
}

int DudeCommand::run(SConsolenAgent& runner, const SString& program, const SString& folder, int timeoutMs)
{
    exitCode = -1;
    timedOut = 0;
    // -q quells the progress bars, the only output while avrdude writes and reads.
    const int silence = arguments.find("-q") >= 0 ? 0 : silenceMs;
    Watchdog watchdog(runner, timeoutMs, silence);
    // Checked every second; short limits (tests) more often.
    watchdog.startTimer(timeoutMs < 1000 || (silence > 0 && silence < 1000) ? 100 : 1000, 0, 0, 0);
    int ran = runner.runAndWait(program, getCommandLine(), folder);
    watchdog.stopAllTimers();
    if (watchdog.expired || watchdog.silent) {
        timedOut = 1;
        SString text;
        if (watchdog.expired)
            text.format("³³errorDudeTimeout³³Fehler: avrdude hat nach %d s nicht geendet und wurde beendet.\r\n",
                        timeoutMs / 1000);
        else
            text.format(
                "³³errorDudeSilent³³Fehler: Zeitüberschreitung: avrdude hat %d s lang nichts gemeldet und "
                "wurde beendet.\r\n",
                silenceMs / 1000);
        errorText += text;
        return 0;
    }
    if (!ran) {
        errorText += SString("³³errorDudeStart³³Fehler: avrdude konnte nicht ausgeführt werden: ") + program + " " +
                     runner.getLastError() + "\r\n";
        return 0;
    }
    exitCode = runner.getExitCode();
    return exitCode == 0;
}
