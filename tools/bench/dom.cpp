// Synchronous DOM calls on a loaded page and 5,000 output lines appended while posted messages
// keep being handled; the last line is the median call in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "gui/SApplication.h"
#include "gui/SWindow.h"
#include "html/SHtmlElement.h"
#include "html/SHtmlInputElement.h"
#include "html/SIEControl.h"
#include "platform/MainContext.h"
#include "platform/UiThread.h"

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

constexpr UINT appendMessage = WM_USER + 1;
constexpr UINT probeMessage = WM_USER + 2;
constexpr int lineCount = 5000;
constexpr int linesPerBatch = 50;

const char page[] = "<!DOCTYPE html><html><head><meta charset='utf-8'><style>.l{font:12px monospace}</style></head>"
                    "<body><div id='feld'>Anfang</div><input id='wert' value=''><div id='output'></div></body></html>";

}  // namespace

int main()
{
    if (!platform::initUiThread()) {
        std::fprintf(stderr, "needs a display (xvfb-run)\n");
        return 1;
    }
    SWindow top;
    top.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    top.designedRect.set(0, 0, 800, 600, 0);
    top.create(nullptr);
    SIEControl view;
    view.designedRect.set(0, 0, 780, 560, 0);
    view.create(&top);
    Clock::time_point started = Clock::now();
    if (!view.waitForLoads(1, 30000)) {
        std::fprintf(stderr, "the web process did not start\n");
        return 1;
    }
    std::printf("web process up and blank page loaded: %.1f ms\n", msSince(started));
    int loads = view.getFinishedLoads();
    view.showHtml(page, "about:blank");
    view.waitForLoads(loads + 1, 30000);

    // 1,000 synchronous calls: lookups, writes and reads of texts and field values
    std::vector<double> lookups, writes, reads;
    auto timed = [](std::vector<double>& into, auto&& call) {
        Clock::time_point t = Clock::now();
        call();
        into.push_back(msSince(t));
    };
    for (int i = 0; i < 250; ++i) {
        SHtmlElement field;
        timed(lookups, [&] { field.attach(view.getDocument()->getElementById("feld", 0)); });
        SString text;
        text.format("Wert %d", i);
        timed(writes, [&] { field.put_innerText(text); });
        timed(reads, [&] { field.get_innerText(text); });
        SHtmlInputElement value(view.getDocument()->getElementById("wert", 0));
        timed(writes, [&] { value.put_value(text); });
        timed(reads, [&] { value.get_value(text); });
    }
    std::vector<double> calls = lookups;
    calls.insert(calls.end(), writes.begin(), writes.end());
    calls.insert(calls.end(), reads.begin(), reads.end());
    calls.resize(1000);
    std::printf("medians: lookup %.3f ms, write %.3f ms, read %.3f ms\n", percentile(lookups, 0.5),
                percentile(writes, 0.5), percentile(reads, 0.5));
    double median = percentile(calls, 0.5);
    std::printf("%zu synchronous calls: median %.3f ms, 90%% %.3f ms, slowest %.3f ms\n", calls.size(), median,
                percentile(calls, 0.9), percentile(calls, 1.0));

    // 5,000 lines appended from the message loop, a batch per message, as output arrives; a probe
    // message is posted again each time it is handled and measures how long it waited.
    SHtmlElement output(view.getDocument()->getElementById("output", 0));
    int appended = 0;
    std::vector<double> waits;
    Clock::time_point probePosted = Clock::now();
    Clock::time_point appendStart = Clock::now();
    PostMessage(top.handle, appendMessage, 0, 0);
    PostMessage(top.handle, probeMessage, 0, 0);
    while (appended < lineCount) {
        MSG msg;
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            platform::waitForEvents(5);
            continue;
        }
        if (msg.message == probeMessage) {
            waits.push_back(msSince(probePosted));
            probePosted = Clock::now();
            PostMessage(top.handle, probeMessage, 0, 0);
        } else if (msg.message == appendMessage) {
            SString batch;
            for (int i = 0; i < linesPerBatch; ++i, ++appended)
                batch.appendFormat("<div class='l'>Zeile %d: avr-gcc -mmcu=atmega8 -Os -c main.c &lt;ok&gt;</div>",
                                   appended);
            output.insertAdjacentHTML("beforeEnd", batch);
            output.scrollIntoView(SVariant(0));  // the newest line at the bottom of the view
            PostMessage(top.handle, appendMessage, 0, 0);
        } else {
            DispatchMessage(&msg);
        }
    }
    double appendMs = msSince(appendStart);
    SHtmlElement last(view.getDocument()->getElementById("output", 0));
    SString lastText;
    last.get_innerText(lastText);
    std::printf("%d lines appended in %.1f ms (%d per call); posted message waited at most %.1f ms, median %.2f ms\n",
                lineCount, appendMs, linesPerBatch, percentile(waits, 1.0), percentile(waits, 0.5));
    std::printf("%.3f\n", median);
    return 0;
}
