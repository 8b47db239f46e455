// Starts simboard with posix_spawn, waits for its port link on inotify, and reads its dumps.
#include "rig/SimBoard.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/StartChild.h"

namespace rig {

namespace {

std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int remainingMs(std::chrono::steady_clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

SimBoard::SimBoard(Config c) : config(std::move(c)) {}

SimBoard::~SimBoard()
{
    if (pid > 0)
        stop();
    if (pidFd >= 0)
        close(pidFd);
    if (!folderPath.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folderPath, ignored);
    }
}

std::string SimBoard::firmware(const std::string& name)
{
    return std::string(PENDRIX_RIG_FIRMWARE) + "/" + name;
}

std::string SimBoard::programmerPeer()
{
    return PENDRIX_PROGRAMMER_PEER;
}

std::string SimBoard::registerReader()
{
    return PENDRIX_SIMREGS;
}

std::string SimBoard::stk500v2Mega2560()
{
    return "/usr/share/arduino/hardware/arduino/avr/bootloaders/stk500v2/stk500boot_v2_mega2560.hex";
}

std::string SimBoard::log() const
{
    std::ifstream in(folderPath + "/board.log");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool SimBoard::start(int timeoutMs)
{
    char pattern[] = "/tmp/simboard-XXXXXX";
    if (!mkdtemp(pattern)) {
        errorText = std::string("mkdtemp: ") + std::strerror(errno);
        return false;
    }
    folderPath = pattern;
    portPath = folderPath + "/port";

    std::vector<std::string> args = config.peer;
    if (args.empty())
        args = {PENDRIX_SIMBOARD, "--mcu", config.mcu, "--freq", std::to_string(config.frequency)};
    args.insert(args.end(), {"--pty", portPath, "--flash-out", folderPath + "/flash.bin", "--eeprom-out",
                             folderPath + "/eeprom.bin", "--fuses-out", folderPath + "/fuses.bin"});
    if (!config.flash.empty()) {
        writeBytes(folderPath + "/flash-in.bin", config.flash);
        args.insert(args.end(), {"--flash-in", folderPath + "/flash-in.bin"});
    }
    if (!config.eeprom.empty()) {
        writeBytes(folderPath + "/eeprom-in.bin", config.eeprom);
        args.insert(args.end(), {"--eeprom-in", folderPath + "/eeprom-in.bin"});
    }
    if (!config.waitOpen)
        args.push_back("--no-wait");
    args.insert(args.end(), config.images.begin(), config.images.end());

    // Watch the folder before the board can make its link, so no event is missed.
    int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || inotify_add_watch(watch, folderPath.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
        errorText = std::string("inotify: ") + std::strerror(errno);
        if (watch >= 0)
            close(watch);
        return false;
    }

    int rc = 0;
    pid = testsupport::startChild(args, "/dev/null", folderPath + "/board.log", &rc);
    if (pid < 0) {
        close(watch);
        errorText = std::string("posix_spawn: ") + std::strerror(rc);
        return false;
    }
    pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));

    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool linked = false;
    while (!linked) {
        if (access(portPath.c_str(), F_OK) == 0) {
            linked = true;
            break;
        }
        pollfd fds[2] = {{watch, POLLIN, 0}, {pidFd, POLLIN, 0}};
        int n = poll(fds, pidFd >= 0 ? 2 : 1, remainingMs(deadline));
        if (n == 0)
            break;
        if (n < 0 && errno != EINTR)
            break;
        char events[4096];
        while (read(watch, events, sizeof events) > 0) {
        }
        if (pidFd >= 0 && (fds[1].revents & POLLIN))
            break;
    }
    close(watch);
    if (!linked) {
        // A firmware that stops at once can end the board before its link is seen.
        if (waitExit(0) && status == 0)
            return true;
        stop();
        errorText = "the board did not come up: " + log();
        return false;
    }
    return true;
}

void SimBoard::reap(int rawStatus)
{
    pid = -1;
    status = WIFEXITED(rawStatus) ? WEXITSTATUS(rawStatus) : 128 + WTERMSIG(rawStatus);
    flashDump = readBytes(folderPath + "/flash.bin");
    eepromDump = readBytes(folderPath + "/eeprom.bin");
    fusesDump = readBytes(folderPath + "/fuses.bin");
}

int SimBoard::stop()
{
    if (pid <= 0)
        return status;
    kill(pid, SIGTERM);
    int rawStatus = 0;
    while (waitpid(pid, &rawStatus, 0) < 0 && errno == EINTR) {
    }
    reap(rawStatus);
    return status;
}

bool SimBoard::waitExit(int timeoutMs)
{
    if (pid <= 0)
        return true;
    if (pidFd >= 0) {
        pollfd p = {pidFd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
    }
    int rawStatus = 0;
    pid_t r = waitpid(pid, &rawStatus, pidFd >= 0 ? 0 : WNOHANG);
    if (r != pid)
        return false;
    reap(rawStatus);
    return true;
}

}  // namespace rig
