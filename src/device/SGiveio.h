// Direct access to the data register of the parallel ports, through the kernel's ppdev driver.
#pragma once

#include <cstdint>

#include "KIV_UTIL/SString.h"

// "Installed" means the first port's ppdev device exists, "active" that the port can be
// claimed. The kernel driver cannot be installed, started or stopped from here: install fails
// with a German log entry and errno EOPNOTSUPP, so the callers' failure paths run.
class SGiveio {
public:
    SGiveio();
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SGiveio"; }
    virtual ~SGiveio() = default;

    int isInstalled();
    int install(const SString& driverFile);
    int isActive();
    int enable();
    int stop();
    int isReachable();
    // The classic LPT data register addresses 0x378, 0x278 and 0x3BC select the first, second
    // and third port; any other address reads 0 and writes nothing.
    uint8_t inPort(uint16_t address);
    void outPort(uint16_t address, uint8_t value);
    // "lpt1" to "lpt3", in any case.
    void writeLpt(const SString& lpt, int value);
    uint8_t readLpt(const SString& lpt);
    static int uninstall();

    int enabled = 0;
};
