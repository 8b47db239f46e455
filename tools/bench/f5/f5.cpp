// Benchmark: the build-and-burn command on blink.c, from the command to the coloured pane, burning
// through avrdude into a fresh simulated ATmega328P with optiboot, against the same avr-gcc compile,
// avr-gcc link and avrdude commands typed by hand. Prints the median times and, last, the ratio
// command / by hand (goal: at most 1.10).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../RoadBench.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "app/MainWnd.h"
#include "gui/SApplication.h"
#include "gui/SApplicationBasic.h"
#include "platform/MainContext.h"

namespace {

constexpr int rounds = 5;

const char blink[] = "#define F_CPU 16000000UL\n#include <avr/io.h>\n#include <util/delay.h>\n\nint main(void)\n{\n"
                     "    DDRB |= (1 << PB5);\n    for (;;) {\n        PORTB ^= (1 << PB5);\n        _delay_ms(500);\n"
                     "    }\n}\n";

}  // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    char config[] = "/tmp/pendrix-bench-config-XXXXXX";
    setenv("XDG_CONFIG_HOME", mkdtemp(config), 1);
    std::string folder = road::setUpWithPages(PENDRIX_RESOURCES);
    globalResources.addResourcePath(PENDRIX_GENERATED_RESOURCES);
    setenv("PENDRIX_SOUND_DEVICE", ("file:FILE=" + folder + "/klang.raw,FORMAT=raw").c_str(), 1);
    applicationBasic.programDirectory = folder.c_str();
    std::string compiler = SFileSystem::findTool("avr-gcc", "").getBuffer();
    std::string avrdude = SFileSystem::findTool("avrdude", "").getBuffer();
    if (compiler.empty() || avrdude.empty()) {
        std::fprintf(stderr, "avr-gcc and avrdude are needed\n");
        return 1;
    }

    MainWnd window;
    window.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    window.designedRect.set(0, 0, 900, 600, 0);
    window.create(nullptr);
    application.mainWindow = &window;
    window.welcomePage.shown = 0;
    window.outputWindow.shown = 1;
    window.layoutPanes();
    if (!window.outputWindow.view.waitForLoads(1, 30000)) {
        std::fprintf(stderr, "the web process did not start\n");
        return 1;
    }
    // The application's tick brings the burn's report into the pane.
    UINT_PTR tick = SetTimer(nullptr, 0, 10, SApplication::timerProc);
    avrMcuXml.init();
    platform::pumpMessagesUntil([] { return avrMcuXml.isLoaded() != 0; }, 30000);

    const std::string source = folder + "/blink.c";
    std::vector<double> ours, byHand;
    for (int round = 0; round <= rounds; ++round) {
        double handSeconds = 0, oursSeconds = 0;
        {
            rig::SimBoard board(road::optibootBoard());
            if (!board.start())
                return std::fprintf(stderr, "f5: %s\n", board.error().c_str()), 1;
            std::ofstream(folder + "/hand.c") << blink;
            road::Clock::time_point start = road::Clock::now();
            int built = road::byHand({compiler, "-mmcu=atmega328p", "-c", folder + "/hand.c", "-o", folder + "/hand.o"},
                                     folder + "/hand.log");
            int linked = road::byHand({compiler, "-mmcu=atmega328p", folder + "/hand.o", "-o", folder + "/hand.elf"},
                                      folder + "/hand.log");
            int burnt = road::byHand({avrdude, "-p", "ATmega328P", "-c", "arduino", "-P", board.port(), "-U",
                                      "flash:w:" + folder + "/hand.elf:e", "-q", "-q"},
                                     folder + "/hand.log");
            handSeconds = road::seconds(start);
            if (built || linked || burnt)
                return std::fprintf(stderr, "f5: von Hand: %d %d %d\n", built, linked, burnt), 1;
        }
        {
            rig::SimBoard board(road::optibootBoard());
            if (!board.start())
                return std::fprintf(stderr, "f5: %s\n", board.error().c_str()), 1;
            std::ofstream(source) << "// Prozessor: ATmega328P\n// Programmer: arduino\n// Port: " << board.port() << "\n"
                                  << blink;
            window.editor.openFile(source.c_str());
            road::Clock::time_point start = road::Clock::now();
            window.onBuildBurn();
            // The pane's writes are posted to its page: the road ends when the page has turned green.
            SString colour =
                road::pageScript(window.outputWindow.view, "getComputedStyle(document.body).backgroundColor");
            oursSeconds = road::seconds(start);
            if (colour != "rgb(160, 255, 160)")
                return std::fprintf(stderr, "f5: das Ausgabefenster ist nicht grün: %s\n", colour.getBuffer()), 1;
            board.stop();
            if (board.flash().empty() || board.flash()[0] == 0xFF)
                return std::fprintf(stderr, "f5: nichts gebrannt\n%s\n", board.log().c_str()), 1;
        }
        std::printf("Runde %d: von Hand %.3f s, Pendrix %.3f s\n", round, handSeconds, oursSeconds);
        // the first round warms the caches and is not counted
        if (round > 0) {
            ours.push_back(oursSeconds);
            byHand.push_back(handSeconds);
        }
    }
    KillTimer(nullptr, tick);
    application.mainWindow = nullptr;
    double hand = road::median(byHand), burn = road::median(ours);
    std::printf("Median: von Hand %.3f s, Pendrix %.3f s\n", hand, burn);
    std::printf("%.3f\n", burn / hand);
    return 0;
}
