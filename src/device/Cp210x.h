// The CP210x USB-to-UART bridges: whether their kernel driver is there and loaded, and which serial ports they provide.
#pragma once

#include "KIV_UTIL/SString.h"

class SComPort;
class SMapStringToString;

// Answers from sysfs: the driver is installed when the cp210x module is present or built in
// and active when it runs; a bridge is a ttyUSB device whose USB device has vendor 10c4 and
// product ea60, named by its USB product string. Sysfs knows only devices plugged in now, so
// no port is ever listed as "offline - ".
class Cp210x {
public:
    Cp210x() = default;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "Cp210x"; }
    virtual ~Cp210x() = default;

    int isDriverInstalled(SString* error);
    int isDriverActive(SString* error);
    // The module's version, or the kernel release for a driver built into the kernel.
    SString getUsbDriverVersionString();
    // Port name -> "serial port" or the bridge's instance name; 1 when there is any.
    int getPortList(SMapStringToString& ports, int onlyPresent);
    // 1 when port belongs to a plugged-in bridge whose name contains "kelvousb" (any case).
    int findKelvoUsbPorts(const SString& port);
    // One command of the USB programmer's command channel at 19200 baud on an open port, whose
    // settings are put back afterwards; 1 when the reply line came within 500 ms.
    int sendKelvoCommand(SComPort* port, const SString& command, SString* reply);

    // Where sysfs is read ("" = /sys), also for the driver checks and the list of serial ports.
    static void setSysfsRoot(const SString& root);

    SString errorText;
};
