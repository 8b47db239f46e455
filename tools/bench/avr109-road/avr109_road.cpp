// Benchmark: a 28 KiB image written and verified through SAvrProg911 against `avrdude -c avr109`,
// each on a fresh simulated ATmega328P with our AVR109 bootloader at 115200 Bd.
// Prints the median times and, last, the ratio driver / avrdude (goal: at most 1.0).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../RoadBench.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "device/SAvrBoardData.h"
#include "device/SAvrProg911.h"
#include "device/SComPort.h"
#include "rig/SimBoard.h"

namespace {

rig::SimBoard::Config bootloaderBoard()
{
    rig::SimBoard::Config config;
    config.images = {rig::SimBoard::firmware("avr109_atmega328p_115200.hex")};
    return config;
}

}  // namespace

int main()
{
    const std::string folder = road::setUp();
    const std::string imagePath = folder + "/image.bin";
    const SMem image = road::randomImage(28 * 1024);
    const char* bytes = reinterpret_cast<const char*>(image.getBuffer());
    const size_t size = static_cast<size_t>(image.getSize());
    if (FILE* f = std::fopen(imagePath.c_str(), "wb")) {
        std::fwrite(bytes, 1, size, f);
        std::fclose(f);
    }

    const int rounds = 3;
    std::vector<double> avrdudeTimes, driverTimes;
    for (int round = 0; round < rounds; ++round) {
        {
            rig::SimBoard board(bootloaderBoard());
            if (!board.start())
                return std::fprintf(stderr, "avr109-road: %s\n", board.error().c_str()), 1;
            const road::Clock::time_point start = road::Clock::now();
            const int status = road::byHand({"/usr/bin/avrdude", "-p", "m328p", "-c", "avr109", "-b", "115200", "-P",
                                              board.port(), "-U", "flash:w:" + imagePath + ":r"},
                                             folder + "/avrdude.log");
            avrdudeTimes.push_back(road::seconds(start));
            if (status != 0)
                return std::fprintf(stderr, "avr109-road: avrdude: %d\n", status), 1;
        }
        {
            rig::SimBoard board(bootloaderBoard());
            if (!board.start())
                return std::fprintf(stderr, "avr109-road: %s\n", board.error().c_str()), 1;
            const road::Clock::time_point start = road::Clock::now();
            SComPort port;
            port.settings.fromString((board.port() + ",115200,N,8,1").c_str());
            if (!port.open("", nullptr))
                return std::fprintf(stderr, "avr109-road: %s\n", port.errorText.getBuffer()), 1;
            SAvrBoardData record;
            record.serialPort = &port;
            SAvrProg911 prog(&record);
            SMapStringToMem jobs;
            jobs.setAt("write-flash", image);
            const int ok = prog.execute(jobs);
            port.close(0);
            driverTimes.push_back(road::seconds(start));
            if (!ok)
                return std::fprintf(stderr, "avr109-road: %s\n", prog.errorText.getBuffer()), 1;
            board.stop();
            if (board.flash().size() < size ||
                !std::equal(bytes, bytes + size, reinterpret_cast<const char*>(board.flash().data())))
                return std::fprintf(stderr, "avr109-road: flash differs\n"), 1;
        }
    }
    std::filesystem::remove_all(folder);
    const double avrdude = road::median(avrdudeTimes), driver = road::median(driverTimes);
    std::printf("avrdude -c avr109: %.2f s (median of %d)\n", avrdude, rounds);
    std::printf("SAvrProg911:       %.2f s (median of %d)\n", driver, rounds);
    std::printf("ratio driver/avrdude: %.3f\n", driver / avrdude);
    return 0;
}
