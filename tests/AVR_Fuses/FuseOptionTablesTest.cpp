// The option texts of the generated MCU database against the fuse tables of the data sheets, one test
// per family: every clock row with its CKSEL and SUT bits, the brown-out levels, the boot sizes with
// their start addresses, the check boxes, the lock modes and each byte's factory value. avr-libc's
// defaults (as avr-gcc evaluates them) and avrdude.conf's boot sections are held against the same tables.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "AVR_Fuses/Fuses.h"
#include "GeneratedDatabase.h"
#include "TELBO_UTILS/AvrdudeConf.h"
#include "support/RunTool.h"
#include "support/TempFolder.h"

namespace {

const char* const Low = "Low Fuse";
const char* const High = "High Fuse";
const char* const Extended = "Extended Fuse";
const char* const Lock = "Lockbits";

struct Option {
    const char* byte;  // display name of the byte
    int mask;
    int value;
    std::string text;
};
using Options = std::vector<Option>;

Options operator+(Options first, const Options& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A check box: the bit programmed (0) does what the text says.
Option programmed(const char* byte, int bit, const char* text)
{
    return {byte, 1 << bit, 0, text};
}

// One row of a clock source's start-up table: the start-up time from power-down, the additional delay
// from reset and the recommended usage (nullptr where the data sheet's table has no such column).
struct StartUp {
    int cksel0;  // where the table chooses with CKSEL0 too (crystals), else 0
    int sut;
    const char* startUp;
    const char* reset;
    const char* usage;
};

// The rows of a clock source at CKSEL (CKSEL0 left 0 where the start-up table chooses it), SUT at sutShift.
Options source(int mask, int cksel, const std::string& name, const std::vector<StartUp>& startUps, int sutShift = 4)
{
    Options rows;
    for (const StartUp& row : startUps) {
        std::string text = name + "; Anlauf " + row.startUp;
        if (row.reset)
            text += std::string(", Reset ") + row.reset;
        if (row.usage)
            text += std::string(" (") + row.usage + ")";
        rows.push_back({Low, mask, cksel | row.cksel0 | (row.sut << sutShift), text});
    }
    return rows;
}

// A crystal oscillator: its frequency ranges (CKSEL3..1, given as CKSEL with CKSEL0 at 0), each with the
// whole start-up table.
struct Range {
    int cksel;
    const char* name;
};
Options crystal(int mask, const std::vector<Range>& ranges, const std::vector<StartUp>& startUps)
{
    Options rows;
    for (const Range& range : ranges)
        rows = rows + source(mask, range.cksel, std::string("Externer Quarz/Resonator ") + range.name, startUps);
    return rows;
}

// The boot sizes in words and their boot reset addresses for BOOTSZ 11, 10, 01 and 00, and BOOTRST.
struct Boot {
    const char* byte = nullptr;
    std::array<int, 4> words{};
    std::array<int, 4> address{};
};
Options bootOptions(const Boot& boot)
{
    Options rows;
    for (int i = 0; i < 4; ++i) {
        char text[80];
        std::snprintf(text, sizeof text, "Bootbereich %d Worte, Boot-Reset-Adresse 0x%04X", boot.words[size_t(i)],
                      boot.address[size_t(i)]);
        rows.push_back({boot.byte, 0x06, 6 - 2 * i, text});
    }
    rows.push_back(programmed(boot.byte, 0, "Nach dem Reset in den Bootbereich springen (BOOTRST)"));
    return rows;
}

// The boot lock modes of one section: BLB mode 1 to 4 (11, 10, 00, 01).
Options bootLockModes(int mask, const std::string& blb, const std::string& section, const std::string& other)
{
    const int blbx2 = mask & (mask << 1), blbx1 = mask & (mask >> 1);
    const std::string noWrite = section + ": SPM darf ihn nicht beschreiben";
    const std::string noRead = "LPM aus dem " + other + " darf ihn nicht lesen";
    return {{Lock, mask, mask, section + ": SPM und LPM ohne Einschränkung (" + blb + " Modus 1)"},
            {Lock, mask, blbx2, noWrite + " (" + blb + " Modus 2)"},
            {Lock, mask, 0x00, noWrite + ", " + noRead + " (" + blb + " Modus 3)"},
            {Lock, mask, blbx1, section + ": " + noRead + " (" + blb + " Modus 4)"}};
}

Options lockModes(int lockBits)
{
    Options rows = {
        {Lock, 0x03, 0x03, "Keine Speichersperre (Modus 1)"},
        {Lock, 0x03, 0x02, "Weiteres Programmieren von Flash und EEPROM gesperrt, Fuses gesperrt (Modus 2)"},
        {Lock, 0x03, 0x00, "Programmieren und Auslesen von Flash und EEPROM gesperrt, Fuses gesperrt (Modus 3)"},
    };
    if (lockBits < 6)
        return rows;
    return rows + bootLockModes(0x0C, "BLB0", "Anwendungsbereich", "Bootbereich") +
           bootLockModes(0x30, "BLB1", "Bootbereich", "Anwendungsbereich");
}

// A brown-out choice: BODLEVEL codes with their levels, "" for BOD off.
Options brownOut(const char* byte, int mask, const std::vector<std::pair<int, const char*>>& levels)
{
    Options rows;
    for (const auto& [value, volts] : levels)
        rows.push_back(
            {byte, mask, value,
             *volts ? std::string("Brown-out-Erkennung bei ") + volts : std::string("Brown-out-Erkennung aus")});
    return rows;
}

// BODLEVEL2..0 111 off, 110 1.8 V, 101 2.7 V, 100 4.3 V (the 0xx codes reserved).
Options brownOut3(const char* byte)
{
    return brownOut(byte, 0x07, {{7, ""}, {6, "1,8 V"}, {5, "2,7 V"}, {4, "4,3 V"}});
}

struct Factory {
    int low = -1, high = -1, extended = -1;  // -1: no such byte
    bool operator==(const Factory&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Factory& f)
{
    return out << std::hex << "low " << f.low << ", high " << f.high << ", extended " << f.extended << std::dec;
}

std::string hex(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

struct Controller {
    std::string mcu;
    Options options;  // every option of the part, lock byte included
    Factory factory;  // the data sheet's factory values
    Factory avrLibc;  // avr-libc's defaults where they differ from the data sheet, else as factory
    int lockBits = 6;
    Boot boot;
};

// Each controller of a family gets the same options, its own boot table and its own lock modes.
std::vector<Controller> family(const std::vector<const char*>& mcus, const Options& options, Factory factory,
                               int lockBits, const Boot& boot = {})
{
    std::vector<Controller> controllers;
    for (const char* mcu : mcus) {
        Options all = options + lockModes(lockBits);
        if (boot.byte)
            all = all + bootOptions(boot);
        controllers.push_back({mcu, all, factory, factory, lockBits, boot});
    }
    return controllers;
}

// avr-libc's LFUSE_DEFAULT, HFUSE_DEFAULT and EFUSE_DEFAULT for the controller, as avr-gcc evaluates them.
Factory avrLibcDefaults(const std::string& mcu)
{
    static TempFolder folder;
    static const std::string source = [] {
        std::string path = folder.path + "/defaults.c";
        std::ofstream(path) << "#include <avr/io.h>\n"
                               "#ifdef LFUSE_DEFAULT\nconst unsigned char lfuse = LFUSE_DEFAULT;\n#endif\n"
                               "#ifdef HFUSE_DEFAULT\nconst unsigned char hfuse = HFUSE_DEFAULT;\n#endif\n"
                               "#ifdef EFUSE_DEFAULT\nconst unsigned char efuse = EFUSE_DEFAULT;\n#endif\n";
        return path;
    }();
    std::string lower;
    for (char c : mcu)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    std::string assembly = folder.path + "/" + lower + ".s";
    std::string log;
    EXPECT_EQ(runTool({"avr-gcc", "-mmcu=" + lower, "-S", "-o", assembly, source}, &log, folder.path + "/log"), 0)
        << log;
    std::ifstream in(assembly);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto value = [&](const std::string& name) {
        size_t label = text.find("\n" + name + ":");
        size_t byte = label == std::string::npos ? label : text.find(".byte", label);
        return byte == std::string::npos ? -1 : int(std::strtol(text.c_str() + byte + 5, nullptr, 0)) & 0xFF;
    };
    return {value("lfuse"), value("hfuse"), value("efuse")};
}

const AvrdudeConf::Part* avrdudePart(const std::string& mcu)
{
    static AvrdudeConf conf;
    static const int loaded = conf.load(PENDRIX_AVRDUDE_CONF);
    EXPECT_EQ(loaded, 1);
    for (const AvrdudeConf::Part& part : conf.getParts())
        if (part.value("desc") == mcu)
            return &part;
    return nullptr;
}

void expectOptions(Fuses& fuses, const Controller& c)
{
    std::vector<bool> matched(c.options.size());
    for (int b = 0; b < fuses.fuseList.getCount(); ++b) {
        FuseByte& byte = fuses.fuseList.getAt(b);
        for (int i = 0; i < byte.configs.getCount(); ++i) {
            const FuseConfig& option = byte.configs.getAt(i);
            std::string text(option.text.getBuffer());
            std::string name(byte.displayName.getBuffer());
            size_t row = 0;
            while (row < c.options.size() && !(name == c.options[row].byte && option.mask == c.options[row].mask &&
                                               option.value == c.options[row].value))
                ++row;
            if (row == c.options.size()) {
                ADD_FAILURE() << byte.displayName.getBuffer() << " " << hex(option.mask) << "/" << hex(option.value)
                              << " is in no row of the data sheet: " << text;
                continue;
            }
            EXPECT_EQ(text, c.options[row].text)
                << byte.displayName.getBuffer() << " " << hex(option.mask) << "/" << hex(option.value);
            EXPECT_FALSE(matched[row]) << "twice: " << text;
            matched[row] = true;
        }
    }
    for (size_t row = 0; row < c.options.size(); ++row)
        EXPECT_TRUE(matched[row]) << "missing " << c.options[row].byte << " " << hex(c.options[row].mask) << "/"
                                  << hex(c.options[row].value) << ": " << c.options[row].text;
}

// At the factory values each choice (neighbouring options of one mask) has exactly one option selected.
void expectFactoryValues(Fuses& fuses, SXmlTag* part, const Controller& c)
{
    const char* elements[] = {"LOW", "HIGH", "EXTENDED"};
    const char* names[] = {"lfuse", "hfuse", "efuse"};
    const int sheet[] = {c.factory.low, c.factory.high, c.factory.extended};
    for (int i = 0; i < 3; ++i) {
        SString stored = factoryValue(part, elements[i]);
        EXPECT_EQ(std::string(stored.getBuffer()), sheet[i] < 0 ? "" : hex(sheet[i])) << elements[i];
        if (sheet[i] >= 0)
            fuses.setOrgData(names[i], stored, "FALSE");
    }
    EXPECT_EQ(avrLibcDefaults(c.mcu), c.avrLibc) << "avr-libc's defaults";
    for (int b = 0; b < fuses.fuseList.getCount(); ++b) {
        FuseByte& byte = fuses.fuseList.getAt(b);
        if (std::string(byte.displayName.getBuffer()) == Lock)
            continue;
        for (int i = 0; i < byte.configs.getCount();) {
            int end = i, checked = 0;
            for (; end < byte.configs.getCount() && byte.configs.getAt(end).mask == byte.configs.getAt(i).mask; ++end)
                checked += byte.getOptionHtml(end).find("checked='checked'") >= 0;
            if (end - i > 1) {
                EXPECT_EQ(checked, 1) << byte.displayName.getBuffer() << " mask " << hex(byte.configs.getAt(i).mask);
            }
            i = end;
        }
    }
}

// The boot table against avrdude.conf: the addresses are the flash's words less the boot size, and the
// smallest boot section is avrdude's boot_section_size (bytes).
void expectBootAsAvrdude(const Controller& c)
{
    const AvrdudeConf::Part* part = avrdudePart(c.mcu);
    ASSERT_NE(part, nullptr);
    long flashWords = part->memoryNumber("flash", "size") / 2;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(c.boot.address[size_t(i)], flashWords - c.boot.words[size_t(i)]) << c.boot.words[size_t(i)];
    EXPECT_EQ(AvrdudeConf::toNumber(part->value("boot_section_size")), 2 * c.boot.words[0]);
    EXPECT_EQ(AvrdudeConf::toNumber(part->value("n_boot_sections")), 4);
}

void expectFamily(const std::vector<Controller>& controllers)
{
    for (const Controller& c : controllers) {
        SCOPED_TRACE(c.mcu);
        SXmlTag* part = generatedPart(c.mcu.c_str());
        ASSERT_TRUE(part->isValid());
        Fuses fuses;
        ASSERT_EQ(fuses.init(part), 1);
        expectOptions(fuses, c);
        expectFactoryValues(fuses, part, c);
        EXPECT_EQ(part->getChild("LOCKBIT")->getChild("NMB_LOCK_BITS")->getContent().toInt(), c.lockBits);
        if (c.boot.byte)
            expectBootAsAvrdude(c);
    }
}

// Where avr-libc's io header gives another default than the data sheet.
std::vector<Controller> withAvrLibc(std::vector<Controller> controllers, const char* mcu, Factory avrLibc)
{
    for (Controller& c : controllers)
        if (c.mcu == mcu)
            c.avrLibc = avrLibc;
    return controllers;
}

std::vector<Controller> operator+(std::vector<Controller> first, const std::vector<Controller>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// ---- Clock tables of the ATmega8 generation (CKSEL3..0, SUT1..0, CKOPT).

const std::vector<StartUp> mega8ExternalClock = {
    {0, 0, "6 CK", "ohne Verzögerung", "BOD aktiv"},
    {0, 1, "6 CK", "+ 4,1 ms", "schnell steigende Versorgung"},
    {0, 2, "6 CK", "+ 65 ms", "langsam steigende Versorgung"},
};
const std::vector<StartUp> mega8ExternalRc = {
    {0, 0, "18 CK", "ohne Verzögerung", "BOD aktiv"},
    {0, 1, "18 CK", "+ 4,1 ms", "schnell steigende Versorgung"},
    {0, 2, "18 CK", "+ 65 ms", "langsam steigende Versorgung"},
    {0, 3, "6 CK", "+ 4,1 ms", "schnell steigende Versorgung oder BOD aktiv"},
};
const std::vector<StartUp> mega8WatchCrystal = {
    {0, 0, "1K CK", "+ 4,1 ms", "schnell steigende Versorgung oder BOD aktiv"},
    {0, 1, "1K CK", "+ 65 ms", "langsam steigende Versorgung"},
    {0, 2, "32K CK", "+ 65 ms", "stabile Frequenz beim Anlauf"},
};
const std::vector<StartUp> mega8Crystal = {
    {0, 0, "258 CK", "+ 4,1 ms", "Keramikresonator, schnell steigende Versorgung"},
    {0, 1, "258 CK", "+ 65 ms", "Keramikresonator, langsam steigende Versorgung"},
    {0, 2, "1K CK", "ohne Verzögerung", "Keramikresonator, BOD aktiv"},
    {0, 3, "1K CK", "+ 4,1 ms", "Keramikresonator, schnell steigende Versorgung"},
    {1, 0, "1K CK", "+ 65 ms", "Keramikresonator, langsam steigende Versorgung"},
    {1, 1, "16K CK", "ohne Verzögerung", "Quarz, BOD aktiv"},
    {1, 2, "16K CK", "+ 4,1 ms", "Quarz, schnell steigende Versorgung"},
    {1, 3, "16K CK", "+ 65 ms", "Quarz, langsam steigende Versorgung"},
};

// CKSEL 0000 external clock, 0001-0100 internal RC 1/2/4/8 MHz, 0101-1000 external RC, 1001 watch crystal,
// 1010-1111 crystal; BODLEVEL 2.7/4.0 V and BODEN in the low fuse.
Options mega8Low()
{
    return source(0x3F, 0x00, "Externer Takt", mega8ExternalClock) +
           source(0x3F, 0x01, "Interner RC-Oszillator 1 MHz", mega8ExternalClock) +
           source(0x3F, 0x02, "Interner RC-Oszillator 2 MHz", mega8ExternalClock) +
           source(0x3F, 0x03, "Interner RC-Oszillator 4 MHz", mega8ExternalClock) +
           source(0x3F, 0x04, "Interner RC-Oszillator 8 MHz", mega8ExternalClock) +
           source(0x3F, 0x05, "Externer RC-Oszillator bis 0,9 MHz", mega8ExternalRc) +
           source(0x3F, 0x06, "Externer RC-Oszillator 0,9–3,0 MHz", mega8ExternalRc) +
           source(0x3F, 0x07, "Externer RC-Oszillator 3,0–8,0 MHz", mega8ExternalRc) +
           source(0x3F, 0x08, "Externer RC-Oszillator 8,0–12,0 MHz", mega8ExternalRc) +
           source(0x3F, 0x09, "Externer Uhrenquarz 32,768 kHz", mega8WatchCrystal) +
           crystal(0x3F,
                   {{0x0A, "0,4–0,9 MHz, nur Keramikresonator (mit CKOPT ab 1 MHz)"},
                    {0x0C, "0,9–3,0 MHz (mit CKOPT ab 1 MHz)"},
                    {0x0E, "3,0–8,0 MHz (mit CKOPT ab 1 MHz)"}},
                   mega8Crystal) +
           Options{{Low, 0x80, 0x80, "Brown-out-Schwelle 2,7 V"},
                   {Low, 0x80, 0x00, "Brown-out-Schwelle 4,0 V"},
                   programmed(Low, 6, "Brown-out-Erkennung eingeschaltet (BODEN)")};
}

const Option spien = programmed(High, 5, "Serielle Programmierung (ISP) eingeschaltet (SPIEN)");
const Option eesave = programmed(High, 3, "EEPROM-Inhalt beim Löschen des Chips erhalten (EESAVE)");
const Option ckopt =
    programmed(High, 4, "Quarzoszillator mit vollem Ausschlag, interne Kondensatoren beim Uhrenquarz (CKOPT)");
const Option ocden = programmed(High, 7, "On-Chip-Debugging über JTAG eingeschaltet (OCDEN)");
const Option jtagen = programmed(High, 6, "JTAG-Schnittstelle eingeschaltet (JTAGEN)");
Option wdton(const char* byte, int bit)
{
    return programmed(byte, bit, "Watchdog immer eingeschaltet (WDTON)");
}
Option dwen(const char* byte, int bit)
{
    return programmed(byte, bit, "debugWIRE eingeschaltet (DWEN)");
}
Option ckdiv8(const char* byte, int bit)
{
    return programmed(byte, bit, "Systemtakt durch 8 teilen (CKDIV8)");
}
Option ckout(const char* pin)
{
    return programmed(Low, 6, (std::string("Systemtakt an ") + pin + " ausgeben (CKOUT)").c_str());
}
Option rstdisbl(const char* byte, int bit, const char* pin)
{
    return programmed(byte, bit, (std::string("Externer Reset aus, ") + pin + " wird Portpin (RSTDISBL)").c_str());
}
const Option selfprgen = programmed(Extended, 0, "Selbstprogrammierung erlaubt (SELFPRGEN)");

// Boot tables: flash of 4K to 128K words, smallest section 128, 256 or 512 words.
Boot boot(const char* byte, int flashWords, int smallest)
{
    Boot b{byte, {}, {}};
    for (int i = 0; i < 4; ++i) {
        b.words[size_t(i)] = smallest << i;
        b.address[size_t(i)] = flashWords - b.words[size_t(i)];
    }
    return b;
}

TEST(FuseOptionTablesTest, ATmega16And32)
{
    Options options = mega8Low() + Options{ocden, jtagen, spien, ckopt, eesave};
    Factory factory{0xE1, 0x99, -1};
    // iom16a.h programs SUT1..0 too; the data sheet ships the ATmega16A as the ATmega16 (SUT 10).
    expectFamily(withAvrLibc(family({"ATmega16", "ATmega16A"}, options, factory, 6,
                                    {High, {128, 256, 512, 1024}, {0x1F80, 0x1F00, 0x1E00, 0x1C00}}),
                             "ATmega16A", {0xC1, 0x99, -1}) +
                 family({"ATmega32", "ATmega32A"}, options, factory, 6,
                        {High, {256, 512, 1024, 2048}, {0x3F00, 0x3E00, 0x3C00, 0x3800}}));
}

TEST(FuseOptionTablesTest, ATmega64And128)
{
    const Option m103c = programmed(Extended, 1, "ATmega103-Kompatibilitätsmodus (M103C)");
    Options options = mega8Low() + Options{ocden, jtagen, spien, ckopt, eesave, m103c, wdton(Extended, 0)};
    // They leave the factory in ATmega103 compatibility mode.
    Factory factory{0xE1, 0x99, 0xFD};
    expectFamily(family({"ATmega64", "ATmega64A"}, options, factory, 6,
                        {High, {512, 1024, 2048, 4096}, {0x7E00, 0x7C00, 0x7800, 0x7000}}) +
                 family({"ATmega128", "ATmega128A"}, options, factory, 6,
                        {High, {512, 1024, 2048, 4096}, {0xFE00, 0xFC00, 0xF800, 0xF000}}));
}

TEST(FuseOptionTablesTest, ATmega8And8515And8535)
{
    Options tail = {wdton(High, 6), spien, ckopt, eesave};
    Boot boot8k{High, {128, 256, 512, 1024}, {0x0F80, 0x0F00, 0x0E00, 0x0C00}};
    Factory factory{0xE1, 0xD9, -1};
    // iom8535.h programs SUT1..0 too; the data sheet ships CKSEL 0001 with SUT 10.
    expectFamily(
        family({"ATmega8", "ATmega8A"}, mega8Low() + Options{rstdisbl(High, 7, "PC6")} + tail, factory, 6, boot8k) +
        family({"ATmega8515"},
               mega8Low() + Options{programmed(High, 7, "AT90S4414/8515-Kompatibilitätsmodus (S8515C)")} + tail,
               factory, 6, boot8k) +
        withAvrLibc(
            family({"ATmega8535"},
                   mega8Low() + Options{programmed(High, 7, "AT90S4434/8535-Kompatibilitätsmodus (S8535C)")} + tail,
                   factory, 6, boot8k),
            "ATmega8535", {0xC1, 0xD9, -1}));
}

// ---- Clock tables of the ATmega48/88/168 generation (CKSEL3..0, SUT1..0, CKDIV8, CKOUT).

const std::vector<StartUp> x8Rc = {
    {0, 0, "6 CK", "14 CK", "BOD aktiv"},
    {0, 1, "6 CK", "14 CK + 4,1 ms", "schnell steigende Versorgung"},
    {0, 2, "6 CK", "14 CK + 65 ms", "langsam steigende Versorgung"},
};
// The 128-kHz oscillator's, and the ATtinys' for their RC and external clocks.
const std::vector<StartUp> rc4And64ms = {
    {0, 0, "6 CK", "14 CK", "BOD aktiv"},
    {0, 1, "6 CK", "14 CK + 4 ms", "schnell steigende Versorgung"},
    {0, 2, "6 CK", "14 CK + 64 ms", "langsam steigende Versorgung"},
};
// CKSEL0 chooses 1K or 32K CK.
const std::vector<StartUp> x8WatchCrystal = {
    {0, 0, "1K CK", "14 CK", "BOD aktiv"},
    {0, 1, "1K CK", "14 CK + 4,1 ms", "schnell steigende Versorgung"},
    {0, 2, "1K CK", "14 CK + 65 ms", "langsam steigende Versorgung"},
    {1, 0, "32K CK", "14 CK", "BOD aktiv"},
    {1, 1, "32K CK", "14 CK + 4,1 ms", "schnell steigende Versorgung"},
    {1, 2, "32K CK", "14 CK + 65 ms", "langsam steigende Versorgung"},
};
const std::vector<StartUp> x8Crystal = {
    {0, 0, "258 CK", "14 CK + 4,1 ms", "Keramikresonator, schnell steigende Versorgung"},
    {0, 1, "258 CK", "14 CK + 65 ms", "Keramikresonator, langsam steigende Versorgung"},
    {0, 2, "1K CK", "14 CK", "Keramikresonator, BOD aktiv"},
    {0, 3, "1K CK", "14 CK + 4,1 ms", "Keramikresonator, schnell steigende Versorgung"},
    {1, 0, "1K CK", "14 CK + 65 ms", "Keramikresonator, langsam steigende Versorgung"},
    {1, 1, "16K CK", "14 CK", "Quarz, BOD aktiv"},
    {1, 2, "16K CK", "14 CK + 4,1 ms", "Quarz, schnell steigende Versorgung"},
    {1, 3, "16K CK", "14 CK + 65 ms", "Quarz, langsam steigende Versorgung"},
};
const std::vector<Range> lowPowerCrystal = {
    {0x08, "0,4–0,9 MHz, nur Keramikresonator"}, {0x0A, "0,9–3,0 MHz"}, {0x0C, "3,0–8,0 MHz"}, {0x0E, "8,0–16,0 MHz"}};

enum class X8 { WithFullSwing, WithoutFullSwing, WatchCrystalCapacitors };

// CKSEL 0000 external clock, 0010 internal RC 8 MHz, 0011 128 kHz, 0100-0101 watch crystal, 0110-0111 full
// swing crystal, 1000-1111 low power crystal. The PB parts have no full swing oscillator; the ATmega162
// and the USB parts no 128 kHz oscillator, and their 0110-0111 is the watch crystal with internal capacitors.
Options x8Clock(X8 kind, const char* clkoPin)
{
    Options rows = source(0x3F, 0x00, "Externer Takt", x8Rc) + source(0x3F, 0x02, "Interner RC-Oszillator 8 MHz", x8Rc);
    if (kind != X8::WatchCrystalCapacitors)
        rows = rows + source(0x3F, 0x03, "Interner 128-kHz-Oszillator", rc4And64ms);
    rows = rows + source(0x3F, 0x04, "Externer Uhrenquarz 32,768 kHz", x8WatchCrystal);
    if (kind == X8::WatchCrystalCapacitors)
        rows = rows + source(0x3F, 0x06, "Externer Uhrenquarz 32,768 kHz, interne Kondensatoren", x8WatchCrystal);
    if (kind == X8::WithFullSwing)
        rows = rows + source(0x3F, 0x06, "Externer Quarz, Vollausschlag-Oszillator ab 0,4 MHz", x8Crystal);
    return rows + crystal(0x3F, lowPowerCrystal, x8Crystal) + Options{ckdiv8(Low, 7), ckout(clkoPin)};
}

Options x8High()
{
    return Options{rstdisbl(High, 7, "PC6"), dwen(High, 6), spien, wdton(High, 4), eesave} + brownOut3(High);
}

TEST(FuseOptionTablesTest, ATmega48To328)
{
    Options p = x8Clock(X8::WithFullSwing, "PB0") + x8High();
    Options pb = x8Clock(X8::WithoutFullSwing, "PB0") + x8High();
    Boot boot88 = boot(Extended, 0x1000, 128), boot168 = boot(Extended, 0x2000, 128);
    // The ATmega48 has no boot section and two lock bits; avr-libc's iom48p.h gives the ATmega48P six.
    expectFamily(
        family({"ATmega48", "ATmega48A", "ATmega48P", "ATmega48PA"}, p + Options{selfprgen}, {0x62, 0xDF, 0xFF}, 2) +
        family({"ATmega48PB"}, pb + Options{selfprgen}, {0x62, 0xDF, 0xFF}, 2) +
        family({"ATmega88", "ATmega88A", "ATmega88P", "ATmega88PA"}, p, {0x62, 0xDF, 0xF9}, 6, boot88) +
        family({"ATmega88PB"}, pb, {0x62, 0xDF, 0xF9}, 6, boot88) +
        family({"ATmega168", "ATmega168A", "ATmega168P", "ATmega168PA"}, p, {0x62, 0xDF, 0xF9}, 6, boot168) +
        family({"ATmega168PB"}, pb, {0x62, 0xDF, 0xF9}, 6, boot168) +
        family({"ATmega328", "ATmega328P"},
               x8Clock(X8::WithFullSwing, "PB0") +
                   Options{rstdisbl(High, 7, "PC6"), dwen(High, 6), spien, wdton(High, 4), eesave} +
                   brownOut3(Extended),
               {0x62, 0xD9, 0xFF}, 6, boot(High, 0x4000, 256)));
}

TEST(FuseOptionTablesTest, ATmega164To1284)
{
    Options options =
        x8Clock(X8::WithFullSwing, "PB1") + Options{ocden, jtagen, spien, wdton(High, 4), eesave} + brownOut3(Extended);
    Factory factory{0x62, 0x99, 0xFF};
    // Several io headers program SUT1 as well (0x42) and iom1284p.h leaves BOOTSZ1 unprogrammed (0x9D); the
    // data sheets give 0x62 and 0x99 for all of them.
    std::vector<Controller> all =
        family({"ATmega164A", "ATmega164P", "ATmega164PA"}, options, factory, 6, boot(High, 0x2000, 128)) +
        family({"ATmega324A", "ATmega324P", "ATmega324PA"}, options, factory, 6, boot(High, 0x4000, 256)) +
        family({"ATmega644", "ATmega644A", "ATmega644P", "ATmega644PA"}, options, factory, 6, boot(High, 0x8000, 512)) +
        family({"ATmega1284", "ATmega1284P"}, options, factory, 6, boot(High, 0x10000, 512));
    for (const char* mcu :
         {"ATmega164A", "ATmega164P", "ATmega324PA", "ATmega644", "ATmega644A", "ATmega644P", "ATmega644PA"})
        all = withAvrLibc(all, mcu, {0x42, 0x99, 0xFF});
    expectFamily(withAvrLibc(all, "ATmega1284P", {0x42, 0x9D, 0xFF}));
}

TEST(FuseOptionTablesTest, ATmega640To2561)
{
    Options options =
        x8Clock(X8::WithFullSwing, "PE7") + Options{ocden, jtagen, spien, wdton(High, 4), eesave} + brownOut3(Extended);
    Factory factory{0x62, 0x99, 0xFF};
    expectFamily(family({"ATmega640"}, options, factory, 6, boot(High, 0x8000, 512)) +
                 family({"ATmega1280", "ATmega1281"}, options, factory, 6, boot(High, 0x10000, 512)) +
                 family({"ATmega2560", "ATmega2561"}, options, factory, 6, boot(High, 0x20000, 512)));
}

TEST(FuseOptionTablesTest, ATmega162)
{
    // BODLEVEL2..0 in bits 3..1 of the extended fuse, with 011 for 2.3 V.
    Options options =
        x8Clock(X8::WatchCrystalCapacitors, "PB0") +
        Options{ocden,          jtagen, spien,
                wdton(High, 4), eesave, programmed(Extended, 4, "ATmega161-Kompatibilitätsmodus (M161C)")} +
        brownOut(Extended, 0x0E, {{0x0E, ""}, {0x0C, "1,8 V"}, {0x06, "2,3 V"}, {0x0A, "2,7 V"}, {0x08, "4,3 V"}});
    expectFamily(family({"ATmega162"}, options, {0x62, 0x99, 0xFF}, 6, boot(High, 0x2000, 128)));
}

TEST(FuseOptionTablesTest, ATmega8U2To32U2)
{
    Options options =
        x8Clock(X8::WatchCrystalCapacitors, "PC7") +
        Options{dwen(High, 7), rstdisbl(High, 6, "PC1"),
                spien,         wdton(High, 4),
                eesave,        programmed(Extended, 3, "Boot über den Pin HWB (PD7) eingeschaltet (HWBE)")} +
        brownOut(Extended, 0x07,
                 {{7, ""},
                  {6, "2,7 V"},
                  {5, "2,9 V"},
                  {4, "3,0 V"},
                  {3, "3,5 V"},
                  {2, "3,6 V"},
                  {1, "4,0 V"},
                  {0, "4,3 V"}});
    // They leave the factory with the crystal oscillator, HWBE and BOD at 3.0 V for the DFU boot loader;
    // avr-libc gives the internal RC oscillator's 0x41 and an unprogrammed extended fuse.
    Factory factory{0x5E, 0xD9, 0xF4}, avrLibc{0x41, 0xD9, 0xFF};
    std::vector<Controller> all = family({"ATmega8U2"}, options, factory, 6, boot(High, 0x1000, 256)) +
                                  family({"ATmega16U2"}, options, factory, 6, boot(High, 0x2000, 256)) +
                                  family({"ATmega32U2"}, options, factory, 6, boot(High, 0x4000, 256));
    for (const char* mcu : {"ATmega8U2", "ATmega16U2", "ATmega32U2"})
        all = withAvrLibc(all, mcu, avrLibc);
    expectFamily(all);
}

TEST(FuseOptionTablesTest, ATmega16U4And32U4)
{
    Options options =
        x8Clock(X8::WatchCrystalCapacitors, "PC7") +
        Options{ocden,          jtagen, spien,
                wdton(High, 4), eesave, programmed(Extended, 3, "Boot über den Pin HWB (PE2) eingeschaltet (HWBE)")} +
        brownOut(Extended, 0x07,
                 {{7, ""},
                  {6, "2,0 V"},
                  {5, "2,2 V"},
                  {4, "2,4 V"},
                  {3, "2,6 V"},
                  {2, "3,4 V"},
                  {1, "3,5 V"},
                  {0, "4,3 V"}});
    // The crystal versions (the RC versions leave the factory with 0x52 and 0xFB); avr-libc's low fuses
    // name reserved clock sources (CKSEL 0001).
    Factory factory{0x5E, 0x99, 0xF3};
    expectFamily(withAvrLibc(withAvrLibc(family({"ATmega16U4"}, options, factory, 6, boot(High, 0x2000, 256)) +
                                             family({"ATmega32U4"}, options, factory, 6, boot(High, 0x4000, 256)),
                                         "ATmega16U4", {0x41, 0x99, 0xFF}),
                             "ATmega32U4", {0x51, 0xDD, 0xFF}));
}

// ---- The ATtiny clock tables.

const std::vector<StartUp> tinyWatchCrystal = {
    {0, 0, "1K CK", "+ 4 ms", "schnell steigende Versorgung oder BOD aktiv"},
    {0, 1, "1K CK", "+ 64 ms", "langsam steigende Versorgung"},
    {0, 2, "32K CK", "+ 64 ms", "stabile Frequenz beim Anlauf"},
};
const std::vector<StartUp> tinyPll = {
    {0, 0, "14 CK + 1K CK + 4 ms", "+ 4 ms", "BOD aktiv"},
    {0, 1, "14 CK + 16K CK + 4 ms", "+ 4 ms", "schnell steigende Versorgung"},
    {0, 2, "14 CK + 1K CK + 64 ms", "+ 4 ms", "langsam steigende Versorgung"},
    {0, 3, "14 CK + 16K CK + 64 ms", "+ 4 ms", "langsam steigende Versorgung"},
};
const std::vector<StartUp> tinyCrystal = {
    {0, 0, "258 CK", "14 CK + 4 ms", "Keramikresonator, schnell steigende Versorgung"},
    {0, 1, "258 CK", "14 CK + 64 ms", "Keramikresonator, langsam steigende Versorgung"},
    {0, 2, "1K CK", "14 CK", "Keramikresonator, BOD aktiv"},
    {0, 3, "1K CK", "14 CK + 4 ms", "Keramikresonator, schnell steigende Versorgung"},
    {1, 0, "1K CK", "14 CK + 64 ms", "Keramikresonator, langsam steigende Versorgung"},
    {1, 1, "16K CK", "14 CK", "Quarz, BOD aktiv"},
    {1, 2, "16K CK", "14 CK + 4 ms", "Quarz, schnell steigende Versorgung"},
    {1, 3, "16K CK", "14 CK + 64 ms", "Quarz, langsam steigende Versorgung"},
};
const std::vector<Range> tinyCrystalRanges = {
    {0x08, "0,4–0,9 MHz, nur Keramikresonator"}, {0x0A, "0,9–3,0 MHz"}, {0x0C, "3,0–8,0 MHz"}, {0x0E, "ab 8,0 MHz"}};

// CKSEL 0000 external clock, 0001 PLL (where there is one), 0010 internal RC 8 MHz, then the 128 kHz
// oscillator and the watch crystal at their CKSEL, 1000-1111 crystal.
Options tinyClock(bool pll, int cksel128k, int ckselWatchCrystal)
{
    Options rows = source(0x3F, 0x00, "Externer Takt", rc4And64ms);
    if (pll)
        rows = rows + source(0x3F, 0x01, "Interner PLL-Takt 16 MHz", tinyPll);
    return rows + source(0x3F, 0x02, "Interner RC-Oszillator 8 MHz", rc4And64ms) +
           source(0x3F, cksel128k, "Interner 128-kHz-Oszillator", rc4And64ms) +
           source(0x3F, ckselWatchCrystal, "Externer Uhrenquarz 32,768 kHz", tinyWatchCrystal) +
           crystal(0x3F, tinyCrystalRanges, tinyCrystal);
}

Options tinyFuses(const char* clkoPin, const char* resetPin)
{
    return Options{ckdiv8(Low, 7), ckout(clkoPin), rstdisbl(High, 7, resetPin), dwen(High, 6), spien, wdton(High, 4),
                   eesave,         selfprgen} +
           brownOut3(High);
}

TEST(FuseOptionTablesTest, ATtiny25To85)
{
    // CKSEL 0011 (ATtiny15 compatibility) is left out.
    expectFamily(family({"ATtiny25", "ATtiny45", "ATtiny85"}, tinyClock(true, 0x04, 0x06) + tinyFuses("PB4", "PB5"),
                        {0x62, 0xDF, 0xFF}, 2));
}

TEST(FuseOptionTablesTest, ATtiny24To84)
{
    expectFamily(family({"ATtiny24", "ATtiny24A", "ATtiny44", "ATtiny44A", "ATtiny84", "ATtiny84A"},
                        tinyClock(false, 0x04, 0x06) + tinyFuses("PB2", "PB3"), {0x62, 0xDF, 0xFF}, 2));
}

TEST(FuseOptionTablesTest, ATtiny261To861)
{
    expectFamily(family({"ATtiny261", "ATtiny261A", "ATtiny461", "ATtiny461A", "ATtiny861", "ATtiny861A"},
                        tinyClock(true, 0x03, 0x04) + tinyFuses("PB5", "PB7"), {0x62, 0xDF, 0xFF}, 2));
}

TEST(FuseOptionTablesTest, ATtiny87And167)
{
    expectFamily(family({"ATtiny87", "ATtiny167"}, tinyClock(false, 0x03, 0x04) + tinyFuses("PB5", "PB7"),
                        {0x62, 0xDF, 0xFF}, 2));
}

TEST(FuseOptionTablesTest, ATtiny2313And4313)
{
    const std::vector<StartUp> crystalStartUps = {
        {0, 0, "258 CK", "14 CK + 4,1 ms", "Keramikresonator, schnell steigende Versorgung"},
        {0, 1, "258 CK", "14 CK + 65 ms", "Keramikresonator, langsam steigende Versorgung"},
        {0, 2, "1K CK", "14 CK", "Keramikresonator, BOD aktiv"},
        {0, 3, "1K CK", "14 CK + 4,1 ms", "Keramikresonator, schnell steigende Versorgung"},
        {1, 0, "1K CK", "14 CK + 65 ms", "Keramikresonator, langsam steigende Versorgung"},
        {1, 1, "16K CK", "14 CK", "Quarz, BOD aktiv"},
        {1, 2, "16K CK", "14 CK + 4,1 ms", "Quarz, schnell steigende Versorgung"},
        {1, 3, "16K CK", "14 CK + 65 ms", "Quarz, langsam steigende Versorgung"},
    };
    // CKSEL 0000 external clock, 0010 RC 4 MHz, 0100 RC 8 MHz, 0110 128 kHz, 1000-1111 crystal; the high
    // fuse has DWEN on top and RSTDISBL in bit 0.
    Options options =
        source(0x3F, 0x00, "Externer Takt", x8Rc) + source(0x3F, 0x02, "Interner RC-Oszillator 4 MHz", x8Rc) +
        source(0x3F, 0x04, "Interner RC-Oszillator 8 MHz", x8Rc) +
        source(0x3F, 0x06, "Interner 128-kHz-Oszillator", x8Rc) + crystal(0x3F, tinyCrystalRanges, crystalStartUps) +
        Options{ckdiv8(Low, 7),
                ckout("PD2"),
                dwen(High, 7),
                programmed(High, 6, "EEPROM-Inhalt beim Löschen des Chips erhalten (EESAVE)"),
                spien,
                wdton(High, 4),
                rstdisbl(High, 0, "PA2"),
                selfprgen} +
        brownOut(High, 0x0E, {{0x0E, ""}, {0x0C, "1,8 V"}, {0x0A, "2,7 V"}, {0x08, "4,3 V"}});
    // The ATtiny2313A and 4313 leave the factory as the ATtiny2313, with the 8 MHz RC oscillator divided by
    // 8 (0x64); avr-libc's iotn2313a.h and iotn4313.h select the 4 MHz oscillator (0x62).
    Factory factory{0x64, 0xDF, 0xFF};
    expectFamily(withAvrLibc(withAvrLibc(family({"ATtiny2313", "ATtiny2313A", "ATtiny4313"}, options, factory, 2),
                                         "ATtiny2313A", {0x62, 0xDF, 0xFF}),
                             "ATtiny4313", {0x62, 0xDF, 0xFF}));
}

TEST(FuseOptionTablesTest, ATtiny13)
{
    // One fuse pair: CKSEL1..0 and SUT1..0 in the low nibble of the low fuse.
    Options options = source(0x0F, 0x00, "Externer Takt", rc4And64ms, 2) +
                      source(0x0F, 0x01, "Interner RC-Oszillator 4,8 MHz", rc4And64ms, 2) +
                      source(0x0F, 0x02, "Interner RC-Oszillator 9,6 MHz", rc4And64ms, 2) +
                      source(0x0F, 0x03, "Interner 128-kHz-Oszillator", rc4And64ms, 2) +
                      Options{programmed(Low, 7, "Serielle Programmierung (ISP) eingeschaltet (SPIEN)"),
                              programmed(Low, 6, "EEPROM-Inhalt beim Löschen des Chips erhalten (EESAVE)"),
                              wdton(Low, 5),
                              ckdiv8(Low, 4),
                              programmed(High, 4, "Selbstprogrammierung erlaubt (SPMEN)"),
                              dwen(High, 3),
                              rstdisbl(High, 0, "PB5")} +
                      brownOut(High, 0x06, {{6, ""}, {4, "1,8 V"}, {2, "2,7 V"}, {0, "4,3 V"}});
    expectFamily(family({"ATtiny13", "ATtiny13A"}, options, {0x6A, 0xFF, -1}, 2));
}

// SUT and CKSEL as one field: SUT chooses only among the crystal's start-ups; the reset time-out is fixed.
Options tiny441Clock(bool watchCrystal, const char* ulp)
{
    const std::vector<StartUp> fixed = {{0, 0, "6 CK", "16 CK + 16 ms", nullptr}};
    const std::vector<StartUp> crystalStartUps = {
        {0, 0, "258 CK", "16 CK + 16 ms", "Keramikresonator"},
        {0, 1, "1K CK", "16 CK + 16 ms", "Keramikresonator"},
        {1, 0, "16K CK", "16 CK + 16 ms", "Quarz"},
    };
    Options rows = source(0x1F, 0x00, "Externer Takt", fixed) +
                   source(0x1F, 0x02, "Interner RC-Oszillator 8 MHz", fixed) + source(0x1F, 0x04, ulp, fixed);
    if (watchCrystal)
        rows = rows + source(0x1F, 0x06, "Externer Uhrenquarz 32,768 kHz",
                             {{0, 0, "1K CK", "16 CK + 16 ms", nullptr}, {0, 1, "32K CK", "16 CK + 16 ms", nullptr}});
    return rows + crystal(0x1F, tinyCrystalRanges, crystalStartUps) +
           Options{ckdiv8(Low, 7),
                   programmed(Low, 6, "Systemtakt am Pin CLKO ausgeben (CKOUT)"),
                   programmed(High, 7, "Externer Reset aus, Reset-Pin wird Portpin (RSTDISBL)"),
                   dwen(High, 6),
                   spien,
                   wdton(High, 4),
                   eesave,
                   selfprgen} +
           brownOut3(High) +
           Options{{Extended, 0x18, 0x18, "Brown-out-Erkennung im Schlafmodus aus"},
                   {Extended, 0x18, 0x10, "Brown-out-Erkennung im Schlafmodus eingeschaltet"},
                   {Extended, 0x18, 0x08, "Brown-out-Erkennung im Schlafmodus getastet"},
                   {Extended, 0x06, 0x06, "Brown-out-Erkennung im Betrieb aus"},
                   {Extended, 0x06, 0x04, "Brown-out-Erkennung im Betrieb eingeschaltet"},
                   {Extended, 0x06, 0x02, "Brown-out-Erkennung im Betrieb getastet"}};
}

TEST(FuseOptionTablesTest, ATtiny441And841)
{
    Options options = tiny441Clock(true, "Interner ULP-Oszillator (Frequenz nach ULPOSCSEL)") +
                      Options{{Extended, 0xE0, 0xE0, "ULP-Oszillator 32 kHz"},
                              {Extended, 0xE0, 0xC0, "ULP-Oszillator 64 kHz"},
                              {Extended, 0xE0, 0xA0, "ULP-Oszillator 128 kHz"},
                              {Extended, 0xE0, 0x80, "ULP-Oszillator 256 kHz"},
                              {Extended, 0xE0, 0x60, "ULP-Oszillator 512 kHz"}};
    expectFamily(family({"ATtiny441", "ATtiny841"}, options, {0x62, 0xDF, 0xFF}, 2));
}

TEST(FuseOptionTablesTest, ATtiny1634)
{
    expectFamily(family({"ATtiny1634"}, tiny441Clock(false, "Interner ULP-Oszillator 32 kHz"), {0x62, 0xDF, 0xFF}, 2));
}

}  // namespace
