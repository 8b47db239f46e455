// Benchmark: a blink build (ELF) burnt through Worker::brenne into a fresh simulated ATmega328P with
// optiboot, against the same steps typed by hand: avr-objcopy splits the flash out of the ELF, then
// one avrdude run writes it, with the Worker's options. Prints the median times and, last, the ratio
// Worker / by hand (goal: at most 1.05).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../RoadBench.h"
#include "TELBO_BRENNIX_PKG/Worker.h"

int main()
{
    const std::string folder = road::setUp();
    const std::string elf = rig::SimBoard::firmware("workflow_demo_atmega328p.elf");
    const std::string flash = folder + "/flash.hex";
    Worker worker;
    worker.init(0);

    const int rounds = 5;
    std::vector<double> handTimes, workerTimes;
    for (int round = 0; round < rounds; ++round) {
        {
            rig::SimBoard board(road::optibootBoard());
            if (!board.start())
                return std::fprintf(stderr, "burn-road: %s\n", board.error().c_str()), 1;
            road::Clock::time_point start = road::Clock::now();
            int split = road::byHand({"/usr/bin/avr-objcopy", "-R", ".eeprom", "-R", ".fuse", "-R", ".lock", "-O",
                                      "ihex", elf, flash},
                                     folder + "/objcopy.log");
            int burnt = road::byHand({"/usr/bin/avrdude", "-p", "ATmega328P", "-c", "arduino", "-P", board.port(), "-U",
                                      "flash:w:" + flash + ":a", "-q", "-q"},
                                     folder + "/hand.log");
            handTimes.push_back(road::seconds(start));
            if (split != 0 || burnt != 0)
                return std::fprintf(stderr, "burn-road: von Hand: %d %d\n", split, burnt), 1;
        }
        {
            rig::SimBoard board(road::optibootBoard());
            if (!board.start())
                return std::fprintf(stderr, "burn-road: %s\n", board.error().c_str()), 1;
            for (const auto& [key, value] : {std::pair<const char*, std::string>{"board", "arduino"},
                                             {"mcu", "ATmega328P"},
                                             {"portSonst", board.port()},
                                             {"chkFlash", "TRUE"},
                                             {"dateiFlash", elf}})
                worker.config.set(key, value.c_str());
            road::Clock::time_point start = road::Clock::now();
            int ok = worker.brenne();
            workerTimes.push_back(road::seconds(start));
            SString text;
            while (worker.outputManager.getNext(text, 0)) {
            }
            if (!ok)
                return std::fprintf(stderr, "burn-road: Worker::brenne fehlgeschlagen\n%s\n", text.getBuffer()), 1;
        }
        std::printf("Runde %d: von Hand %.3f s, Worker %.3f s\n", round + 1, handTimes.back(), workerTimes.back());
    }
    double hand = road::median(handTimes);
    double burn = road::median(workerTimes);
    std::printf("Median: von Hand %.3f s, Worker %.3f s\n", hand, burn);
    std::printf("%.3f\n", burn / hand);
    std::filesystem::remove_all(folder);
    return 0;
}
