// The test centre under load: the simulated board sends its counter for 30 s at 500000 and at 115200 Bd
// into the receive buffer, read by the text, number and plot views side by side and recorded as
// hexadecimal text; beside it, a plain read of the same line into a file. Figures per rate: bytes lost
// (gaps in the recorded counter, bytes received but not recorded, bytes a view did not read), the
// processor time of the program as a share of one core, the slowest view repaint. Run under Xvfb; the
// last line is the highest processor share in percent.
#include <fcntl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../BenchSteps.h"
#include "DATA_DISPLAY/DisplayDigit.h"
#include "DATA_DISPLAY/DisplayOszi.h"
#include "DATA_DISPLAY/DisplayText.h"
#include "DATA_DISPLAY/InputBufferLogged.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "gui/SFrameWindow.h"
#include "platform/MainContext.h"
#include "rig/TestCentreBoard.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int seconds = 30;

double slowestPaintMs = 0;

// A view whose every paint is timed.
template <typename View>
class Timed : public View {
public:
    void onPaint(SDevice* paintDevice) override
    {
        const Clock::time_point start = Clock::now();
        View::onPaint(paintDevice);
        slowestPaintMs =
            std::max(slowestPaintMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
};

class Frame : public SFrameWindow {
public:
    Frame()
    {
        showBadge = 0;
        designedRect.set(0, 0, 1200, 600, 0);
        style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    }
    const char* className() const override { return "Lastrahmen"; }
};

double processorSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The bytes of a recording in hexadecimal text ("0x3F " per byte, CR LF between lines).
std::string fromHexText(const std::string& text)
{
    std::string bytes;
    for (size_t at = text.find("0x"); at != std::string::npos; at = text.find("0x", at + 4))
        bytes += static_cast<char>(std::stoi(text.substr(at + 2, 2), nullptr, 16));
    return bytes;
}

// Bytes missing from a counter: every step that is not one.
long counterGaps(const std::string& bytes)
{
    long gaps = 0;
    for (size_t i = 1; i < bytes.size(); ++i)
        gaps += (static_cast<unsigned char>(bytes[i]) - static_cast<unsigned char>(bytes[i - 1]) - 1) & 0xFF;
    return gaps;
}

struct Figures {
    long received = 0;
    long lost = 0;
    double share = 0;  // of one core, percent
    double slowestMs = 0;
};

// The counter for 30 s through the receive buffer, the views and the recording.
Figures runOurs(int baud, const std::string& folder)
{
    rig::SimBoard board(rig::testCentreBoard(baud));
    if (!board.start()) {
        std::fprintf(stderr, "%s\n", board.error().c_str());
        std::exit(1);
    }
    const std::string file = folder + "/aufnahme-" + std::to_string(baud) + ".txt";
    InputBufferLogged buffer;
    buffer.setBufferSize(102400);
    buffer.setLogging(1, file.c_str(), "HEX", 16);
    Frame frame;
    Timed<DisplayText> text;
    Timed<DisplayDigit> digits;
    Timed<DisplayOszi> plot;
    frame.create(nullptr);
    plot.settings.fontSize = 8;
    plot.valueLimit = 256;
    text.scrollToEnd = digits.scrollToEnd = 1;
    Display* views[] = {&text, &digits, &plot};
    for (int i = 0; i < 3; ++i) {
        views[i]->inputBuffer = &buffer;
        views[i]->createCtrl(&frame, "", i * 400, 0, 390, 560, 0);
    }
    buffer.initProg("UNKNOWN", "ATmega8", "unknown", "");
    buffer.connectProg();
    buffer.connect();
    if (!buffer.connectData((board.port() + "," + std::to_string(baud) + ",N,8,1").c_str(), 0)) {
        std::fprintf(stderr, "no data connection at %d Bd\n", baud);
        std::exit(1);
    }
    platform::pumpMessagesUntil([] { return false; }, 500);
    slowestPaintMs = 0;

    const Clock::time_point start = Clock::now();
    const double before = processorSeconds(RUSAGE_SELF);
    buffer.sendData(static_cast<char>(TC_COUNTER));
    platform::pumpMessagesUntil([] { return false; }, seconds * 1000);
    buffer.sendData(static_cast<char>(TC_QUIET));
    // Drained once nothing more comes for a while.
    for (long long last = -1; last != buffer.getDroppedCount() + buffer.getCount();) {
        last = buffer.getDroppedCount() + buffer.getCount();
        platform::pumpMessagesUntil([] { return false; }, 300);
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    Figures figures;
    figures.share = 100 * (processorSeconds(RUSAGE_SELF) - before) / wall;
    figures.slowestMs = slowestPaintMs;

    const long total = buffer.getDroppedCount() + buffer.getCount();
    long unread = 0;
    for (Display* view : views)
        unread += total - view->readIndex;
    buffer.disconnect();
    buffer.SAvrBoard::disconnect();
    buffer.closeLog();
    const std::string recorded = fromHexText(fileBytes(file));
    figures.received = total;
    figures.lost = counterGaps(recorded) + (total - long(recorded.size())) + unread;
    return figures;
}

// The same line read by a plain loop into a file, on this thread.
Figures runPlain(int baud, const std::string& folder)
{
    rig::SimBoard board(rig::testCentreBoard(baud));
    if (!board.start()) {
        std::fprintf(stderr, "%s\n", board.error().c_str());
        std::exit(1);
    }
    const int line = open(board.port().c_str(), O_RDWR | O_NOCTTY);
    termios settings{};
    tcgetattr(line, &settings);
    cfmakeraw(&settings);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 1;
    tcsetattr(line, TCSANOW, &settings);
    std::ofstream out(folder + "/schlicht-" + std::to_string(baud) + ".bin", std::ios::binary);
    std::string bytes;
    const Clock::time_point start = Clock::now();
    const double before = processorSeconds(RUSAGE_THREAD);
    const char command = static_cast<char>(TC_COUNTER);
    if (write(line, &command, 1) != 1)
        std::exit(1);
    char chunk[4096];
    bool quieted = false;
    for (Clock::time_point lastByte = Clock::now(); Clock::now() - lastByte < std::chrono::milliseconds(300);) {
        if (!quieted && Clock::now() - start > std::chrono::seconds(seconds)) {
            const char quiet = static_cast<char>(TC_QUIET);
            quieted = write(line, &quiet, 1) == 1;
        }
        const ssize_t n = read(line, chunk, sizeof chunk);
        if (n > 0) {
            out.write(chunk, n);
            bytes.append(chunk, size_t(n));
            lastByte = Clock::now();
        } else if (!quieted) {
            lastByte = Clock::now();
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    close(line);
    Figures figures;
    figures.share = 100 * (processorSeconds(RUSAGE_THREAD) - before) / wall;
    figures.received = long(bytes.size());
    figures.lost = counterGaps(bytes);
    return figures;
}

}  // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Boxes go to standard error; the board connection looks the processor up in the MCU database.
    const std::string folder = road::setUpWithPages(PENDRIX_GENERATED_RESOURCES);
    avrMcuXml.init();
    double highest = 0;
    for (int baud : {500000, 115200}) {
        const Figures ours = runOurs(baud, folder);
        const Figures plain = runPlain(baud, folder);
        std::printf("%d Bd, %d s: Testzentrum %ld Bytes, %ld verloren, Prozessor %.1f %%, langsamstes Zeichnen "
                    "%.1f ms; schlichtes Lesen %ld Bytes, %ld verloren, Prozessor %.1f %%\n",
                    baud, seconds, ours.received, ours.lost, ours.share, ours.slowestMs, plain.received, plain.lost,
                    plain.share);
        highest = std::max(highest, ours.share);
    }
    std::filesystem::remove_all(folder);
    std::printf("%.1f\n", highest);
    return 0;
}
