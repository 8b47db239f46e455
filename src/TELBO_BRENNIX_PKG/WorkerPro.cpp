// The Worker's roads of the KVU Pro: its search with version, speeds and controller, the speed operations, and burning and reading through its driver.
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "KIV_SYSTEM/SMem.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "TELBO_BRENNIX_PKG/KelvoUsbPro.h"
#include "TELBO_BRENNIX_PKG/ProgrammerReplies.h"
#include "TELBO_BRENNIX_PKG/Worker.h"

namespace {

const char* const noConnectProgrammer =
    "³³noConnectProgrammer³³<nobr>Es konnte keine Verbindung zum Programmer hergestellt werden.</nobr>";

// A speed line of the search: the programmer's answer and a link that tests the possible speeds.
SString speedLine(const char* name, int answered, const SString& reply, const char* unit, const char* scan)
{
    if (!answered)
        return SString("<nobr>") + name + ": ?\?\?</nobr>";
    return SString("<nobr>") + name + ": " + reply.encodedHtml() + unit + " <a href=\"javascript:" + scan +
           "();\" title=\"mögliche Geschwindigkeiten testen\">scan</a></nobr>";
}

}  // namespace

int Worker::sucheKelvoUsbPro(SMapStringToString& ports, Cp210x*, const SString& portArgument,
                             const SString& mcuArgument)
{
    const auto [port, mcu] = searchTarget(portArgument, "portKVU3", mcuArgument);
    debug.print("Worker::sucheKelvoUsbPro(..) port=" + port + ", mcu=" + mcu);
    int tellNotFound = 1;
    SString id;
    int found = presentDevice(ports, port, "Worker::sucheKelvoUsbPro", id) && id.find("kelvoUsb3", 0, 1) >= 0;
    if (found) {
        KelvoUsbPro driver;
        configureDriver(driver, port, ",500000", "");
        if (!driver.connect()) {
            found = 0;
            outputManager.outText(noConnectProgrammer);
        } else {
            SString signature;
            signature.format("0x%06X", driver.readSignature());
            const SString version = ProgrammerReplies::proVersion(driver.readVersion());
            outputManager.outText(SString("³³deviceId³³<nobr>Geräte-ID: ") + id.encodedHtml() + "</nobr>");
            outputManager.outText("<nobr>Port: " + port.encodedHtml() + "</nobr>");
            outputManager.outText("<nobr>Firmware: " + version.encodedHtml() + "</nobr>");
            SString reply;
            int answered = driver.sendCmd("@prog parSpeed", &reply);
            outputManager.outText(speedLine("Parallel-Speed", answered, reply, "", "scanParSpeedPro"));
            answered = driver.sendCmd("@prog ispSpeed", &reply);
            outputManager.outText(speedLine("ISP-Speed", answered, reply, " b/s", "scanIspSpeedPro"));
            driver.disconnect();
            if (version.isEmpty()) {
                tellNotFound = 0;
                outputManager.outText("³³noResponse³³<nobr>Der Programmer hat nicht wie erwartet geantwortet.</nobr>");
            } else if (!outSignatureController(signature, mcu)) {
                tellNotFound = 0;
            }
        }
    }

    if (!found && offerMarkedPorts(ports, "kelvoUsb3", "Worker::sucheKelvoUsbPro"))
        tellNotFound = 0;
    return endSearch(found, tellNotFound, "³³kelvousb3NotFound³³<nobr>Keinen kelvoUSB Pro gefunden.</nobr>");
}

int Worker::proSpeed(const std::function<int(KelvoUsbPro&)>& operation, int scan)
{
    if (refuseWhileBusy())
        return 0;
    JobScope job(busy);
    outputManager.clear();
    outputManager.setStatus(2);
    if (scan) {
        outputManager.outText("³³tryPossibleSpeed³³Es werden einige mögliche Geschwindigkeiten getestet.");
        outputManager.outText("³³setSpeed³³Zum Einstellen klicken Sie auf die gewünschte Geschwindigkeit.");
        outputManager.outText("");
    }
    KelvoUsbPro driver;
    configureDriver(driver, config.get("portKVU3"), ",500000", "");
    driver.manager = &outputManager;
    int r = driver.connect();
    if (!r)
        outputManager.outText(noConnectProgrammer);
    else
        r = operation(driver);
    driver.disconnect();
    outputManager.setStatus(r ? 1 : 0);
    return r;
}

int Worker::setzeParSpeedPro(int speed)
{
    return proSpeed([speed](KelvoUsbPro& driver) { return driver.setParSpeed(speed); }, 0);
}

int Worker::setzeIspSpeedPro(int speed)
{
    return proSpeed([speed](KelvoUsbPro& driver) { return driver.setIspSpeed(speed); }, 0);
}

int Worker::testeParSpeedPro()
{
    return proSpeed([](KelvoUsbPro& driver) { return driver.scanParSpeed(); }, 1);
}

int Worker::testeIspSpeedPro()
{
    return proSpeed([](KelvoUsbPro& driver) { return driver.scanIspSpeed(); }, 1);
}

int Worker::brenneKelvoUsbPro(const SString& flashFile, const SString& eepromFile, const SString& fuses)
{
    SMapStringToMem memories;
    if (!readBurnFiles(flashFile, eepromFile, fuses, memories, "Worker::brenneKelvoUsbPro"))
        return 0;
    KelvoUsbPro driver;
    // With the processor the driver refuses another chip before anything is written.
    configureDriver(driver, getPort("kelvoUsbPro"), ",500000", config.getPriority("mcu"));
    driver.manager = &outputManager;
    int r = driver.connect();
    if (r)
        r = driver.writeData(memories);
    driver.disconnect();
    return r;
}

int Worker::auslesenKelvoUsbPro(SMem* target, const SString& memory)
{
    KelvoUsbPro driver;
    configureDriver(driver, getPort("kelvoUsbPro"), ",500000", config.getPriority("mcu"));
    return readThroughDriver(driver, target, memory);
}
