// Benchmark: a 28 KiB image written and verified through SAvrProgDude, against the same avrdude
// command run by hand, each on a fresh simulated ATmega328P with optiboot at 115200 Bd.
// Prints the median times and, last, the ratio runner / by hand (goal: at most 1.05).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "../RoadBench.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "TELBO_BRENNIX_PKG/OutputManager.h"
#include "device/SAvrBoardData.h"
#include "device/SAvrProgDude.h"
#include "device/SHexFile.h"

int main()
{
    const std::string folder = road::setUp();
    const SMem image = road::randomImage(28 * 1024);
    std::string imagePath = folder + "/image.hex";
    SHexFile hex;
    if (!hex.write(imagePath.c_str(), image)) {
        std::fprintf(stderr, "avrdude-road: %s\n", hex.getErrorText().getBuffer());
        return 1;
    }

    const int rounds = 5;
    std::vector<double> handTimes, runnerTimes;
    for (int round = 0; round < rounds; ++round) {
        {
            rig::SimBoard board(road::optibootBoard());
            if (!board.start())
                return std::fprintf(stderr, "avrdude-road: %s\n", board.error().c_str()), 1;
            road::Clock::time_point start = road::Clock::now();
            int status = road::byHand({"/usr/bin/avrdude", "-p", "ATmega328P", "-c", "arduino", "-P", board.port(),
                                       "-U", "flash:w:" + imagePath + ":i"},
                                      folder + "/hand.log");
            handTimes.push_back(road::seconds(start));
            if (status != 0)
                return std::fprintf(stderr, "avrdude-road: avrdude von Hand: %d\n", status), 1;
        }
        {
            rig::SimBoard board(road::optibootBoard());
            if (!board.start())
                return std::fprintf(stderr, "avrdude-road: %s\n", board.error().c_str()), 1;
            OutputManager manager;
            SAvrBoardData record;
            record.programmerName = "arduino";
            record.mcuName = "ATmega328P";
            record.portSettings = (board.port() + ",115200").c_str();
            record.outputAgent = &manager;
            SAvrProgDude dude(&record);
            SMapStringToMem jobs;
            jobs.setAt("write-flash-file", SMem(SString(imagePath.c_str())));
            road::Clock::time_point start = road::Clock::now();
            int ok = dude.execute(jobs);
            runnerTimes.push_back(road::seconds(start));
            if (!ok)
                return std::fprintf(stderr, "avrdude-road: %s\n", dude.errorText.getBuffer()), 1;
        }
        std::printf("Runde %d: von Hand %.3f s, SAvrProgDude %.3f s\n", round + 1, handTimes.back(),
                    runnerTimes.back());
    }
    double hand = road::median(handTimes);
    double runner = road::median(runnerTimes);
    std::printf("Median: von Hand %.3f s, SAvrProgDude %.3f s\n", hand, runner);
    std::printf("%.3f\n", runner / hand);
    std::filesystem::remove_all(folder);
    return 0;
}
