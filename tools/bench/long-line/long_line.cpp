// Benchmark: one 100,000-character line of mixed umlauts in the editor control, against the same characters in 1,000 lines.
//
// Each operation (load, caret to the end, a key move there, a repaint showing the end, a paste of the
// line at its end) is timed on the long line and on the short lines, where the caret goes to the end
// of the last line. Run under Xvfb; the last line is the slowest operation on the long line in ms.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../EditorBench.h"
#include "platform/MainContext.h"
#include "platform/Messages.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int characters = 100000;
constexpr int shortLength = 100;

class CountingEditor : public SColorEdit {
public:
    void onPaint(SDevice* paintDevice) override
    {
        SColorEdit::onPaint(paintDevice);
        ++paints;
    }
    int paints = 0;
};

double millisecondsOf(const std::function<void()>& work)
{
    auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The operations on a text whose last line is lastLength characters long.
std::vector<double> run(CountingEditor& editor, const std::string& text, int lastRow, int lastLength)
{
    auto repaint = [&] {
        int before = editor.paints;
        editor.invalidateAll();
        platform::pumpMessagesUntil([&] { return editor.paints > before; }, 60000);
    };
    SString whole = SString::fromBytes(text.data(), static_cast<int>(text.size()));
    std::string last = text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    SString lastLine = SString::fromBytes(last.data(), static_cast<int>(last.size()));
    std::vector<double> times;
    times.push_back(millisecondsOf([&] { editor.setText(whole); repaint(); }));
    times.push_back(millisecondsOf([&] {
        editor.cursor.setPosition(lastRow, lastLength);
        editor.scrollToCursor();
    }));
    times.push_back(millisecondsOf([&] { editor.cursor.onKeyDown(VK_LEFT); }));
    times.push_back(millisecondsOf(repaint));
    times.push_back(millisecondsOf([&] { editor.insertText(lastLine, 0); repaint(); }));
    return times;
}

}  // namespace

int main()
{
    EditorBench bench;
    if (!bench.ready())
        return 1;
    CountingEditor editor;
    bench.show(editor);
    platform::pumpMessagesUntil([&] { return editor.paints > 0; }, 5000);

    std::string longLine, shortLines;
    for (int i = 0; i < characters; ++i) {
        const char* character = i % 3 == 0 ? "ä" : i % 3 == 1 ? "x" : "ö";
        longLine += character;
        shortLines += character;
        if (i % shortLength == shortLength - 1 && i + 1 < characters)
            shortLines += '\n';
    }
    std::vector<double> shortTimes = run(editor, shortLines, characters / shortLength - 1, shortLength);
    std::vector<double> longTimes = run(editor, longLine, 0, characters);
    const char* names[] = {"load and first paint", "caret to the end", "one key move there", "repaint at the end",
                           "paste the line there"};
    double worst = 0;
    for (size_t i = 0; i < longTimes.size(); ++i) {
        worst = std::max(worst, longTimes[i]);
        std::printf("%s: %.2f ms on one line, %.2f ms on %d lines\n", names[i], longTimes[i], shortTimes[i],
                    characters / shortLength);
    }
    std::printf("slowest operation on one %d-character line (ms):\n", characters);
    std::printf("%.2f\n", worst);
    return 0;
}
