// The fuse page filled for the ATmega2560 (its load, the model built from the MCU database, the
// tables and option pages written and laid out) and an option click to the redrawn bit table,
// against the same HTML written as one block into a plain page; the last line is the filling
// time in milliseconds.
#include <cstdio>
#include <string>
#include <vector>

#include "../BenchSteps.h"
#include "AVR_Fuses/FuseNLockBits.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "TELBO_BRENNIX_PKG/Worker.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "platform/MainContext.h"

namespace {

constexpr int rounds = 9;

// The main window's part: the source names the ATmega2560.
class Owner : public FusePageOwner {
public:
    int readSourceParameters(SMapStringToString& params) override
    {
        params.set("MCU", "ATmega2560");
        params.set("mcu", "atmega2560");
        return 1;
    }
    int setBurnPriorities(SMapStringToString&) override { return 1; }
    void clearOutput() override {}
    void layoutPanes() override {}
};

double ms(road::Clock::time_point start)
{
    return road::seconds(start) * 1000;
}

}  // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    road::setUpWithPages(PENDRIX_GENERATED_RESOURCES);
    globalResources.addResourcePath(PENDRIX_RESOURCES);
    if (!avrMcuXml.init()) {
        std::fprintf(stderr, "no MCU database\n");
        return 1;
    }
    Worker worker;
    worker.init(0);
    Owner owner;

    SWindow top;
    top.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    top.designedRect.set(0, 0, 1000, 800, 0);
    top.create(nullptr);
    FuseNLockBits page;
    page.owner = &owner;
    page.worker = &worker;
    page.designedRect.set(0, 0, 980, 380, 0);
    page.createWindow(&top);
    page.show(SW_SHOW);
    SIEControl plain;
    plain.designedRect.set(0, 390, 980, 380, 0);
    plain.createWindow(&top);
    plain.show(SW_SHOW);
    if (!page.waitForLoads(1, 30000) || !plain.waitForLoads(1, 30000)) {
        std::fprintf(stderr, "the web process did not start\n");
        return 1;
    }
    const SString url = SFileSystem::getFileUrl(globalResources.getFile("fusenlock.htm"));
    page.shown = 1;

    std::vector<double> fills, blocks, clicks;
    int options = 0;
    for (int round = 0; round < rounds; ++round) {
        // As the fuse tool button does it: the page loaded, the model built, the page filled. Until
        // the new document has come the old one still shows the last round's options.
        road::Clock::time_point start = road::Clock::now();
        const int loads = page.getFinishedLoads();
        page.navigate(url);
        page.init();
        int expected = 0;
        for (int i = 0; i < page.fuses.fuseList.getCount(); ++i)
            expected += page.fuses.fuseList.getAt(i).configs.getCount();
        auto shownOptions = [&] {
            return road::pageScript(page, "document.querySelectorAll('#pages .optionen input').length").toInt();
        };
        if (!platform::pumpMessagesUntil([&] { return page.getFinishedLoads() > loads && shownOptions() == expected; },
                                         30000)) {
            std::fprintf(stderr, "round %d: the page shows %d of the %d options\n", round, shownOptions(), expected);
            return 1;
        }
        road::pageScript(page, "document.body.scrollHeight");
        fills.push_back(ms(start));

        // The same tables and pages as one block in a plain page.
        SString html = page.fuses.getTabsHtml() + page.fuses.getPagesHtml(
                                                      "<div><h2>%PAGENAME%</h2><input type='checkbox' id='%FUSE_CHK_ID%' "
                                                      "%FUSE_CHECKED%><div>%PAGECONTENT%</div></div>");
        plain.getDocument()->write("");
        plain.getDocument()->close();
        start = road::Clock::now();
        plain.getDocument()->write(html);
        road::pageScript(plain, "document.body.scrollHeight");
        blocks.push_back(ms(start));

        // A click on a brown-out option of the extended fuse, as its link arrives.
        options = shownOptions();
        start = road::Clock::now();
        page.onPostedLink(round % 2 ? "kiv:setFuse:Extended%20Fuse|1" : "kiv:setFuse:Extended%20Fuse|2");
        road::pageScript(page, "document.body.scrollHeight");
        clicks.push_back(ms(start));
    }
    std::printf("ATmega2560, %d Optionen: Seite gefüllt %.1f ms (gleiches HTML als ein Block %.1f ms), "
                "Optionsklick bis zur neuen Tabelle %.2f ms\n",
                options, road::median(fills), road::median(blocks), road::median(clicks));
    std::printf("%.1f\n", road::median(fills));
    return 0;
}
