// The main window's compile and link steps (avr-gcc through the output pane) for a blink program and a
// 2,000-line program, against the same avr-gcc commands run by hand; the last line is the 2,000-line ratio.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "../BenchSteps.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "app/MainWnd.h"
#include "gui/SApplication.h"
#include "gui/SApplicationBasic.h"

namespace {

constexpr int rounds = 5;

const char blink[] = "#define F_CPU 16000000UL\n#include <avr/io.h>\n#include <util/delay.h>\n\nint main(void)\n{\n"
                     "    DDRB |= (1 << PB5);\n    for (;;) {\n        PORTB ^= (1 << PB5);\n        _delay_ms(500);\n"
                     "    }\n}\n";

// 2,000 lines: 498 small functions of four lines and a main that calls the last one.
std::string bigSource()
{
    std::string text = "#include <avr/io.h>\n\n";
    for (int i = 0; i < 498; ++i) {
        char function[256];
        std::snprintf(function, sizeof function,
                      "int f%d(int x)\n{\n    return (x * %d + PORTB) ^ %d;\n}\n", i, i + 3, i * 7);
        text += function;
    }
    text += "int main(void)\n{\n    PORTB = f497(PINB);\n    return 0;\n}\n";
    return text;
}

void fill(SMapStringToString& params, const std::string& path)
{
    const char* keys[] = {"FILETITEL", "FILEEXT", "FILEPFAD", "WINAVRPATH", "MCU", "mcu", "BOARDID", "PORT",
                          "SIM", "COMPOPTIONS", "LINKOPTIONS", "FILEEEPROM", "LOCK", "FUSEL", "FUSEH", "FUSEE"};
    SString values[] = {SFileSystem::getFileTitle(path.c_str()), "c", SFileSystem::getDirectory(path.c_str()), "/usr",
                        "ATmega328P", "atmega328p", "arduino", "ttyUSB0", "avr5", "-Os", "", "", "", "", "", ""};
    for (size_t i = 0; i < std::size(keys); ++i)
        params.set(keys[i], values[i]);
}

}  // namespace

int main()
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string folder = road::setUpWithPages(PENDRIX_RESOURCES);
    applicationBasic.programDirectory = folder.c_str();
    std::string compiler = SFileSystem::findTool("avr-gcc", "").getBuffer();
    if (compiler.empty()) {
        std::fprintf(stderr, "avr-gcc is needed\n");
        return 1;
    }
    std::ofstream(folder + "/blink.c") << blink;
    std::ofstream(folder + "/big.c") << bigSource();

    MainWnd window;
    window.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    window.designedRect.set(0, 0, 900, 600, 0);
    window.create(nullptr);
    application.mainWindow = &window;
    window.outputWindow.setWindowRect(0, 300, 880, 260, 1);
    window.outputWindow.show(SW_SHOW);
    if (!window.outputWindow.view.waitForLoads(1, 30000)) {
        std::fprintf(stderr, "the web process did not start\n");
        return 1;
    }
    window.outputWindow.view.converter.init("output_avr_c.ini");

    double ratio = 0;
    for (const char* title : {"blink", "big"}) {
        std::string source = folder + "/" + title + ".c";
        std::string object = folder + "/" + title + ".o";
        std::string elf = folder + "/" + title + ".elf";
        window.editor.openFile(source.c_str());
        SMapStringToString tools, params;
        window.detectTools(tools);
        fill(params, source);
        std::vector<double> ours, byHand;
        for (int round = 0; round <= rounds; ++round) {
            window.outputWindow.clearOutput();
            road::Clock::time_point start = road::Clock::now();
            bool built = window.compileSource(params, tools) && window.linkAndConvert(params, tools);
            double oursSeconds = road::seconds(start);
            start = road::Clock::now();
            bool builtByHand =
                road::byHand({compiler, "-mmcu=atmega328p", "-c", source, "-Os", "-o", object}, folder + "/hand.log") ==
                    0 &&
                road::byHand({compiler, "-mmcu=atmega328p", object, "-o", elf}, folder + "/hand.log") == 0;
            double handSeconds = road::seconds(start);
            if (!built || !builtByHand) {
                std::fprintf(stderr, "%s: the build failed\n", title);
                return 1;
            }
            // the first round warms the caches and is not counted
            if (round > 0) {
                ours.push_back(oursSeconds);
                byHand.push_back(handSeconds);
            }
        }
        double oursMedian = road::median(ours), handMedian = road::median(byHand);
        std::printf("%s.c: Pendrix %.1f ms, von Hand %.1f ms, Mehraufwand %+.1f ms, Verhältnis %.3f\n", title,
                    oursMedian * 1000, handMedian * 1000, (oursMedian - handMedian) * 1000, oursMedian / handMedian);
        ratio = oursMedian / handMedian;
    }
    application.mainWindow = nullptr;
    std::printf("%.3f\n", ratio);
    return 0;
}
