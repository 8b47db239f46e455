// Test helpers for the maker's programmers: their peers, and CP210x bridges of a fake sysfs tree whose ports lead to them.
#pragma once

#include <stdlib.h>

#include <string>
#include <vector>

#include "device/Cp210x.h"
#include "device/SComPort.h"
#include "rig/FakeUsb.h"
#include "rig/SimBoard.h"

// The bridges' tree is what the program reads of sysfs and where it opens "ttyUSB0" while the
// object lives.
struct UsbBridges : rig::FakeUsb {
    UsbBridges()
    {
        unsetenv("PENDRIX_EXTRA_PORTS");
        Cp210x::setSysfsRoot(sysfs().c_str());
        SComPort::setDeviceFolder(devices().c_str());
    }
    ~UsbBridges()
    {
        Cp210x::setSysfsRoot("");
        SComPort::setDeviceFolder("");
    }
    std::string add(const std::string& product, const rig::SimBoard& board) { return addBridge(product, board.port()); }
};

// A device of the maker with an ATmega328P: the programmers "mini" (with the firmware "avr910"
// or "stk500v2"), "pro" and "kvu2", or "boot", a board with the maker's bootloader; extra
// options go to the peer.
inline rig::SimBoard::Config programmer(const std::string& kind, const std::string& firmware = "avr910",
                                        std::vector<std::string> extra = {})
{
    rig::SimBoard::Config config;
    config.peer = {rig::SimBoard::programmerPeer(), "--chip", "atmega328p", "--protocol",
                   kind == "pro" || kind == "boot" ? kind : kind == "mini" ? firmware : "avr910"};
    if (kind == "mini")
        config.peer.push_back("--mini");
    else if (kind == "kvu2")
        config.peer.push_back("--channel");
    config.peer.insert(config.peer.end(), extra.begin(), extra.end());
    return config;
}
