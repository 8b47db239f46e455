// The line settings of one serial port and their settings text "ttyUSB0,9600,N,8,1".
#pragma once

#include "KIV_UTIL/SString.h"

// Owners change the fields directly. Port names are Linux device names and keep their case:
// "ttyUSB0" (under /dev) or a full path such as a pseudo-terminal's.
class SComPortSettings {
public:
    SComPortSettings() { setDefaults(); }
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SComPortSettings"; }
    virtual ~SComPortSettings() = default;

    // No port (opening it is an error until one is named), 9600 baud, 8N1.
    SComPortSettings& setDefaults();
    SString toString() const;
    // Defaults first, then every field the text gives; a first field that names no serial
    // device leaves the port empty.
    void fromString(const SString& text);
    // Section "ComPort" + suffix of the user configuration file; save returns the file's save.
    int save(const SString& suffix);
    void load(const SString& suffix);

    // A serial device name: "tty..." or an absolute path.
    static int isPortName(const SString& name);

    SString port;
    int baudRate = 9600;
    int parity = 0;    // 0..4: N, O, E, M, S
    int dataBits = 8;
    int stopBits = 0;  // 0..2: 1, 1.5, 2
    int isDefault = 1;
};
