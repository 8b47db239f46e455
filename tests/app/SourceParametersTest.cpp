// The build parameter map: settings, the directives at the head of the source and their notices,
// and the priority values a burn leaves for the next build.
#include <string>

#include "MainWndFixture.h"

namespace {

class SourceParametersTest : public MainWndFixture {
protected:
    void SetUp() override
    {
        MainWndFixture::SetUp();
        setSetting("mcu", "atmega8");
        setSetting("board", "arduino");
        setSetting("portSonst", "ttyUSB3");
    }

    // The source with head as its first lines, opened; the map read from it.
    int read(const std::string& head, const char* name = "quelle.c")
    {
        mainWnd.outputWindow.clearOutput();
        writeBytes(work / name, head + "\nint main(void) { return 0; }\n");
        EXPECT_EQ(mainWnd.editor.openFile((work / name).c_str()), 1);
        params.removeAll();
        return mainWnd.readSourceParameters(params);
    }

    // "KEY=value;KEY=value" as the map holds them.
    std::string values(const std::string& keys)
    {
        std::string result;
        size_t start = 0;
        while (start < keys.size()) {
            size_t end = keys.find(';', start);
            std::string key = keys.substr(start, end == std::string::npos ? std::string::npos : end - start);
            result += (result.empty() ? "" : ";") + key + "=" + str(params.get(key.c_str()));
            start = end == std::string::npos ? keys.size() : end + 1;
        }
        return result;
    }

    SMapStringToString params;
};

TEST_F(SourceParametersTest, EachDirectiveSetsItsValueAndSaysSoInThePane)
{
    writeBytes(work / "daten.eep", ":00000001FF\n");
    struct Case {
        std::string head;
        std::string expected;  // "KEY=value;..."
        std::string notice;    // in the pane's text, or "" for no notice at all
    } cases[] = {
        {"; Prozessor: atmega16", "MCU=ATmega16;mcu=atmega16;SIM=avr5",
         "Hinweis: Es wird die im Quelltext angegebene Einstellung des Prozessors verwendet: atmega16"},
        {"\n\n  //-- Controller = ATTINY2313", "MCU=ATtiny2313;mcu=attiny2313;SIM=avr25", "Prozessors verwendet: ATTINY2313"},
        {"; Port: /dev/ttyUSB0\n; port: ttyS1", "PORT=/dev/ttyUSB0", "Ports verwendet: /dev/ttyUSB0"},
        {"// PORT = ttyACM0", "PORT=ttyACM0", "Ports verwendet: ttyACM0"},
        {"; Port:\n; Prozessor:", "PORT=ttyUSB3;MCU=ATmega8", ""},
        {"// CompilerOptions:", "COMPOPTIONS=", "Hinweis: Es werden die im Quelltext angegebenen Compiler-Optionen verwendet:"},
        {"// LinkOptions = -Wl,-u,vfprintf <i>x</i> & y", "LINKOPTIONS=-Wl,-u,vfprintf <i>x</i> & y",
         "Linker-Optionen verwendet: -Wl,-u,vfprintf <i>x</i> & y"},
        {"; Programmer: arduino", "BOARDID=arduino;PORT=ttyUSB3", "Einstellung des Programmer verwendet: "},
        {"; Programmer: kein solcher", "BOARDID=arduino",
         "Warnung: Die im Quelltext angegebene Einstellung des Programmers ist unbekannt und wird ignoriert."},
        {"; EEPROM-Datei: daten.eep", "FILEEEPROM=daten.eep", "EEPROM Datei verwendet: daten.eep"},
        {"// eeprom file = fehlt.eep", "FILEEEPROM=", "EEPROM Datei fehlt.eep wurde nicht gefunden und wird ignoriert."},
        {"; EEPROM: ../" + work.path.substr(work.path.rfind('/') + 1) + "/daten.eep", "FILEEEPROM=",
         "liegt nicht im Ordner des Quelltextes und wird ignoriert."},
        {"; EEPROM: " + work.path + "/daten.eep", "FILEEEPROM=", "liegt nicht im Ordner des Quelltextes"},
        {"; fuses: lfuse=0xE4 hfuse = 0xD9", "FUSEL=0b11100100;FUSEH=0b11011001;FUSEE=;LOCK=",
         "LowFuses-Konfiguration verwendet: 0b11100100"},
        {"; Fuse: lock=12", "LOCK=0b00001100", "LockBits-Konfiguration verwendet: 0b00001100"},
        {"; fuses = lockbits=0b11111100 efuse=0XfD", "LOCK=0b11111100;FUSEE=0b11111101", "ExtFuses-Konfiguration verwendet"},
        {"; fuses: lfuse=E4", "FUSEL=",
         "LowFuses-Konfiguration ist nicht korrekt und wird ignoriert.\nHinweis: Die im Quelltext angegebene "
         "Fuses-Konfiguration ist nicht korrekt"},
        {"; fuses: lfuse=0xE4 lfuse=0xE1", "FUSEL=", "LowFuses-Konfiguration ist mehrfach und wird ignoriert."},
        // a byte, never the low bits of a greater number
        {"; fuses: hfuse=300 lock=0x1FF", "FUSEH=;LOCK=", "HighFuses-Konfiguration ist nicht korrekt"},
        {"//" + std::string(1000, '-') + "\n// Prozessor: atmega16", "MCU=ATmega8", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.head), 1) << c.head;
        std::string keys = c.expected;
        for (size_t at = keys.find('='); at != std::string::npos; at = keys.find('=')) {
            size_t end = keys.find(';', at);
            keys.erase(at, end == std::string::npos ? std::string::npos : end - at);
        }
        EXPECT_EQ(values(keys), c.expected) << c.head;
        std::string pane = paneText();
        if (c.notice.empty())
            EXPECT_EQ(pane.find("Hinweis"), std::string::npos) << c.head << "\n" << pane;
        else
            EXPECT_NE(pane.find(c.notice), std::string::npos) << c.head << "\n" << pane;
    }
}

TEST_F(SourceParametersTest, WithoutAProcessorAllKeysAreSetAndTheBuildStops)
{
    setSetting("mcu", "");
    EXPECT_EQ(read("// nur Text", "Blink Eins.C"), 0);
    EXPECT_EQ(str(params.toString("=", ";")),
              "FILETITEL=Blink Eins;FILEEXT=c;FILEPFAD=" + work.path +
                  ";WINAVRPATH=/usr;MCU=;mcu=;BOARDID=arduino;PORT=ttyUSB3;SIM=avr2;COMPOPTIONS=;LINKOPTIONS=;"
                  "FILEEEPROM=;LOCK=;FUSEL=;FUSEH=;FUSEE=");
    EXPECT_NE(paneText().find("FEHLER: Es wurde kein Controller festgelegt.\nBitte tragen Sie den verwendeten "
                              "Controllertyp in 'Einstellungen' ein."),
              std::string::npos)
        << paneText();
}

TEST_F(SourceParametersTest, TheLastBurnsProcessorBoardAndPortLeadTheNextBuildUntilCleared)
{
    ASSERT_EQ(read("; Prozessor: ATmega328P\n; Programmer: stk500v2\n; Port: ttyACM7"), 1);
    EXPECT_EQ(mainWnd.setBurnPriorities(params), 1);
    ASSERT_EQ(read("; ohne Angaben"), 1);
    EXPECT_EQ(values("MCU;BOARDID;PORT;SIM"), "MCU=ATmega328P;BOARDID=stk500v2;PORT=ttyACM7;SIM=avr5");

    // Empty values switch each override off again.
    SMapStringToString none;
    EXPECT_EQ(mainWnd.setBurnPriorities(none), 1);
    ASSERT_EQ(read("; ohne Angaben"), 1);
    EXPECT_EQ(values("MCU;BOARDID;PORT"), "MCU=ATmega8;BOARDID=arduino;PORT=ttyUSB3");
}

}  // namespace
