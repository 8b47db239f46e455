// The Worker's fuse and lock access for the fuse page: the road by programmer type, and the fuse map run as jobs.
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "TELBO_BRENNIX_PKG/KelvoUsbMiniStk500.h"
#include "TELBO_BRENNIX_PKG/KelvoUsbPro.h"
#include "TELBO_BRENNIX_PKG/Worker.h"
#include "device/ProgrammerCodes.h"
#include "device/SAvrBoard.h"

namespace {

// A driver's fuse access of op on a connected driver.
template <class Driver>
int fuseAccess(Driver& driver, const SString& op, SMapStringToMem& fuses)
{
    int result = driver.connect();
    if (result)
        result = op == "read" ? driver.readFuseLock(fuses) : driver.burnFuseLock(fuses);
    driver.disconnect();
    return result;
}

}  // namespace

int Worker::runFuseJobs(SAvrBoard& board, const SString& op, SMapStringToMem& fuses)
{
    const SString prefix = op + "-";
    for (int i = 0; i < fuses.getCount(); i++)
        fuses.getKeyAt(i) = prefix + fuses.getKeyAt(i);
    const int result = board.executeJobs(fuses);
    for (int i = 0; i < fuses.getCount(); i++)
        fuses.getKeyAt(i) = fuses.getKeyAt(i).mid(prefix.getLength());
    if (!result)
        outputManager.outText(board.errorText.encodedHtml());
    return result;
}

int Worker::reachesFuses()
{
    const PossibleBoard& record = options.boards.findById(config.getPriority("board"));
    return record.progType != "kelvoControl" && !record.bootloader;
}

int Worker::executeFuses(const SString& op, SMapStringToMem& fuses)
{
    if (refuseWhileBusy())
        return 0;
    JobScope job(busy);
    int result = 1;
    const PossibleBoard& record = options.boards.findById(config.getPriority("board"));
    debug.print("Worker::executeFuses(..) pBOARD: " + record.id);
    const SString mcu = config.getPriority("mcu");
    const SString& type = record.progType;

    if (type == "kelvoUsb2") {
        SAvrBoard board;
        // The programmer's own port, as the first bridge may be another board; without one the
        // first bridge.
        SString port = getPort("kelvoUsb2");
        result = board.searchAndConnect(port == "??" ? SString() : port, "kelvousb");
        if (!result) {
            outputManager.outText(
                "³³noConnectKelvoUSB³³Fehler: Es konnte keine Verbindung zum kelvoUSB hergestellt werden.");
        } else {
            SString real;
            board.getMcuName(real);
            debug.print("Worker::executeFuses(..) expectedMcu=" + mcu + ", realMcu=" + real);
            if (real.compare(mcu, 1) != 0) {
                result = 0;
                outputManager.outText(SString("³³errorSetMcu³³Fehler: Die erkannte MCU (") + real.encodedHtml() +
                                      ") stimmt nicht mit der eingestellten MCU (" + mcu.encodedHtml() +
                                      ") überein.");
            } else {
                result = runFuseJobs(board, op, fuses);
            }
        }
    } else if (type == "kelvoUsbPro") {
        KelvoUsbPro driver;
        configureDriver(driver, getPort("kelvoUsbPro"), ",500000", mcu);
        driver.manager = &outputManager;
        result = fuseAccess(driver, op, fuses);
    } else if (type == "kelvoUsbMini") {
        const SString port = getPort("kelvoUsbMini");
        SString firmware;
        result = miniFirmware(port, firmware);
        if (result && firmware == SString(MINI_FIRMWARE_AVR911)) {
            SAvrBoard board;
            SString found;
            result = connectTarget(board, port, mcu, found);
            if (result && found != mcu) {
                result = 0;
                outputManager.outText(SString("³³errorFoundMcu³³Fehler: der eingestellte (") + mcu.encodedHtml() +
                                      ") stimmt nicht mit dem erkannten (" + found.encodedHtml() +
                                      ") Prozessor überein.");
            }
            if (result)
                result = runFuseJobs(board, op, fuses);
        } else if (result && firmware == SString(MINI_FIRMWARE_STK500)) {
            KelvoUsbMiniStk500 driver;
            configureDriver(driver, port, ",115200", mcu);
            driver.manager = &outputManager;
            result = fuseAccess(driver, op, fuses);
        } else if (result) {
            // Neither firmware: nothing was read or written, which is no success.
            outputManager.outText(
                "³³noProgrammerType³³<nobr>Der Programmer-Typ konnte nicht ermittelt werden.</nobr>");
            result = 0;
        }
    } else if (type == "kelvoControl") {
        outputManager.outText(
            "³³errorSetFusesKelvoCtrl³³Fehler: Fuses können im kelvoControl nicht gesetzt werden.");
        result = 0;
    } else if (record.bootloader) {
        // A bootloader answers avrdude's fuse commands with constants, which avrdude takes as read.
        outputManager.outText(SString("³³errorFusesBootloader³³Fehler: Der Programmer ") +
                              record.progSubType.encodedHtml() +
                              SString("³³errorFusesBootloaderWhy³³ spricht mit einem Bootloader, der Fuses weder "
                                      "lesen noch schreiben kann."));
        result = 0;
    } else {
        SAvrBoard board;
        const SString port = getPort(record.id);
        if (port.find("lpt") >= 0) {
            result = board.checkGiveio();
            if (!result)
                outputManager.outText(board.errorText.encodedHtml());
        }
        debug.print("Worker::executeFuses(..) pboard=" + record.id + " ,port=" + port);
        if (result) {
            result = board.initProg(port, mcu, record.progSubType, config.get("dudePath"));
            if (result)
                result = board.connectProg();
            if (!result)
                outputManager.outText(SString("³³errorConnectBoard³³Fehler: Es konnte keine Verbindung zum Board "
                                              "hergestellt werden. (") +
                                      mcu.encodedHtml() + " / " + record.text.encodedHtml() + " / " +
                                      port.encodedHtml() + ")");
        }
        if (result)
            result = runFuseJobs(board, op, fuses);
    }
    return result;
}
