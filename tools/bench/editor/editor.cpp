// Benchmark: the editor control with a 50,000-line C file under X: first paint, typed key to painted line, page scroll.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../EditorBench.h"
#include "gui/SApplication.h"
#include "platform/MainContext.h"
#include "platform/MessageQueue.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int lineCount = 50000;

// Counts its paints.
class CountingEditor : public SColorEdit {
public:
    void onPaint(SDevice* paintDevice) override
    {
        auto start = Clock::now();
        SColorEdit::onPaint(paintDevice);
        paintTimes.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        ++paints;
    }
    int onKeyDown(int character, int scanCode, int virtualKey, int firstPress) override
    {
        keyAt = Clock::now();
        return SColorEdit::onKeyDown(character, scanCode, virtualKey, firstPress);
    }
    int paints = 0;
    std::vector<double> paintTimes;
    Clock::time_point keyAt;
};

std::string generatedSource()
{
    std::ifstream in(PENDRIX_C_SAMPLE);
    std::stringstream sample;
    sample << in.rdbuf();
    std::string lines = sample.str();
    std::string text;
    int made = 0;
    while (made < lineCount - 1) {
        std::istringstream rest(lines);
        for (std::string line; made < lineCount - 1 && std::getline(rest, line); ++made)
            text += line + "\n";
    }
    return text + "/* end */";
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool pumpUntil(Display* display, const std::function<bool()>& done)
{
    XSync(display, False);
    return platform::pumpMessagesUntil(done, 5000) == 1;
}

void tap(Display* display, KeySym sym)
{
    KeyCode code = XKeysymToKeycode(display, sym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main()
{
    EditorBench bench;
    if (!bench.ready())
        return 1;
    Display* display = XOpenDisplay(nullptr);
    CountingEditor editor;
    bench.show(editor);
    // The program's 10 ms tick, whose idle watch lets the scroll ranges follow the text as it grows.
    UINT_PTR tick = SetTimer(nullptr, 0, 10, SApplication::timerProc);
    pumpUntil(display, [&] { return editor.paints > 0; });

    std::string source = generatedSource();
    auto start = Clock::now();
    editor.loadSchema(PENDRIX_RESOURCES "avr_c.syn");
    editor.setText(SString::fromBytes(source.data(), static_cast<int>(source.size())));
    int before = editor.paints;
    pumpUntil(display, [&] { return editor.paints > before; });
    double firstPaint = millisecondsSince(start);
    std::printf("first paint of %d lines: %.1f ms\n", editor.document.lines.getCount(), firstPaint);

    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    POINT centre{400, 300};
    ClientToScreen(editor.handle, &centre);
    XTestFakeMotionEvent(display, -1, centre.x, centre.y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    pumpUntil(display, [&] { return editor.hasFocus() != 0; });
    // Let the colouring of the first screen settle before timing.
    platform::pumpMessagesUntil([] { return false; }, 300);

    // GTK paints at its frame clock (60 Hz). A key typed right after a paint waits a whole frame,
    // a user's keys come at any moment of it: the keys are typed at phases spread over the frame.
    std::vector<double> lockedKeys, keys, arrivals;
    const KeySym letters[] = {XK_a, XK_b, XK_c, XK_d};
    for (int i = 0; i < 400; ++i) {
        bool spread = i >= 200;
        if (spread)
            platform::pumpMessagesUntil([] { return false; }, (i * 7) % 17);
        int row = editor.cursor.row;
        int length = editor.document.lines.getAt(row).getCharCount();
        int paints = editor.paints;
        auto typed = Clock::now();
        tap(display, letters[i % 4]);
        pumpUntil(display, [&] {
            return editor.document.lines.getAt(row).getCharCount() > length && editor.paints > paints;
        });
        (spread ? keys : lockedKeys).push_back(millisecondsSince(typed));
        arrivals.push_back(std::chrono::duration<double, std::milli>(editor.keyAt - typed).count());
    }

    // Pages turned right after a paint and at spread phases, as the keys above.
    std::vector<double> lockedPages, pages;
    for (int i = 0; i < 40; ++i) {
        bool spread = i >= 20;
        if (spread)
            platform::pumpMessagesUntil([] { return false; }, (i * 7) % 17);
        int top = editor.getScrollPos(1);
        int paints = editor.paints;
        auto pressed = Clock::now();
        tap(display, XK_Next);
        pumpUntil(display, [&] { return editor.getScrollPos(1) != top && editor.paints > paints; });
        (spread ? pages : lockedPages).push_back(millisecondsSince(pressed));
    }
    std::printf("median page scroll right after a paint: %.2f ms\n", median(lockedPages));
    std::printf("median page scroll at spread phases: %.2f ms\n", median(pages));
    std::printf("median typed key to its key handler: %.2f ms\n", median(arrivals));
    std::printf("median paint of the window: %.2f ms\n", median(editor.paintTimes));
    std::printf("median key to painted line, keys typed right after a paint: %.2f ms\n", median(lockedKeys));
    std::printf("median key to painted line over %zu keys at spread phases (ms):\n", keys.size());
    std::printf("%.2f\n", median(keys));
    KillTimer(nullptr, tick);
    XCloseDisplay(display);
    return 0;
}
