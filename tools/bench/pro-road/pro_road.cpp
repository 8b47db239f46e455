// Benchmark: 32 KiB written and verified through KelvoUsbPro (writeData on a connected driver) with the Pro
// peer paced at 500000 Bd, against the time its bytes need on the line (10 bits per byte, both
// directions, as the peer counted them).
// Prints the times and, last, the ratio driver / line time (goal: at most 1.3).
#include <cstdio>
#include <string>
#include <vector>

#include "../RoadBench.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "TELBO_BRENNIX_PKG/KelvoUsbPro.h"
#include "TELBO_BRENNIX_PKG/OutputManager.h"
#include "rig/SimBoard.h"

int main()
{
    road::setUp();
    const SMem image = road::randomImage(32 * 1024);
    const int rounds = 3;
    std::vector<double> driverTimes, lineTimes;
    for (int round = 0; round < rounds; ++round) {
        rig::SimBoard::Config config;
        config.peer = {rig::SimBoard::programmerPeer(), "--protocol", "pro", "--chip", "atmega328p", "--pace", "500000"};
        rig::SimBoard board(config);
        if (!board.start())
            return std::fprintf(stderr, "pro-road: %s\n", board.error().c_str()), 1;
        OutputManager manager;
        KelvoUsbPro driver;
        SMapStringToString settings;
        settings["port"] = board.port().c_str();
        settings["comConfig"] = (board.port() + ",500000").c_str();
        driver.config(settings);
        driver.manager = &manager;
        SMapStringToMem data;
        data.setAt("flash", image);
        if (!driver.connect())
            return std::fprintf(stderr, "pro-road: keine Verbindung\n"), 1;
        const auto start = road::Clock::now();
        const int ok = driver.writeData(data);
        driverTimes.push_back(road::seconds(start));
        driver.disconnect();
        if (!ok)
            return std::fprintf(stderr, "pro-road: Treiber: Status %d\n", driver.getStatus()), 1;
        board.stop();
        const double line = road::lineSeconds(board, 500000);
        if (line < 0)
            return std::fprintf(stderr, "pro-road: keine Bytezahlen vom Peer\n"), 1;
        lineTimes.push_back(line);
    }
    const double driver = road::median(driverTimes), line = road::median(lineTimes);
    std::printf("line time:   %.3f s\n", line);
    std::printf("KelvoUsbPro: %.3f s\n", driver);
    std::printf("ratio driver / line time: %.3f\n", driver / line);
    return 0;
}
