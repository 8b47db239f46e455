// Benchmark: a 28 KiB image written and verified through SAvrProg911 against `avrdude -c avr109`,
// each on a fresh simulated ATmega328P with our AVR109 bootloader at 115200 Bd.
// Prints the median times and, last, the ratio driver / avrdude (goal: at most 1.0).
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "KIV_SYSTEM/SMapStringToMem.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "device/SAvrBoardData.h"
#include "device/SAvrProg911.h"
#include "device/SComPort.h"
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

int run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

rig::SimBoard::Config bootloaderBoard()
{
    rig::SimBoard::Config config;
    config.images = {rig::SimBoard::firmware("avr109_atmega328p_115200.hex")};
    return config;
}

}  // namespace

int main()
{
    platform::initUiThread();
    char folderPattern[] = "/tmp/pendrix-bench-XXXXXX";
    const std::string folder = mkdtemp(folderPattern);
    const std::string imagePath = folder + "/image.bin";
    std::string bytes(28 * 1024, '\0');
    std::mt19937 random(28);
    for (auto& b : bytes)
        b = static_cast<char>(random());
    if (FILE* f = std::fopen(imagePath.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    SMem image(0);
    image.append(bytes.data(), static_cast<int>(bytes.size()));

    const int rounds = 3;
    std::vector<double> avrdudeTimes, driverTimes;
    for (int round = 0; round < rounds; ++round) {
        {
            rig::SimBoard board(bootloaderBoard());
            if (!board.start())
                return std::fprintf(stderr, "avr109-road: %s\n", board.error().c_str()), 1;
            const Clock::time_point start = Clock::now();
            const int status = run({"/usr/bin/avrdude", "-p", "m328p", "-c", "avr109", "-b", "115200", "-P",
                                    board.port(), "-U", "flash:w:" + imagePath + ":r"});
            avrdudeTimes.push_back(seconds(start));
            if (status != 0)
                return std::fprintf(stderr, "avr109-road: avrdude: %d\n", status), 1;
        }
        {
            rig::SimBoard board(bootloaderBoard());
            if (!board.start())
                return std::fprintf(stderr, "avr109-road: %s\n", board.error().c_str()), 1;
            const Clock::time_point start = Clock::now();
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
            driverTimes.push_back(seconds(start));
            if (!ok)
                return std::fprintf(stderr, "avr109-road: %s\n", prog.errorText.getBuffer()), 1;
            board.stop();
            if (board.flash().size() < bytes.size() || !std::equal(bytes.begin(), bytes.end(),
                                                                   reinterpret_cast<const char*>(board.flash().data())))
                return std::fprintf(stderr, "avr109-road: flash differs\n"), 1;
        }
    }
    std::filesystem::remove_all(folder);
    const double avrdude = median(avrdudeTimes), driver = median(driverTimes);
    std::printf("avrdude -c avr109: %.2f s (median of %d)\n", avrdude, rounds);
    std::printf("SAvrProg911:       %.2f s (median of %d)\n", driver, rounds);
    std::printf("ratio driver/avrdude: %.3f\n", driver / avrdude);
    return 0;
}
