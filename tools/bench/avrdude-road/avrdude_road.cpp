// Benchmark: a 28 KiB image written and verified through SAvrProgDude, against the same avrdude
// command run by hand, each on a fresh simulated ATmega328P with optiboot at 115200 Bd.
// Prints the median times and, last, the ratio runner / by hand (goal: at most 1.05).
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "KIV_SYSTEM/SMapStringToMem.h"
#include "TELBO_BRENNIX_PKG/OutputManager.h"
#include "device/SAvrBoardData.h"
#include "device/SAvrProgDude.h"
#include "device/SHexFile.h"
#include "gui/SResources.h"
#include "platform/UiThread.h"
#include "rig/SimBoard.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// avrdude as a user starts it, its output into a log file; its exit status.
int byHand(const std::vector<std::string>& args, const std::string& log)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid;
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

rig::SimBoard::Config optibootBoard()
{
    rig::SimBoard::Config config;
    config.mcu = "atmega328p";
    config.images = {rig::SimBoard::firmware("optiboot_atmega328.hex")};
    return config;
}

}  // namespace

int main()
{
    platform::initUiThread();
    char folderPattern[] = "/tmp/pendrix-bench-XXXXXX";
    std::string folder = mkdtemp(folderPattern);
    resourceArchiveMarker[10] = '0';
    globalResources.setProgramDirectory(folder.c_str());
    globalResources.init();
    globalResources.addResourcePath(PENDRIX_GENERATED_RESOURCES);
    // Read-only, so that nothing is saved into the folder, which is gone by then.
    globalResources.resourceIni.open((folder + "/KIV-Resourcen/resource.ini").c_str(), 0, 1);

    SMem image(28 * 1024);
    std::mt19937 random(28);
    for (int i = 0; i < image.getSize(); ++i)
        image.getBuffer()[i] = static_cast<unsigned char>(random());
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
            rig::SimBoard board(optibootBoard());
            if (!board.start())
                return std::fprintf(stderr, "avrdude-road: %s\n", board.error().c_str()), 1;
            Clock::time_point start = Clock::now();
            int status = byHand({"/usr/bin/avrdude", "-p", "ATmega328P", "-c", "arduino", "-P", board.port(), "-U",
                                 "flash:w:" + imagePath + ":i"},
                                folder + "/hand.log");
            handTimes.push_back(seconds(start));
            if (status != 0)
                return std::fprintf(stderr, "avrdude-road: avrdude von Hand: %d\n", status), 1;
        }
        {
            rig::SimBoard board(optibootBoard());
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
            Clock::time_point start = Clock::now();
            int ok = dude.execute(jobs);
            runnerTimes.push_back(seconds(start));
            if (!ok)
                return std::fprintf(stderr, "avrdude-road: %s\n", dude.errorText.getBuffer()), 1;
        }
        std::printf("Runde %d: von Hand %.3f s, SAvrProgDude %.3f s\n", round + 1, handTimes.back(),
                    runnerTimes.back());
    }
    double hand = median(handTimes);
    double runner = median(runnerTimes);
    std::printf("Median: von Hand %.3f s, SAvrProgDude %.3f s\n", hand, runner);
    std::printf("%.3f\n", runner / hand);
    std::filesystem::remove_all(folder);
    return 0;
}
