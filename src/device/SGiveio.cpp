// Parallel-port access over ppdev in place of the giveio kernel driver.
#include "device/SGiveio.h"

#include <cerrno>
#include <filesystem>

#include "KIV_UTIL/SError.h"
#include "platform/ParallelPort.h"

namespace {

// Port index of an LPT data register address; -1 for any other address.
int portIndex(uint16_t address)
{
    switch (address) {
    case 0x378: return 0;
    case 0x278: return 1;
    case 0x3BC: return 2;
    default: return -1;
    }
}

uint16_t lptAddress(const SString& lpt)
{
    SString name = lpt;
    name.toLower();
    if (name == "lpt1")
        return 0x378;
    if (name == "lpt2")
        return 0x278;
    if (name == "lpt3")
        return 0x3BC;
    return 0;
}

}  // namespace

SGiveio::SGiveio()
{
    if (isInstalled() && !isActive())
        enable();
}

int SGiveio::isInstalled()
{
    std::error_code ec;
    if (std::filesystem::exists(platform::ParallelPort::devicePath(0), ec))
        return 1;
    errno = ENODEV;
    enabled = 0;
    return 0;
}

int SGiveio::install(const SString&)
{
    if (isInstalled())
        return 1;
    error.log("³³giveIoNotInstallable³³SGiveio::install()\r\nDer Parallelport-Treiber (ppdev) kann nicht vom "
              "Programm installiert werden; es gibt kein /dev/parport0.",
              EOPNOTSUPP);
    errno = EOPNOTSUPP;
    return 0;
}

int SGiveio::isReachable()
{
    const int result = platform::ParallelPort::probe(0);
    if (result != 0) {
        errno = result;
        enabled = 0;
        return 0;
    }
    return 1;
}

int SGiveio::isActive()
{
    enabled = isReachable();
    return enabled;
}

int SGiveio::enable()
{
    return isActive();
}

int SGiveio::stop()
{
    enabled = 0;
    return 1;
}

uint8_t SGiveio::inPort(uint16_t address)
{
    unsigned char value = 0;
    const int index = portIndex(address);
    if (!enabled || index < 0 || platform::ParallelPort::readData(index, value) != 0)
        return 0;
    return value;
}

void SGiveio::outPort(uint16_t address, uint8_t value)
{
    const int index = portIndex(address);
    if (enabled && index >= 0)
        platform::ParallelPort::writeData(index, value);
}

void SGiveio::writeLpt(const SString& lpt, int value)
{
    const uint16_t address = lptAddress(lpt);
    if (address)
        outPort(address, static_cast<uint8_t>(value & 0xFF));
}

uint8_t SGiveio::readLpt(const SString& lpt)
{
    const uint16_t address = lptAddress(lpt);
    return address ? inPort(address) : 0;
}

int SGiveio::uninstall()
{
    errno = EOPNOTSUPP;
    return 0;
}
