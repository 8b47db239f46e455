// Benchmark: the settings page's search, Worker::suche for each of the maker's programmer types in
// turn, over a fake sysfs tree with four CP210x bridges (a KVU Mini, a KVU Pro and a KVU2 peer and
// one pseudo-terminal nobody answers). Prints each search's time and, last, the seconds until every
// report was complete (goal: at most 1.5).
#include <cstdio>
#include <string>
#include <vector>

#include "../RoadBench.h"
#include "TELBO_BRENNIX_PKG/Worker.h"
#include "device/Cp210x.h"
#include "device/SComPort.h"
#include "rig/FakeUsb.h"

namespace {

rig::SimBoard::Config peer(std::vector<std::string> options)
{
    rig::SimBoard::Config config;
    config.peer = {rig::SimBoard::programmerPeer(), "--chip", "atmega328p"};
    config.peer.insert(config.peer.end(), options.begin(), options.end());
    return config;
}

}  // namespace

int main()
{
    road::setUp();
    rig::SimBoard mini(peer({"--protocol", "avr910", "--mini"}));
    rig::SimBoard pro(peer({"--protocol", "pro"}));
    rig::SimBoard duo(peer({"--protocol", "avr910", "--channel"}));
    for (rig::SimBoard* board : {&mini, &pro, &duo})
        if (!board->start())
            return std::fprintf(stderr, "search: %s\n", board->error().c_str()), 1;
    rig::FakeUsb usb;
    const std::string miniPort = usb.addBridge("kelvoUsbMini", mini.port());
    const std::string proPort = usb.addBridge("kelvoUsb3 Pro", pro.port());
    const std::string duoPort = usb.addBridge("kelvoUsb2 Duo", duo.port());
    usb.addSilentBridge("CP2102 USB to UART Bridge Controller");
    Cp210x::setSysfsRoot(usb.sysfs().c_str());
    SComPort::setDeviceFolder(usb.devices().c_str());

    Worker worker;
    worker.init(0);
    // The settings page passes what it shows: the type's stored port (none for the bootloader
    // board, which is then looked for on every port) and the processor.
    const struct {
        const char* type;
        std::string port;
        int found;
    } searches[] = {{"kelvoUsb2", duoPort, 1}, {"kelvoUsbPro", proPort, 1}, {"kelvoControl", "", 0},
                    {"kelvoUsbMini", miniPort, 1}};
    const road::Clock::time_point start = road::Clock::now();
    for (const auto& search : searches) {
        const road::Clock::time_point begun = road::Clock::now();
        const int found = worker.suche(search.type, search.port.c_str(), "ATmega328P");
        std::printf("%-13s %.3f s\n", search.type, road::seconds(begun));
        SString text;
        while (worker.outputManager.getNext(text, 0)) {
        }
        if (found != search.found)
            return std::fprintf(stderr, "search: %s: %d\n%s\n", search.type, found, text.getBuffer()), 1;
    }
    const double total = road::seconds(start);
    std::printf("alle Suchen: %.3f s\n", total);
    std::printf("%.3f\n", total);
    return 0;
}
