// The tool chain discovery: language and dialect from extension and directives, the tools found
// by the locator, and what the pane says when they are missing.
#include <cstdlib>

#include "MainWndFixture.h"

namespace {

class ToolDiscoveryTest : public MainWndFixture {
protected:
    // The source written under name and opened; the result of the discovery.
    int discover(const std::string& name, const std::string& text)
    {
        writeBytes(work / name, text);
        EXPECT_EQ(mainWnd.editor.openFile((work / name).c_str()), 1) << name;
        mainWnd.outputWindow.clearOutput();
        tools.removeAll();
        return mainWnd.detectTools(tools);
    }

    SMapStringToString tools;
};

// PATH for the time of one test.
class SearchPath {
public:
    explicit SearchPath(const std::string& path) : kept(std::getenv("PATH")) { setenv("PATH", path.c_str(), 1); }
    ~SearchPath() { setenv("PATH", kept.c_str(), 1); }

private:
    std::string kept;
};

TEST_F(ToolDiscoveryTest, LanguageAndDialectComeFromTheExtensionOrTheFirstDirective)
{
    std::string beyond = "/*" + std::string(996, 'x') + "*/\n// Sprache = Assembler\n";
    struct Case {
        const char* name;
        std::string text;
        int result;
        const char* language;
        const char* dialect;
        std::vector<std::string> notices;
    } cases[] = {
        {"x.c", "// Sprache = Assembler (Atmel)\n", 1, "s", "atmel",
         {"Hinweis: Es wird die im Quelltext angegebene Sprache verwendet: Assembler",
          "Hinweis: Es wird der im Quelltext angegebene Dialekt verwendet: Atmel"}},
        {"x.s", "\t; language: C++\nint x;\n", 1, "c", "",
         {"Hinweis: Es wird die im Quelltext angegebene Sprache verwendet: C"}},
        {"x.s", "; Sprache: Klingonisch\n", 1, "s", "gnu",
         {"Hinweis: Die im Quelltext angegebene Sprache ist unbekannt und wird ignoriert: Klingonisch",
          "Hinweis: Es wurde folgender Dialekt ermittelt: gnu"}},
        {"x.c", "// Sprache = C (atmel)\n", 1, "c", "", {"Sprache verwendet: C"}},
        {"x.s", "; Sprache:\n", 1, "s", "gnu", {"Dialekt ermittelt: gnu"}},
        {"x.asm", "nop\n  .INCLUDE \"M8DEF.INC\"\n", 1, "s", "atmel", {"Dialekt ermittelt: atmel"}},
        {"x.asm", "nop\n; .include \"m8def.inc\"\n", 1, "s", "gnu", {}},
        {"x.asm", ".def temp = r16\n", 1, "s", "gnu", {}},
        {"x.s", "nop\n.def temp = r16\n", 1, "s", "atmel", {}},
        {"x.c", "// Sprache = C\n// Sprache = Assembler (gnu)\n", 1, "c", "", {}},
        {"x.c", beyond, 1, "c", "", {}},
        {"x.bas", "Print 1\n", 1, "bas", "", {}},
        {"x.hex", ":00000001FF\n", 1, "hex", "", {}},
        {"x.elf", "", 1, "elf", "", {}},
        {"x.txt", "irgendwas\n", 0, "", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(discover(c.name, c.text), c.result) << c.text;
        EXPECT_EQ(str(tools.get("sprache")), c.language) << c.text;
        EXPECT_EQ(str(tools.get("dialekt")), c.dialect) << c.text;
        std::string text = paneText();
        for (const std::string& notice : c.notices)
            EXPECT_NE(text.find(notice), std::string::npos) << c.text << "\n" << text;
        if (c.result == 0) {
            EXPECT_EQ(text, "") << "nothing is written";
        }
        std::string language = c.language;
        if (language == "bas" || language == "hex" || language == "elf") {
            EXPECT_EQ(tools.getCount(), 2) << "no tools for " << c.name;
        }
    }
}

TEST_F(ToolDiscoveryTest, EachLanguageGetsItsToolsAndTemplates)
{
    ASSERT_EQ(discover("x.c", "int x;\n"), 1);
    EXPECT_EQ(str(tools.get("compilerExe")), "/usr/bin/avr-gcc");
    EXPECT_EQ(str(tools.get("linkerExe")), "/usr/bin/avr-gcc");
    EXPECT_EQ(str(tools.get("linkerPara")), "-mmcu=*mcu* \"*FILETITEL*.o\" *LINKOPTIONS* -o \"*FILETITEL*.elf\"");

    ASSERT_EQ(discover("x.s", "nop\n"), 1);
    EXPECT_EQ(str(tools.get("compilerExe")), "/usr/bin/avr-as");
    EXPECT_EQ(str(tools.get("linkerExe")), "/usr/bin/avr-ld");
    EXPECT_EQ(str(tools.get("elf2hexExe")), "/usr/bin/avr-objcopy");
    EXPECT_EQ(str(tools.get("linkerPara")), "-m *SIM* \"*FILETITEL*.o\" *LINKOPTIONS* -o \"*FILETITEL*.elf\"");
    EXPECT_EQ(str(tools.get("compilerPara")), "-mmcu=*mcu* \"*FILETITEL*.*FILEEXT*\" *COMPOPTIONS* -I \"" +
                                                  program.path + "\" -I \"" + resources() + "\" -o \"*FILETITEL*.o\"");

    ASSERT_EQ(discover("x.asm", "nop\n.include \"m8def.inc\"\n"), 1);
    EXPECT_EQ(str(tools.get("compilerExe")), "/usr/bin/avra");
    EXPECT_EQ(str(tools.get("linkerExe")), "");
    EXPECT_EQ(str(tools.get("compilerPara")).find("-v1"), std::string::npos);
}

TEST_F(ToolDiscoveryTest, MissingToolsAreNamedInThePane)
{
    TempFolder root;
    std::filesystem::create_directories(root / "bin");
    setSetting("winavrPath", root.path);
    SearchPath nothing(root / "leer");

    EXPECT_EQ(discover("x.c", "int x;\n"), 0);
    std::string text = paneText();
    EXPECT_NE(text.find("FEHLER: Der benötigte Kompiler/Linker/Brenner konnte nicht gefunden werden."), std::string::npos);
    EXPECT_NE(text.find(root.path + " diesen Pfad können Sie unter Extras/Einstellungen anpassen."), std::string::npos)
        << text;

    // avr-gcc in the tool chain's folder, but not the binutils it needs
    std::filesystem::create_symlink("/usr/bin/avr-gcc", root / "bin/avr-gcc");
    EXPECT_EQ(discover("x.c", "int x;\n"), 0);
    EXPECT_NE(paneText().find("FEHLER: Die Binutils des Kompilers (avr-as, avr-ld) konnten nicht gefunden werden."),
              std::string::npos);

    EXPECT_EQ(discover("x.asm", "nop\n.include \"m8def.inc\"\n"), 0);
    EXPECT_NE(paneText().find("Fehler: Der Assembler avra ist nicht installiert."), std::string::npos);

    // The GNU assembler's tools fail only when their step starts them.
    EXPECT_EQ(discover("x.s", "nop\n"), 1);
    EXPECT_EQ(str(tools.get("compilerExe")), "avr-as");
    SMapStringToString params;
    fillParams(params, work / "x.s", "ATmega8", "avr4");
    EXPECT_EQ(mainWnd.compileSource(params, tools), 0);
    EXPECT_NE(paneText().find("FEHLER: Das Programm avr-as konnte nicht gestartet werden"), std::string::npos)
        << paneText();
}

TEST_F(ToolDiscoveryTest, TheAtmelAssemblersFolderSettingIsTakenFirst)
{
    TempFolder folder;
    std::filesystem::create_symlink("/usr/bin/avra", folder / "avra");
    setSetting("atmelasmPath", folder.path);
    ASSERT_EQ(discover("x.asm", "nop\n.include \"m8def.inc\"\n"), 1);
    EXPECT_EQ(str(tools.get("compilerExe")), folder / "avra");
}

}  // namespace
