// Settings text and user-configuration storage of a serial port's line settings.
#include "device/SComPortSettings.h"

#include <cstring>

#include "gui/SApplicationBasic.h"

namespace {

const char parityLetters[] = "NOEMS";
const char* const stopTexts[] = {"1", "1.5", "2"};

}  // namespace

SComPortSettings& SComPortSettings::setDefaults()
{
    port = "";
    baudRate = 9600;
    parity = 0;
    dataBits = 8;
    stopBits = 0;
    isDefault = 1;
    return *this;
}

int SComPortSettings::isPortName(const SString& name)
{
    return (name.startsWith("tty") && name.getLength() > 3) || name.startsWith("/");
}

SString SComPortSettings::toString() const
{
    SString text;
    text.format("%s,%d,", port.getBuffer(), baudRate);
    if (parity >= 0 && parity <= 4)
        text += parityLetters[parity];
    text += ',';
    text.appendFormat("%d,", dataBits);
    if (stopBits >= 0 && stopBits <= 2)
        text += stopTexts[stopBits];
    return text;
}

void SComPortSettings::fromString(const SString& text)
{
    setDefaults();
    SString rest = text + ",,,,";
    SString name = rest.cutToken(",");
    SString baud = rest.cutToken(",");
    SString parityField = rest.cutToken(",");
    SString data = rest.cutToken(",");
    SString stop = rest.cutToken(",");
    if (isPortName(name))
        port = name;
    if (!baud.isEmpty())
        baudRate = baud.toInt();
    if (!parityField.isEmpty()) {
        const char* letter = std::strchr(parityLetters, parityField.getAt(0) & ~0x20);
        parity = letter && *letter ? static_cast<int>(letter - parityLetters) : 0;
    }
    if (!data.isEmpty())
        dataBits = data.toInt();
    for (int i = 0; i < 3; ++i)
        if (stop == stopTexts[i])
            stopBits = i;
    isDefault = 0;
}

int SComPortSettings::save(const SString& suffix)
{
    applicationBasic.openUserConfigFile();
    SFileIni& ini = applicationBasic.userConfig;
    SString section = SString("ComPort") + suffix;
    ini.setValue(section, "Port", port);
    ini.setValue(section, "Baud", baudRate);
    ini.setValue(section, "Parity", parity);
    ini.setValue(section, "Data", dataBits);
    ini.setValue(section, "Stop", stopBits);
    return ini.save();
}

void SComPortSettings::load(const SString& suffix)
{
    applicationBasic.openUserConfigFile();
    SFileIni& ini = applicationBasic.userConfig;
    SString section = SString("ComPort") + suffix;
    SString name = ini.getValue(section, "Port", "");
    setDefaults();
    if (name.isEmpty())
        return;
    port = name;
    SString baud = ini.getValue(section, "Baud", "9600");
    baud.replace(".", "");
    baudRate = baud.toInt();
    parity = ini.getValue(section, "Parity", 0);
    dataBits = ini.getValue(section, "Data", 8);
    stopBits = ini.getValue(section, "Stop", 0);
    isDefault = 0;
}
