// Benchmark: colours a 50,000-line C source with the C schema on the colouring thread, then retypes one character.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "KIV_COLOREDIT/SceLineList.h"
#include "KIV_COLOREDIT_SYNTAX/SceSyntaxTread.h"
#include "KIV_COLOREDIT_SYNTAX/SceSyntaxWatcher.h"
#include "KIV_SYSTEM/SFileIni.h"

namespace {

constexpr int lineCount = 50000;

// Counts the lines the thread asks to repaint.
struct CountingWatcher : SceSyntaxWatcher {
    std::atomic<int> repainted{0};
    void invalidateLines(int, int count, int) override { repainted += count; }
    int updateKeywords() override { return 0; }
};

// The sample source repeated until the text has lineCount lines.
std::string generatedSource()
{
    std::ifstream in(PENDRIX_C_SAMPLE);
    std::stringstream sample;
    sample << in.rdbuf();
    std::string lines = sample.str();
    int sampleLines = 0;
    for (char c : lines)
        sampleLines += c == '\n';
    std::string text;
    int made = 0;
    while (made + sampleLines <= lineCount) {
        text += lines;
        made += sampleLines;
    }
    std::istringstream rest(lines);
    for (std::string line; made < lineCount - 1 && std::getline(rest, line); ++made)
        text += line + "\n";
    text += "/* end */";
    return text;
}

// Runs the thread over what is marked and waits for it; the time in seconds.
double colourMarked(SceSyntaxTread& colouring)
{
    auto start = std::chrono::steady_clock::now();
    colouring.restart();
    // The waiting side sleeps, so that the colouring thread has the core to itself.
    while (colouring.isRunning())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main()
{
    std::string text = generatedSource();
    SceLineList lines;
    lines.setText(SString::fromBytes(text.data(), static_cast<int>(text.size())), "\n");
    lines.measureLongestLine();
    CountingWatcher watcher;
    SceSyntaxTread colouring;
    colouring.setParts(&lines, &watcher);
    colouring.stop();
    SFileIni ini;
    if (!colouring.loadSchema(PENDRIX_C_SCHEMA, ini)) {
        std::fprintf(stderr, "%s\n", colouring.getErrorText().getBuffer());
        return 1;
    }
    double full = colourMarked(colouring);
    int cells = 0;
    for (int row = 0; row < lines.getCount(); ++row) {
        if (lines.getAt(row).dirty) {
            std::fprintf(stderr, "line %d was not coloured\n", row);
            return 1;
        }
        cells += lines.getAt(row).rules.getCount();
    }
    std::printf("lines: %d, characters coloured: %d\n", lines.getCount(), cells);

    // One character typed into a line in the middle, as the editor asks for it.
    int row = lineCount / 2;
    while (lines.getAt(row).getLength() < 4)
        ++row;
    watcher.repainted = 0;
    colouring.stop();
    SString typed = lines.getAt(row);
    typed.insert(2, "x");
    lines.setAt(row, typed);
    colouring.colourLines(row, 1);
    double again = colourMarked(colouring);
    std::printf("one typed character: %d line(s) repainted in %.6f s\n", int(watcher.repainted), again);
    std::printf("full colouring of %d lines in seconds:\n%.3f\n", lineCount, full);
    return 0;
}
