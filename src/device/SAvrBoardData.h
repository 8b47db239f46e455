// The programmer settings record that a board connection fills and its drivers read.
#pragma once

#include "KIV_UTIL/SString.h"

class AvrMcuXml;
class SComPort;
class SConsolenAgent;
class SConsolenRunlist;
class SEventManager;

// The pointers are not owned; null means none.
class SAvrBoardData {
public:
    SAvrBoardData();

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SAvrBoardData"; }
    virtual ~SAvrBoardData();

    // Lower case: "avr910", "avr911", "kelvocontrol", "sp12", "unknown" or an avrdude id.
    SString programmerName;
    // A serial port with its rate ("/dev/ttyUSB0,19200", "ttyACM0,115200"), "USB", "UNKNOWN".
    SString portSettings;
    // As the MCU database names it ("ATmega8").
    SString mcuName;
    // The folder that holds avrdude, without a trailing "/".
    SString avrdudeFolder;
    SConsolenAgent* outputAgent;
    // The run list of the HTML output control; preferred to the output agent.
    SConsolenRunlist* outputControl;
    // The board connection's own serial channel.
    SComPort* serialPort;
    AvrMcuXml* mcuDatabase;
    // A driver may set it to null for a nested operation whose progress must not be reported.
    SEventManager* eventManager;
};
