// Benchmark: 32 KiB written and verified through KelvoUsbMiniStk500, against avrdude -c stk500v2, both
// through the STK500v2 peer behind the command channel, paced at 115200 Bd.
// Prints the median times and, last, the ratio driver / avrdude (goal: at most 1.0).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../RoadBench.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "TELBO_BRENNIX_PKG/KelvoUsbMiniStk500.h"
#include "TELBO_BRENNIX_PKG/OutputManager.h"
#include "rig/SimBoard.h"

namespace {

rig::SimBoard::Config peer()
{
    rig::SimBoard::Config config;
    config.peer = {rig::SimBoard::programmerPeer(), "--protocol", "stk500v2", "--chip", "atmega328p", "--channel",
                   "--pace", "115200"};
    return config;
}

}  // namespace

int main()
{
    const std::string folder = road::setUp();
    const SMem image = road::randomImage(32 * 1024);
    const std::string imagePath = folder + "/image.bin";
    std::ofstream(imagePath, std::ios::binary).write(reinterpret_cast<const char*>(image.getBuffer()), image.getSize());

    const int rounds = 3;
    std::vector<double> handTimes, driverTimes;
    for (int round = 0; round < rounds; ++round) {
        {
            rig::SimBoard board(peer());
            if (!board.start())
                return std::fprintf(stderr, "stk500-road: %s\n", board.error().c_str()), 1;
            const auto start = road::Clock::now();
            const int status = road::byHand({"/usr/bin/avrdude", "-p", "m328p", "-c", "stk500v2", "-b", "115200", "-P",
                                             board.port(), "-U", "flash:w:" + imagePath + ":r"},
                                            folder + "/hand.log");
            handTimes.push_back(road::seconds(start));
            if (status != 0)
                return std::fprintf(stderr, "stk500-road: avrdude: %d\n", status), 1;
        }
        {
            rig::SimBoard board(peer());
            if (!board.start())
                return std::fprintf(stderr, "stk500-road: %s\n", board.error().c_str()), 1;
            OutputManager manager;
            KelvoUsbMiniStk500 driver;
            SMapStringToString settings;
            settings["port"] = board.port().c_str();
            settings["comConfig"] = (board.port() + ",115200").c_str();
            settings["mcu"] = "ATmega328P";
            driver.config(settings);
            driver.manager = &manager;
            SMapStringToMem data;
            data.setAt("flash", image);
            const auto start = road::Clock::now();
            const int ok = driver.connect() && driver.writeData(data);
            driver.disconnect();
            driverTimes.push_back(road::seconds(start));
            if (!ok)
                return std::fprintf(stderr, "stk500-road: Treiber: Status %d\n", driver.getStatus()), 1;
        }
    }
    const double hand = road::median(handTimes), driver = road::median(driverTimes);
    std::printf("avrdude -c stk500v2: %.3f s\n", hand);
    std::printf("KelvoUsbMiniStk500:  %.3f s\n", driver);
    std::printf("ratio driver / avrdude: %.3f\n", driver / hand);
    return 0;
}
