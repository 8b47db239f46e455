// 10,000 lines of avr-gcc warnings run through the output pane (the runner, the conversion with its links,
// the page), against the same text written as one escaped block into a plain page, each until its page
// is laid out; the last line is the pane's time over the plain page's.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../BenchSteps.h"
#include "app/HTMLOutputWindow.h"
#include "gui/SApplication.h"

namespace {

constexpr int lineCount = 10000;
constexpr int rounds = 7;

// A warning as avr-gcc writes it: the message, the source line and the caret line.
std::string warnings()
{
    std::string text;
    for (int i = 0; text.empty() || std::count(text.begin(), text.end(), '\n') < lineCount; ++i) {
        char warning[400];
        std::snprintf(warning, sizeof warning,
                      "big.c:%d:9: warning: unused variable 'wert%d' [-Wunused-variable]\n"
                      " %4d |     int wert%d;\n      |         ^~~~~~\n",
                      i + 3, i, i + 3, i);
        text += warning;
    }
    return text;
}

// Lays the page out: every row written is then in place.
void layOut(SIEControl& view)
{
    road::pageScript(view, "document.body.scrollHeight");
}

}  // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string folder = road::setUpWithPages(PENDRIX_RESOURCES);
    std::string text = warnings();
    std::string file = folder + "/warnungen.txt";
    std::ofstream(file) << text;

    SWindow top;
    top.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    top.designedRect.set(0, 0, 900, 700, 0);
    top.create(nullptr);
    HTMLOutputWindow pane;
    pane.designedRect.set(0, 0, 880, 320, 0);
    pane.create(&top);
    pane.show(SW_SHOW);
    SIEControl plain;
    plain.designedRect.set(0, 330, 880, 320, 0);
    plain.create(&top);
    if (!pane.view.waitForLoads(1, 30000) || !plain.waitForLoads(1, 30000)) {
        std::fprintf(stderr, "the web process did not start\n");
        return 1;
    }
    pane.view.converter.init("output_avr_c.ini");

    std::vector<double> paneTimes, plainTimes;
    for (int round = 0; round < rounds; ++round) {
        pane.clearOutput();
        layOut(pane.view);
        road::Clock::time_point start = road::Clock::now();
        pane.view.runTool("/bin/cat", file.c_str(), folder.c_str());
        layOut(pane.view);
        paneTimes.push_back(road::seconds(start));

        plain.getDocument()->write("");
        plain.getDocument()->close();
        start = road::Clock::now();
        plain.getDocument()->write("<pre>" + SString::escapeHtml(SString::fromBytes(text.data(), int(text.size()))) +
                                   "</pre>");
        layOut(plain);
        plainTimes.push_back(road::seconds(start));
    }
    int rows = road::pageScript(pane.view, "document.querySelectorAll('tr').length").toInt();
    double paneTime = road::median(paneTimes), plainTime = road::median(plainTimes);
    std::printf("%d Zeilen, %d Tabellenzeilen: Ausgabefenster %.3f s, schlichte Seite %.3f s\n", lineCount, rows,
                paneTime, plainTime);
    std::printf("%.2f\n", paneTime / plainTime);
    return 0;
}
