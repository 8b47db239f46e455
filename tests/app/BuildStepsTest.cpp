// The build steps with the real tool chain: C with avr-gcc, the GNU assembler with the generated
// include files for the ATmega8 and the ATmega2560, avra; errors, cancelling and refused options.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>

#include "MainWndFixture.h"
#include "support/Later.h"
#include "support/RunTool.h"
// Xlib last: its macros clash with the names above
#include "platform/Gdi.h"
// Xlib calls its display type Display, the name of the test page's data views' base class.
#define Display XlibDisplay
#include "support/XInput.h"
#undef Display

namespace {

class BuildStepsTest : public MainWndFixture {
protected:
    // Opens the copy, finds its tools, fills the parameters and sets the language's schema.
    void prepare(const std::string& fixture, const std::string& name, const char* mcu, const char* sim,
                 const char* compilerOptions = "", const char* linkerOptions = "")
    {
        prepareOpened(openCopy(fixture, name), mcu, sim, compilerOptions, linkerOptions);
    }

    void prepareOpened(const std::string& source, const char* mcu, const char* sim, const char* compilerOptions = "",
                       const char* linkerOptions = "")
    {
        path = source;
        tools.removeAll();
        params.removeAll();
        ASSERT_EQ(mainWnd.detectTools(tools), 1) << paneText();
        fillParams(params, path, mcu, sim, compilerOptions, linkerOptions);
        mainWnd.outputWindow.view.converter.init("output_avr_" + tools.get("sprache") + ".ini");
    }

    std::string besideSource(const std::string& extension)
    {
        return path.substr(0, path.rfind('.')) + extension;
    }

    // The last of the pane's elements of the selector, once the web process has painted its
    // text: its row is no longer white. Its box in the view's pixels.
    RECT paintedBox(const std::string& selector)
    {
        RECT box{};
        std::string found = script(("(e => e ? (r => [r.left, r.top, r.width, r.height].map(Math.round).join(','))"
                                    "(e.getBoundingClientRect()) : '')([...document.querySelectorAll(\"" +
                                    selector + "\")].pop())")
                                       .c_str());
        int left = 0, top = 0, width = 0, height = 0;
        EXPECT_EQ(std::sscanf(found.c_str(), "%d,%d,%d,%d", &left, &top, &width, &height), 4) << paneHtml();
        box = {left, top, left + width, top + height};
        HWND view = mainWnd.outputWindow.view.SIEControl::handle;
        EXPECT_TRUE(xinput::pumpUntil(
            [&] {
                for (int x = left; x < left + width; ++x)
                    if (xinput::pixel(view, x, top + height / 2) != RGB(255, 255, 255))
                        return true;
                return false;
            },
            10000));
        return box;
    }

    std::string path;
    SMapStringToString tools;
    SMapStringToString params;
};

TEST_F(BuildStepsTest, ACSourceIsCompiledAndLinkedToAnElfWithItsStepsInThePane)
{
    prepare("blink.c", "blink.c", "ATmega8", "avr4", "-Os");
    EXPECT_EQ(str(tools.get("compilerExe")), "/usr/bin/avr-gcc");
    EXPECT_EQ(mainWnd.compileSource(params, tools), 1) << paneText();
    EXPECT_EQ(mainWnd.linkAndConvert(params, tools), 1) << paneText();
    EXPECT_TRUE(pathExists(besideSource(".elf")));
    EXPECT_FALSE(pathExists(besideSource(".hex"))) << "C has no conversion step";
    std::string text = paneText();
    EXPECT_NE(text.find("Hinweis: Um den vollen Funktionsumfang von C/C++ nutzen zu können"), std::string::npos);
    EXPECT_LT(text.find("compilieren ..."), text.find("linken ..."));
    EXPECT_EQ(text.find("konvertiere"), std::string::npos);
}

TEST_F(BuildStepsTest, AFileTitleWithBlanksQuotesAndUmlautsBuildsAsOneArgument)
{
    prepare("blink.c", "Mein \"Blink\" ü 'x'.cpp", "ATmega8", "avr4", "-Os -DGRUSS=\"\\\"a b\\\"\"");
    EXPECT_EQ(mainWnd.compileSource(params, tools), 1) << paneText();
    EXPECT_EQ(mainWnd.linkAndConvert(params, tools), 1) << paneText();
    EXPECT_TRUE(pathExists(besideSource(".elf")));
    EXPECT_EQ(paneText().find("Funktionsumfang"), std::string::npos) << "no notice for .cpp";
}

// A file opened by a relative path, as the command line names it, builds in its own folder
// wherever the program runs afterwards.
TEST_F(BuildStepsTest, AFileOpenedByARelativePathBuildsInItsFolder)
{
    std::filesystem::copy_file(appFixture("blink.c"), work / "rel.c");
    setSetting("mcu", "ATmega8");
    work.runInside([&] { ASSERT_EQ(mainWnd.editor.openFile("rel.c"), 1); });
    EXPECT_EQ(str(mainWnd.editor.getFilePath()), work / "rel.c");
    ASSERT_EQ(mainWnd.detectTools(tools), 1) << paneText();
    ASSERT_EQ(mainWnd.readSourceParameters(params), 1) << paneText();
    EXPECT_EQ(str(params.get("FILEPFAD")), work.path);
    EXPECT_EQ(mainWnd.compileSource(params, tools), 1) << paneText();
    EXPECT_EQ(mainWnd.linkAndConvert(params, tools), 1) << paneText();
    EXPECT_TRUE(pathExists(work / "rel.elf"));
}

TEST_F(BuildStepsTest, ACompileErrorBecomesALinkThatTakesTheEditorToItsLine)
{
    writeBytes(work / "blink.c", "int main(void)\n{\n    int a = 1;\n    return b;\n}\n");
    ASSERT_EQ(mainWnd.editor.openFile((work / "blink.c").c_str()), 1);
    prepareOpened(work / "blink.c", "ATmega8", "avr4");
    EXPECT_EQ(mainWnd.compileSource(params, tools), 0) << "avr-gcc's exit code decides";
    EXPECT_FALSE(pathExists(besideSource(".o")));
    ASSERT_EQ(script("String(!!document.querySelector(\"a[href='tumo:blink.c:4']\"))"), "true") << paneHtml();
    RECT box = paintedBox("a[href='tumo:blink.c:4']");
    xinput::screenshot(mainWnd.handle, "output-compile-error");

    HWND view = mainWnd.outputWindow.view.SIEControl::handle;
    POINT at = xinput::onScreen(view, (box.left + box.right) / 2, (box.top + box.bottom) / 2);
    xinput::focusFollowsPointer();
    xinput::moveTo(at.x, at.y);
    xinput::button(1, true);
    xinput::button(1, false);
    ASSERT_TRUE(xinput::pumpUntil([&] { return mainWnd.editor.cursor.row == 3; }, 10000));
    EXPECT_EQ(mainWnd.editor.highlightedLine, 3);
    for (const std::string& shown : boxes)
        EXPECT_EQ(shown.find("anderen Datei"), std::string::npos) << shown;
}

TEST_F(BuildStepsTest, GnuAssemblerBuildsForEachProcessorWithItsGeneratedIncludeFile)
{
    struct Case {
        const char* mcu;
        const char* sim;
        const char* ddrb;  // out DDRB, r16 as the HEX file holds it
    } cases[] = {{"ATmega8", "avr4", "07BB"}, {"ATmega2560", "avr6", "04B9"}};
    for (const Case& c : cases) {
        mainWnd.outputWindow.clearOutput();
        prepare("blink.s", std::string("blink_") + c.mcu + ".s", c.mcu, c.sim);
        // Fuse bytes lie far above the flash (0x820000): the HEX file of the flash leaves them out.
        std::ofstream(path, std::ios::app) << ".section .fuse,\"aw\",@progbits\n.byte 0xE2\n";
        EXPECT_EQ(str(tools.get("dialekt")), "gnu");
        EXPECT_EQ(mainWnd.compileSource(params, tools), 1) << paneText();
        EXPECT_EQ(mainWnd.linkAndConvert(params, tools), 1) << paneText();
        std::string hex = readBytes(besideSource(".hex"));
        EXPECT_NE(hex.find(std::string("0FEF") + c.ddrb), std::string::npos) << c.mcu << ": " << hex;
        EXPECT_EQ(hex.find(":02000004"), std::string::npos) << c.mcu << ": " << hex;
        std::string lower = str(params.get("mcu"));
        EXPECT_EQ(readBytes(resources() + "/AVR.H"), ".include \"" + resources() + "/AVR_" + lower + ".H\"\r\n");
        std::string text = paneText();
        EXPECT_LT(text.find("linken ..."), text.find("konvertiere ...")) << text;
    }
}

TEST_F(BuildStepsTest, IncludeFilesAreMadeOnceAndTheToolChainsOwnIsPreferred)
{
    prepare("blink.s", "blink.s", "ATmega8", "avr4");
    ASSERT_EQ(mainWnd.compileSource(params, tools), 1) << paneText();
    std::string generated = resources() + "/AVR_atmega8.H";
    std::ofstream(generated, std::ios::app) << "; vom Nutzer ergänzt\r\n";
    ASSERT_EQ(mainWnd.compileSource(params, tools), 1) << paneText();
    EXPECT_NE(readBytes(generated).find("vom Nutzer ergänzt"), std::string::npos) << "used again, not made again";

    // A file beside avr-libc's headers of the configured tool chain wins.
    TempFolder root;
    std::filesystem::create_directories(root / "lib/avr/include");
    std::filesystem::copy_file(generated, root / "lib/avr/include/AVR_atmega8.H");
    std::filesystem::remove(generated);
    setSetting("winavrPath", root.path);
    ASSERT_EQ(mainWnd.compileSource(params, tools), 1) << paneText();
    EXPECT_EQ(readBytes(resources() + "/AVR.H"), ".include \"" + root.path + "/lib/avr/include/AVR_atmega8.H\"\r\n");
    EXPECT_FALSE(pathExists(generated));

    // Without a resource folder nothing can be written: the assembler names what it misses.
    std::filesystem::remove_all(resources());
    EXPECT_EQ(mainWnd.compileSource(params, tools), 0);
    EXPECT_NE(paneText().find("AVR.H"), std::string::npos) << paneText();
}

TEST_F(BuildStepsTest, AvraFailsOnAnErrorAndAToolThatExitsZeroWithoutItsFileFailsToo)
{
    prepare("blink.asm", "blink.asm", "ATmega8", "avr4");
    EXPECT_EQ(str(tools.get("dialekt")), "atmel");
    EXPECT_EQ(mainWnd.compileSource(params, tools), 1) << paneText();
    EXPECT_EQ(mainWnd.linkAndConvert(params, tools), 1) << "nothing to link";
    EXPECT_TRUE(pathExists(besideSource(".hex")));
    EXPECT_NE(readBytes(besideSource(".eep")).find(":03000000010203F7"), std::string::npos);

    // avra ends with 0 after some of its errors (an unknown option): the file decides.
    SString avra = tools.get("compilerExe");
    tools.set("compilerExe", "/bin/true");
    EXPECT_EQ(mainWnd.compileSource(params, tools), 0);
    EXPECT_FALSE(pathExists(besideSource(".hex")));
    EXPECT_NE(paneText().find("true hat die Datei blink.hex nicht erzeugt"), std::string::npos) << paneText();

    tools.set("compilerExe", avra);
    std::ofstream(path, std::ios::app) << "    foo r1\n";
    EXPECT_EQ(mainWnd.compileSource(params, tools), 0);
    EXPECT_NE(paneHtml().find("tumo:blink.asm:13"), std::string::npos) << paneHtml();
}

TEST_F(BuildStepsTest, ARunCancelledThroughTheRunnerFailsItsStepAndNoLaterStepRuns)
{
    prepare("blink.s", "blink.s", "ATmega8", "avr4");
    tools.set("linkerExe", "/bin/sleep");
    tools.set("linkerPara", "30");
    testsupport::Later cancel(300, [this] { mainWnd.outputWindow.view.cancelRun(); });
    EXPECT_EQ(mainWnd.linkAndConvert(params, tools), 0);
    EXPECT_EQ(paneText().find("konvertiere"), std::string::npos);
    EXPECT_FALSE(pathExists(besideSource(".hex")));
}

// Directive options pass only in the forms of the tool's table. What users write there builds;
// whatever loads code into a tool or writes outside the source's folder is refused with the
// German line naming it, before any tool starts: the plugin beside the source never runs.
TEST_F(BuildStepsTest, DirectiveOptionsPassOnlyInTheFormsTheirToolTakes)
{
    TempFolder outside;
    const std::string ran = outside / "plugin-ran";
    writeBytes(work / "x.c", "#include <stdio.h>\n__attribute__((constructor)) static void ran(void)\n{\n"
                             "    FILE* f = fopen(\"" +
                                 ran + "\", \"w\");\n    if (f)\n        fclose(f);\n}\n");
    ASSERT_EQ(runTool({"cc", "-shared", "-fPIC", "-o", work / "x.so", work / "x.c"}), 0);
    writeBytes(work / "optionen.txt", "-o " + outside / "anderswo.o\n");

    enum Step { compile, link };
    struct Case {
        const char* fixture;
        Step step;
        std::string options;
        std::string refused;           // "" when the options are taken
        const char* made;              // a file the options make in the source's folder
        const char* textAt = nullptr;  // the first record of the linked code as Intel HEX
    };
    const std::string o = outside.path;
    const Case cases[] = {
        // taken: what users write
        {"blink.c", compile, "-DF_CPU=1000000UL -Os -std=gnu99 -Wall -Wextra -Wno-unused -g -mcall-prologues", "",
         nullptr},
        {"blink.c", compile, "-ffunction-sections -fdata-sections -MMD -MP -MF blink.d -I. -Wp,-DGRUSS=1", "",
         "blink.d"},
        {"blink.c", compile, "-Wa,-adhlns=blink.lst", "", "blink.lst"},
        {"blink.c", link, "-Wl,--gc-sections -Wl,-u,vfprintf -lprintf_flt -lm", "", nullptr},
        {"blink.c", link, "-Wl,-Map=prog.map -Xlinker --cref", "", "prog.map"},
        {"blink.c", link, "-Wl,--section-start=.text=0x7800", "", nullptr, ":1078000"},
        {"blink.s", compile, "-g -adhlns=blink.lst", "", "blink.lst"},
        {"blink.s", link, "-Map=blink.map --gc-sections -u _start", "", "blink.map"},
        {"blink.asm", compile, "-D GRUSS=1 -l blink.lst -m blink.map --max_errors 5", "", "blink.lst"},
        // refused: code loaded into a tool
        {"blink.c", link, "-Wl,-plugin,./x.so", "-Wl,-plugin,./x.so", nullptr},
        {"blink.c", link, "-Xlinker -plugin -Xlinker ./x.so", "-Xlinker -plugin -Xlinker ./x.so", nullptr},
        {"blink.s", link, "-plugin ./x.so", "-plugin", nullptr},
        {"blink.s", link, "-plugin x.so", "-plugin", nullptr},
        {"blink.c", compile, "-fplugin=./x.so", "-fplugin=./x.so", nullptr},
        {"blink.c", compile, "-fplugin-arg-x-y=1", "-fplugin-arg-x-y=1", nullptr},
        {"blink.c", compile, "-wrapper gdb,--args", "-wrapper", nullptr},
        {"blink.c", compile, "-specs=eigen", "-specs=eigen", nullptr},
        {"blink.c", compile, "--specs=eigen", "--specs=eigen", nullptr},
        {"blink.c", compile, "-B/tmp/werkzeug", "-B/tmp/werkzeug", nullptr},
        {"blink.c", compile, "-B /tmp/werkzeug", "-B", nullptr},
        // refused: options read from a file
        {"blink.c", compile, "@optionen.txt", "@optionen.txt", nullptr},
        {"blink.c", compile, "-D @optionen.txt", "-D @optionen.txt", nullptr},
        {"blink.c", link, "-Wl,@optionen.txt", "-Wl,@optionen.txt", nullptr},
        {"blink.c", link, "-Xlinker @optionen.txt", "-Xlinker @optionen.txt", nullptr},
        // refused: files written outside the source's folder
        {"blink.c", compile, "-MMD -MF " + o + "/blink.d", "-MF " + o + "/blink.d", nullptr},
        {"blink.c", compile, "-MMD -MF ../blink.d", "-MF ../blink.d", nullptr},
        {"blink.c", compile, "-Wp,-MMD," + o + "/blink.d", "-Wp,-MMD," + o + "/blink.d", nullptr},
        {"blink.c", compile, "-Wa,--MD," + o + "/blink.d", "-Wa,--MD," + o + "/blink.d", nullptr},
        {"blink.c", compile, "-Wa,-adhlns=" + o + "/blink.lst", "-Wa,-adhlns=" + o + "/blink.lst", nullptr},
        {"blink.c", compile, "-o " + o + "/anderswo.o", "-o", nullptr},
        {"blink.c", compile, "-o" + o + "/anderswo.o", "-o" + o + "/anderswo.o", nullptr},
        {"blink.c", compile, "--output=" + o + "/anderswo.o", "--output=" + o + "/anderswo.o", nullptr},
        {"blink.c", link, "-Wl,--output=" + o + "/anderswo.elf", "-Wl,--output=" + o + "/anderswo.elf", nullptr},
        {"blink.c", link, "-Xlinker --output=" + o + "/anderswo.elf", "-Xlinker --output=" + o + "/anderswo.elf",
         nullptr},
        {"blink.c", link, "-Wl,-Map," + o + "/prog.map", "-Wl,-Map," + o + "/prog.map", nullptr},
        {"blink.c", link, "-Wl,-Map=blink.map -o kopie.elf", "-o", nullptr},
        {"blink.s", compile, "-o " + o + "/anderswo.o", "-o", nullptr},
        {"blink.s", compile, "--MD " + o + "/blink.d", "--MD " + o + "/blink.d", nullptr},
        {"blink.s", link, "--output " + o + "/anderswo.elf", "--output", nullptr},
        {"blink.asm", compile, "-o " + o + "/anderswo.hex", "-o", nullptr},
        {"blink.asm", compile, "-l " + o + "/blink.lst", "-l " + o + "/blink.lst", nullptr},
        {"blink.asm", compile, "-v1", "-v1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + (c.step == compile ? " compile: " : " link: ") + c.options);
        prepare(c.fixture, c.fixture, "ATmega328P", "avr5");
        if (c.step == link) {
            ASSERT_EQ(mainWnd.compileSource(params, tools), 1) << paneText();
        }
        std::string built =
            besideSource(c.step == compile ? (std::string(c.fixture) == "blink.asm" ? ".hex" : ".o") : ".elf");
        std::filesystem::remove(built);
        mainWnd.outputWindow.clearOutput();
        params.set(c.step == compile ? "COMPOPTIONS" : "LINKOPTIONS", c.options.c_str());
        int ok = c.step == compile ? mainWnd.compileSource(params, tools) : mainWnd.linkAndConvert(params, tools);
        if (c.refused.empty()) {
            EXPECT_EQ(ok, 1) << paneText();
            EXPECT_TRUE(pathExists(built));
            if (c.made) {
                EXPECT_TRUE(pathExists(work / c.made)) << c.made;
            }
            if (c.textAt) {
                ASSERT_EQ(runTool({"avr-objcopy", "-j", ".text", "-O", "ihex", built, work / "text.hex"}), 0);
                EXPECT_EQ(readBytes(work / "text.hex").rfind(c.textAt, 0), 0u) << readBytes(work / "text.hex");
            }
        } else {
            EXPECT_EQ(ok, 0);
            EXPECT_NE(paneText().find("FEHLER: Die Option " + c.refused +
                                      " ist in den Optionen des Quelltextes nicht erlaubt: erlaubt sind nur Optionen, "
                                      "die keinen Code in die Werkzeuge laden und nur im Ordner der Quelldatei "
                                      "schreiben."),
                      std::string::npos)
                << paneText();
            EXPECT_FALSE(pathExists(built)) << "nothing started";
        }
        EXPECT_FALSE(pathExists(ran)) << "the plugin ran";
        EXPECT_TRUE(std::filesystem::is_empty(outside.path)) << "a file was written outside the source's folder";
        std::filesystem::remove(ran);
    }
    // What the user sees of a refusal, in a pane that was blank before: the option named in bold.
    prepare("blink.c", "blink.c", "ATmega328P", "avr5");
    ASSERT_EQ(mainWnd.compileSource(params, tools), 1) << paneText();
    mainWnd.outputWindow.clearOutput();
    HWND view = mainWnd.outputWindow.view.SIEControl::handle;
    ASSERT_TRUE(xinput::pumpUntil(
        [&] {
            for (int y = 0; y < 60; y += 2)
                for (int x = 0; x < 500; x += 2)
                    if (xinput::pixel(view, x, y) != RGB(255, 255, 255))
                        return false;
            return true;
        },
        10000));
    params.set("LINKOPTIONS", "-Wl,-plugin,./x.so");
    EXPECT_EQ(mainWnd.linkAndConvert(params, tools), 0);
    paintedBox("b");
    xinput::screenshot(mainWnd.handle, "option-refused");
}

}  // namespace
