// A parallel port's data register through ppdev: claim the port, write or read the data byte, release.
#pragma once

#include <string>

namespace platform {

// Each call opens /dev/parportN, claims the port for the one access and lets it go again, so
// no other program is locked out between accesses.
class ParallelPort {
public:
    // The ppdev device of port index n (0 for the first port): "/dev/parport0".
    static std::string devicePath(int index);
    // 0 when the device opens and the port can be claimed; an errno value otherwise.
    static int probe(int index);
    // 0 or an errno value.
    static int writeData(int index, unsigned char value);
    static int readData(int index, unsigned char& value);
};

}  // namespace platform
