// The Worker's programmer search: the road by programmer type, the CP210x driver checks, and the lines the searches share.
#include "KIV_CONSOLE/SConsolenAgent.h"
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SStringList.h"
#include "TELBO_BRENNIX_PKG/Worker.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "device/Cp210x.h"

namespace {

// The version from which the CP210x driver counts as new enough.
constexpr double newestOldDriver = 5.3;

}  // namespace

int Worker::suche(const SString& type, const SString& port, const SString& mcu)
{
    if (refuseWhileBusy())
        return 0;
    JobScope job(busy);
    JobScope search(searching);
    searchCancelled = 0;
    debug.print("Worker::suche(..) Start " + type);
    outputManager.clear();
    outputManager.setStatus(2);
    int result = 0;
    if (type.startsWith("libusb")) {
        result = sucheLibUsb(type);
    } else if (type == "telboBoard1") {
        result = sucheClassic();
    } else {
        Cp210x cp210x;
        SString url = config.get("usbDriverUrl");
        SString site = config.get("usbDriverSite");
        // The download hint names the address the settings give; without one it is left out.
        auto downloadHint = [&] {
            if (!url.isEmpty())
                outputManager.outText(SString("³³usbDriverFind³³Die aktuelle Version finden Sie unter ") +
                                      "<a href=\"" + url.encodedHtml() + "\">" +
                                      (site.isEmpty() ? url : site).encodedHtml() + "</a>.");
        };
        const SString attention = "³³attention³³<b>Achtung</b>";
        if (!cp210x.isDriverInstalled(nullptr)) {
            outputManager.outText(attention);
            outputManager.outText("³³usbDriverNotInstalled³³Der benötigte <nobr>USB-Treiber</nobr> für die "
                                  "<nobr>Telbo-Produkte</nobr> ist nicht installiert.");
            downloadHint();
        } else if (!cp210x.isDriverActive(nullptr)) {
            outputManager.outText(attention);
            outputManager.outText(
                "³³noConnecttelboProduct³³Zur Zeit ist kein <nobr>Telbo-Produkt</nobr> angeschlossen.");
            outputManager.outText("³³repeatConnect³³Stellen Sie eine Verbindung her und versuchen Sie es erneut.");
        } else if (!checkCpVersion(&cp210x)) {
            outputManager.outText(attention);
            outputManager.outText("³³usbDriverOld³³Der von Ihnen verwendete <nobr>USB-Treiber</nobr> ist veraltet.");
            downloadHint();
        } else {
            outputManager.outRaw("<b>Info:</b><hr>");
            outputManager.outText(SString("³³usbDriverVer³³<nobr>USB-Treiber: ") +
                                  cp210x.getUsbDriverVersionString().encodedHtml() + "</nobr>");
            SMapStringToString ports;
            cp210x.getPortList(ports, 0);
            debug.print("Worker::suche(..) typ=" + type + "\r\n" + ports.toString(" => ", "\r\n"));
            if (type == "kelvoUsb2")
                result = sucheKelvoUsb2(ports, &cp210x, port, mcu);
            else if (type == "kelvoUsbPro")
                result = sucheKelvoUsbPro(ports, &cp210x, port, mcu);
            else if (type == "kelvoControl")
                result = sucheKelvoControl(ports, &cp210x, port, mcu);
            else if (type == "kelvoUsbMini")
                result = sucheKelvoUsbMini(ports, &cp210x, port, mcu);
            else
                outputManager.setStatus(3);
        }
    }
    if (searchCancelled) {
        outputManager.outText("³³searchCancelled³³Suche abgebrochen.");
        result = 0;
    }
    outputManager.setStatus(result ? 1 : 0);
    return result;
}

int Worker::cancelSearch()
{
    if (!searching)
        return 0;
    searchCancelled = 1;
    if (dudeRun)
        dudeRun->terminate();
    return 1;
}

int Worker::checkCpVersion(Cp210x* cp210x)
{
    SString version = cp210x->getUsbDriverVersionString();
    // The leading number: 5.4.24.0 reads 5.4, a kernel release 6.1.0-18-amd64 reads 6.1.
    const double number = version.toDouble();
    debug.print(SString("Worker::checkCpVersion(..) ver=") + version + SString().format(" d=%lf", number));
    return number >= newestOldDriver ? 1 : 0;
}

Worker::SearchTarget Worker::searchTarget(const SString& port, const char* portKey, const SString& mcu)
{
    return {port.isEmpty() ? config.get(portKey) : port, mcu.isEmpty() ? config.getPriority("mcu") : mcu};
}

int Worker::presentDevice(SMapStringToString& ports, const SString& port, const char* search, SString& id)
{
    if (port.isEmpty() || ports.find(port) < 0)
        return 0;
    id = ports.get(port);
    debug.print(SString(search) + "(..) id=" + id);
    if (id.find("offline", 0, 1) < 0)
        return 1;
    outputManager.outText("³³noDeviceOnPort³³<nobr>Am angegebenen Port ist zur Zeit kein Gerät angesteckt.</nobr>");
    outputManager.outText("³³noTestPossible³³<nobr>Ein Test ist deshalb nicht möglich.</nobr>");
    return 0;
}

int Worker::offerPorts(SStringList& found, SMapStringToString& ports, const SString& manyLine, const char* search)
{
    found.sort(1);
    debug.print(SString(search) + "(..) mögliche Ports: " + found.join(", "));
    if (found.getCount() == 1) {
        const SString& port = found.getAt(0);
        outputManager.outRaw("³³possiblePort³³<nobr>Möglicher Port: ");
        outputManager.outRaw(SString("<a href=\"kiv:cmd:setPort:") + port.encodedUrl() + "\">" + port.encodedHtml() +
                             "</a>");
        outputManager.outText("</nobr>");
        return 1;
    }
    if (found.getCount() == 0)
        return 0;
    outputManager.outText(manyLine);
    for (int i = 0; i < found.getCount(); i++) {
        const SString& port = found.getAt(i);
        outputManager.outText(SString("<nobr><a href=\"kiv:cmd:setPort:") + port.encodedUrl() + "\">" +
                              port.encodedHtml() + " - " + ports.get(port).encodedHtml() + "</a></nobr>");
    }
    return 1;
}

int Worker::offerMarkedPorts(SMapStringToString& ports, const char* marker, const char* search)
{
    SStringList possible;
    for (int i = 0; i < ports.getCount(); i++)
        if (ports.getValueAt(i).find(marker, 0, 1) >= 0)
            possible.add(ports.getKeyAt(i));
    return offerPorts(possible, ports,
                      "³³manyPortsFound³³<hr><nobr>Mehrere mögliche Ports gefunden. Bitte auswählen:</nobr>", search);
}

int Worker::endSearch(int found, int tellNotFound, const char* notFoundLine)
{
    if (!tellNotFound)
        return 0;
    if (!found && notFoundLine)
        outputManager.outText(notFoundLine);
    return found;
}

int Worker::outSignatureController(const SString& signature, const SString& mcu)
{
    const SString name = avrMcuXml.getMcuName(signature);
    // A signature the database does not know offers no controller to take over.
    if (name.isEmpty()) {
        outputManager.outText("³³noIdentMcu³³<nobr>Der Controller konnte nicht ermittelt werden.</nobr>");
        return 0;
    }
    outController(name, mcu);
    return 1;
}

void Worker::outController(const SString& name, const SString& mcu)
{
    if (name != mcu)
        outputManager.outText(SString("<nobr>Controller: <a href=\"kiv:cmd:setMcu:") + name.encodedUrl() + "\">" +
                              name.encodedHtml() + "</a></nobr>");
    else
        outputManager.outText(SString("<nobr>Controller: ") + name.encodedHtml() + "</nobr>");
}
