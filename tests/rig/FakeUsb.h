// A sysfs tree with CP210x bridges whose serial ports are links to pseudo-terminals, in a temporary folder of its own.
#pragma once

#include <string>
#include <vector>

namespace rig {

// The tree answers what the program reads of sysfs: the cp210x driver's state and version,
// and per bridge a ttyUSB device whose USB device has the id 10c4:ea60 and a product string.
// The device folder holds a link per bridge, named as its tty, to the peer's terminal; the
// program opens ports there once it is told to (the caller sets sysfs and device folder).
class FakeUsb {
public:
    enum class Driver { Missing, Loaded, Running };

    FakeUsb();
    FakeUsb(const FakeUsb&) = delete;
    FakeUsb& operator=(const FakeUsb&) = delete;
    // Closes the silent terminals and removes the folder.
    ~FakeUsb();

    // The driver's state; version "" leaves the module without a version file.
    void setDriver(Driver state, const std::string& version = "");
    // A bridge named product whose port leads to terminal; its tty name ("ttyUSB0", ...).
    std::string addBridge(const std::string& product, const std::string& terminal);
    // A bridge whose terminal nobody answers.
    std::string addSilentBridge(const std::string& product);

    const std::string& sysfs() const { return sysPath; }
    const std::string& devices() const { return devPath; }

private:
    std::string folder, sysPath, devPath;
    std::vector<int> silentMasters;
    int bridges = 0;
};

}  // namespace rig
