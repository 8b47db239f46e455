// Benchmark: reads and writes a 256 KiB image as Intel HEX files; prints MB/s of HEX text, the slower of the two last.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "device/SHexFile.h"

namespace {

// Runs work until at least half a second has passed; seconds per run.
template <typename Work>
double timePerRun(Work work)
{
    using Clock = std::chrono::steady_clock;
    int runs = 0;
    auto start = Clock::now();
    std::chrono::duration<double> elapsed{};
    do {
        if (!work()) {
            std::fprintf(stderr, "bench_hex: a run failed\n");
            std::exit(1);
        }
        ++runs;
        elapsed = Clock::now() - start;
    } while (elapsed.count() < 0.5);
    return elapsed.count() / runs;
}

}  // namespace

int main()
{
    const int size = 256 * 1024;
    SMem image(size);
    std::mt19937 random(1);
    for (int i = 0; i < size; ++i)
        image.getBuffer()[i] = static_cast<unsigned char>(random());

    char folder[] = "/tmp/bench-hex-XXXXXX";
    if (!mkdtemp(folder))
        return 1;
    const std::string path = std::string(folder) + "/image.hex";
    SHexFile hex;
    if (!hex.write(path.c_str(), image))
        return 1;
    const double textMb = static_cast<double>(SHexFile::format(image).getLength()) / 1e6;

    double writeSeconds = timePerRun([&] { return hex.write(path.c_str(), image); });
    double readSeconds = timePerRun([&] {
        SMem back(0);
        return hex.read(path.c_str(), back) && back.getSize() == size;
    });
    unlink(path.c_str());
    rmdir(folder);

    double writeRate = textMb / writeSeconds;
    double readRate = textMb / readSeconds;
    std::printf("HEX text of a 256 KiB image: %.2f MB\n", textMb);
    std::printf("write: %.1f MB/s\n", writeRate);
    std::printf("read: %.1f MB/s\n", readRate);
    std::printf("hex read/write MB/s (slower of the two, goal >= 50): %.1f\n", readRate < writeRate ? readRate : writeRate);
    return 0;
}
