// The bootloader board window's check of the board's data.
#include "TELBO_BRENNIX_PKG/KelvoControlWnd.h"

#include "KIV_SYSTEM/SDebug.h"

int KelvoControlWnd::onBootloaderInfo(SStringList& fields)
{
    debug.print("KelvoControlWnd::onBootloaderInfo(..)" + fields.join("#-#"));
    if (mode == "info") {
        mode = "burn";
        controller = fields.getAt(4);
        boardName = fields.getAt(1);
        bootloaderVersion = fields.getAt(3);
        resultText = "Port: " + getPortName() + "\r\n";
        resultText += "Controller: " + fields.getAt(4) + " @" + SString::fromInt(fields.getAt(5).toInt(), 1) + " Hz\r\n";
        resultText += "Version (HW/SW): " + fields.getAt(2) + " / " + fields.getAt(3) + "\r\n";
        resultText += "max. Flashsize: " + SString::fromInt(fields.getAt(7).toInt(), 1);
        return 0;
    }
    int ok = 1;
    if (fields.getAt(7).toInt() < flashSize) {
        resultText = "³³errorFlashSize³³Die verfügbare Flash-Größe reicht nicht für die zu brennenden Daten aus. "
                     "Verfügbar sind " + fields.getAt(7) + " Bytes.";
        ok = 0;
    }
    if (controller != fields.getAt(4)) {
        resultText = "³³errorMcuKelvoCtrl³³Der kelvoControl ist mit einem " + fields.getAt(4) +
                     " bestückt. Der eingestellte Zielprozessor ist jedoch ein " + controller + ".";
        ok = 0;
    }
    return ok;
}

SString KelvoControlWnd::getPortName() const
{
    SString settings = portSettings;
    return settings.cutToken(",");
}
