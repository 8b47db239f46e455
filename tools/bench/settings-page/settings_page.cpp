// The settings page loaded and filled with every processor of the MCU database and every avrdude
// programmer of the board catalogue, until the page has its last list; against the same page
// loaded into a plain view and filled by one script with the same lists. The last line is the
// settings page's median in milliseconds.
#include <cstdio>
#include <string>
#include <vector>

#include "../BenchSteps.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "TELBO_BRENNIX_PKG/Worker.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "app/Options.h"
#include "html/DomRegistry.h"
#include "platform/MainContext.h"

namespace {

constexpr int rounds = 9;

class TimedOptions : public Options {
public:
    int onFillOptionPage() override
    {
        road::Clock::time_point start = road::Clock::now();
        int result = Options::onFillOptionPage();
        filling = road::seconds(start) * 1000;
        ++fills;
        return result;
    }
    int fills = 0;
    double filling = 0;  // ms in the last fill
};

// The choices as a script's array of [text, value] pairs.
SString items(SMapStringToString& choices, int textIsKey)
{
    SString list = "[";
    for (int i = 0; i < choices.getCount(); ++i)
        list += (i ? ",[" : "[") + DomRegistry::quote(textIsKey ? choices.getKeyAt(i) : choices.getValueAt(i)) + "," +
                DomRegistry::quote(choices.getKeyAt(i)) + "]";
    return list + "]";
}

}  // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    road::setUpWithPages(PENDRIX_RESOURCES);
    globalResources.addResourcePath(PENDRIX_GENERATED_RESOURCES);
    if (!avrMcuXml.init()) {
        std::fprintf(stderr, "no MCU database\n");
        return 1;
    }
    Worker worker;
    worker.init(1);

    SWindow top;
    top.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    top.designedRect.set(0, 0, 900, 1300, 0);
    top.create(nullptr);
    TimedOptions page;
    page.init(&worker, nullptr);
    page.designedRect.set(0, 0, 880, 640, 0);
    page.createWindow(&top);
    page.show(SW_SHOW);
    SIEControl plain;
    plain.designedRect.set(0, 650, 880, 640, 0);
    plain.create(&top);
    plain.show(SW_SHOW);
    if (!page.waitForLoads(1, 30000) || !plain.waitForLoads(1, 30000)) {
        std::fprintf(stderr, "the web process did not start\n");
        return 1;
    }

    SMapStringToString mcus, programmers;
    worker.options.getMcus(mcus);
    worker.options.getProgrammers(programmers);
    SString url = SFileSystem::getFileUrl(globalResources.getFile("options.htm"));
    SString fill = "(function(lists) {"
                   "  for (var id in lists) {"
                   "    var list = document.getElementById(id);"
                   "    for (var i = 0; i < lists[id].length; i++) {"
                   "      var option = document.createElement('option');"
                   "      option.text = lists[id][i][0]; option.value = lists[id][i][1];"
                   "      list.add(option);"
                   "    }"
                   "  }"
                   "  return document.getElementById('progSonst').options.length;"
                   "})({mcu: " + items(mcus, 1) + ", progSonst: " + items(programmers, 0) + "})";
    SString expected = SString::fromInt(programmers.getCount());

    std::vector<double> ours, peer, fillings;
    for (int round = 0; round < rounds; ++round) {
        int fills = page.fills;
        road::Clock::time_point start = road::Clock::now();
        page.navigate(url);
        if (platform::pumpMessagesUntil([&] { return page.fills > fills; }, 30000) != 1 ||
            road::pageScript(page, "document.getElementById('progSonst').options.length") != expected) {
            std::fprintf(stderr, "the settings page was not filled\n");
            return 1;
        }
        ours.push_back(road::seconds(start) * 1000);
        fillings.push_back(page.filling);

        int loads = plain.getFinishedLoads();
        start = road::Clock::now();
        plain.navigate(url);
        if (!plain.waitForLoads(loads + 1, 30000) || road::pageScript(plain, fill) != expected) {
            std::fprintf(stderr, "the plain page was not filled\n");
            return 1;
        }
        peer.push_back(road::seconds(start) * 1000);
    }
    std::printf("%d Prozessoren, %d Programmer: Einstellungsseite %.1f ms (davon Füllen %.1f ms), ein Skript in "
                "schlichter Ansicht %.1f ms\n",
                mcus.getCount(), programmers.getCount(), road::median(ours), road::median(fillings), road::median(peer));
    std::printf("%.1f\n", road::median(ours));
    return 0;
}
