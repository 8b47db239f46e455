// Synchronous DOM calls on a loaded page and 5,000 output lines appended while posted messages
// keep being handled; the last line is the median call in milliseconds.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "gui/SApplication.h"
#include "gui/SWindow.h"
#include "html/SHtmlElement.h"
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

    // 1,000 synchronous calls: reads and writes of texts, values and lookups
    std::vector<double> calls;
    for (int i = 0; i < 250; ++i) {
        Clock::time_point t = Clock::now();
        SHtmlElement field(view.getDocument()->getElementById("feld", 0));
        calls.push_back(msSince(t));
        SString text;
        text.format("Wert %d", i);
        t = Clock::now();
        field.put_innerText(text);
        calls.push_back(msSince(t));
        t = Clock::now();
        field.get_innerText(text);
        calls.push_back(msSince(t));
        t = Clock::now();
        view.getValue("wert");  // a lookup and two reads, counted as three calls
        calls.push_back(msSince(t) / 3);
    }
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
