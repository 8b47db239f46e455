// Benchmark: 8 KiB of flash burnt through the Worker's KVU Pro road (connect with the processor
// check, write, checksum, leave) with the Pro peer paced at 500000 Bd, against the time the bytes
// of that exchange need on the line (10 bits per byte, both directions, as the peer counted them).
// Prints the times and, last, the ratio road / line time (goal: at most 2.0).
#include <cstdio>
#include <string>
#include <vector>

#include "../RoadBench.h"
#include "KIV_SYSTEM/SFile.h"
#include "TELBO_BRENNIX_PKG/Worker.h"

int main()
{
    const std::string folder = road::setUp();
    const std::string image = folder + "/image.bin";
    SFile::writeFile(image.c_str(), road::randomImage(8 * 1024));
    Worker worker;
    worker.init(0);
    worker.config.set("mcu", "ATmega328P");
    const int rounds = 3;
    std::vector<double> roadTimes, lineTimes;
    for (int round = 0; round < rounds; ++round) {
        rig::SimBoard::Config config;
        config.peer = {rig::SimBoard::programmerPeer(), "--protocol", "pro", "--chip", "atmega328p", "--pace", "500000"};
        rig::SimBoard board(config);
        if (!board.start())
            return std::fprintf(stderr, "pro-burn: %s\n", board.error().c_str()), 1;
        worker.config.set("priorityPort", board.port().c_str());
        const road::Clock::time_point start = road::Clock::now();
        const int ok = worker.brenneKelvoUsbPro(image.c_str(), "", "");
        roadTimes.push_back(road::seconds(start));
        SString text;
        while (worker.outputManager.getNext(text, 0)) {
        }
        if (!ok)
            return std::fprintf(stderr, "pro-burn: Worker::brenneKelvoUsbPro fehlgeschlagen\n%s\n", text.getBuffer()), 1;
        board.stop();
        const double line = road::lineSeconds(board, 500000);
        if (line < 0)
            return std::fprintf(stderr, "pro-burn: keine Bytezahlen vom Peer\n"), 1;
        lineTimes.push_back(line);
        std::printf("Runde %d: Leitung %.3f s, Worker %.3f s\n", round + 1, lineTimes.back(), roadTimes.back());
    }
    const double burn = road::median(roadTimes), line = road::median(lineTimes);
    std::printf("Median: Leitung %.3f s, Worker %.3f s\n", line, burn);
    std::printf("%.3f\n", burn / line);
    return 0;
}
