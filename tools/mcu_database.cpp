// Build step: writes the MCU database avr.cxf from avrdude's configuration and avr-libc's io headers.
//
// Usage: mcu_database AVRDUDE.CONF AVR-INCLUDE-FOLDER FUSE-OPTIONS OUTPUT
// Signatures, memory sizes, page sizes and the calibration bytes come from avrdude.conf; fuse
// bit names, fuse defaults, lock bits, the SRAM and the I/O registers with their bits from the io
// header of the same controller;
// options, factory values, lock-bit counts, warnings and calibration labels written from the data
// sheets from FUSE-OPTIONS. A controller without hand-written options gets one option per named fuse bit.
// Only classic parts that both know (low or single fuse byte) are listed.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FuseOptionFile.h"
#include "KIV_SYSTEM/SKompress.h"
#include "KIV_SYSTEM/SMem.h"
#include "TELBO_UTILS/AvrdudeConf.h"

namespace {

struct FuseBit {
    std::string name;
    std::string text;
};

// One fuse byte of a header: its bits by number, its default when the header gives one.
struct FuseByte {
    std::map<int, FuseBit> bits;
    int defaultValue = -1;
};

// An I/O register of a header: its addresses and its named bits in header order.
struct Register {
    std::string name;
    long ioAddress = -1;  // -1: reached only through data memory
    long memoryAddress = -1;
    std::vector<std::pair<std::string, int>> bits;
};

struct Header {
    std::map<std::string, FuseByte> fuses;  // LOW, HIGH, EXTENDED or FUSE
    int lockBits = 0;
    long ramStart = -1;
    long ramEnd = -1;
    std::vector<Register> registers;
};

bool readText(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r");
    size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// A preprocessor line "# word rest": word and rest; false for any other line.
bool directive(const std::string& line, std::string& word, std::string& rest)
{
    std::string text = trimmed(line);
    if (text.empty() || text[0] != '#')
        return false;
    text = trimmed(text.substr(1));
    size_t end = 0;
    while (end < text.size() && isNameChar(text[end]))
        ++end;
    word = text.substr(0, end);
    rest = trimmed(text.substr(end));
    return true;
}

// Controller name (upper case) to io header, from the conditions of avr/io.h.
std::map<std::string, std::string> headerNames(const std::string& ioh)
{
    std::map<std::string, std::string> names;
    std::vector<std::string> pending;
    std::istringstream lines(ioh);
    std::string line, word, rest;
    while (std::getline(lines, line)) {
        if (!directive(line, word, rest))
            continue;
        if (word == "if" || word == "elif") {
            pending.clear();
            for (size_t at = rest.find("__AVR_"); at != std::string::npos; at = rest.find("__AVR_", at + 1)) {
                size_t end = at;
                while (end < rest.size() && isNameChar(rest[end]))
                    ++end;
                std::string macro = rest.substr(at, end - at);
                if (macro.size() > 8 && macro.compare(macro.size() - 2, 2, "__") == 0)
                    pending.push_back(upper(macro.substr(6, macro.size() - 8)));
            }
        } else if (word == "include" && rest.rfind("<avr/io", 0) == 0 && rest.find('>') != std::string::npos) {
            for (const std::string& name : pending)
                names.emplace(name, rest.substr(5, rest.find('>') - 5));
            pending.clear();
        }
    }
    return names;
}

// "FUSE_A & FUSE_B", "(0xFF)": the byte, -1 when the expression has another form.
int evaluate(std::string expression, const std::map<std::string, int>& bitOf)
{
    for (char& c : expression)
        if (c == '(' || c == ')')
            c = ' ';
    std::istringstream terms(expression);
    std::string term;
    int value = 0xFF;
    bool any = false;
    while (terms >> term) {
        if (term == "&")
            continue;
        auto bit = bitOf.find(term);
        if (bit != bitOf.end()) {
            value &= ~(1 << bit->second);
        } else {
            long number = AvrdudeConf::toNumber(term);
            if (number < 0 || number > 0xFF)
                return -1;
            value &= int(number);
        }
        any = true;
    }
    return any ? value & 0xFF : -1;
}

// "(unsigned char)~_BV(n)": n, else -1.
int fuseBitNumber(const std::string& value)
{
    std::string compact;
    for (char c : value)
        if (c != ' ' && c != '\t')
            compact += c;
    const std::string head = "(unsignedchar)~_BV(";
    if (compact.size() != head.size() + 2 || compact.compare(0, head.size(), head) != 0 || compact.back() != ')' ||
        !std::isdigit(static_cast<unsigned char>(compact[head.size()])))
        return -1;
    return compact[head.size()] - '0';
}

long numberWithoutParentheses(std::string value)
{
    std::string plain;
    for (char c : value)
        if (c != '(' && c != ')')
            plain += c;
    return AvrdudeConf::toNumber(trimmed(plain));
}

// The header's text with the headers it includes from its own folder ("iom328.h" is
// "iom328p.h" under another name) put in place of their #include lines.
std::string headerText(const std::string& folder, const std::string& file, int depth)
{
    std::string text;
    if (depth > 4 || !readText(folder + "/" + file, text))
        return "";
    std::istringstream lines(text);
    std::string line, word, rest, out;
    while (std::getline(lines, line)) {
        if (directive(line, word, rest) && word == "include" && rest.size() > 2 && rest.front() == '"' &&
            rest.find('"', 1) != std::string::npos)
            out += headerText(folder, rest.substr(1, rest.find('"', 1) - 1), depth + 1);
        else
            out += line + "\n";
    }
    return out;
}

// "_SFR_IO8(0x18)", "_SFR_MEM16(0x84)": the register's addresses; false for any other value.
bool registerAddresses(const std::string& value, Register& reg)
{
    static const char* const forms[] = {"_SFR_IO8(", "_SFR_IO16(", "_SFR_MEM8(", "_SFR_MEM16("};
    for (const char* form : forms) {
        std::string head = form;
        if (value.compare(0, head.size(), head) != 0 || value.back() != ')')
            continue;
        long address = std::strtol(value.c_str() + head.size(), nullptr, 0);
        bool io = head.find("_IO") != std::string::npos;
        // The I/O space begins at data address 0x20.
        reg.ioAddress = io ? address : -1;
        reg.memoryAddress = io ? address + 0x20 : address;
        return true;
    }
    return false;
}

bool isElementName(const std::string& name)
{
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name)
        if (!isNameChar(c))
            return false;
    return true;
}

// A comment line "/* NAME ... */" naming a register defined before: the bits below are its.
int commentedRegister(const std::string& line, const std::map<std::string, size_t>& registerOf)
{
    std::string text = trimmed(line);
    if (text.compare(0, 2, "/*") != 0)
        return -1;
    std::istringstream words(text.substr(2));
    std::string word;
    words >> word;
    auto found = registerOf.find(word);
    return found == registerOf.end() ? -1 : static_cast<int>(found->second);
}

// Fuse bits belong to the byte whose *FUSE_DEFAULT follows them. A register's bits ("#define
// PB7 7") follow its definition or a comment that names it.
Header readHeader(const std::string& folder, const std::string& file)
{
    Header header;
    std::string text = headerText(folder, file, 0);
    static const std::map<std::string, std::string> byteOfDefault = {
        {"LFUSE_DEFAULT", "LOW"}, {"HFUSE_DEFAULT", "HIGH"}, {"EFUSE_DEFAULT", "EXTENDED"}, {"FUSE_DEFAULT", "FUSE"}};
    std::map<int, FuseBit> open;
    std::map<std::string, int> bitOf;
    std::map<std::string, size_t> registerOf;
    int current = -1;  // the register whose bits may follow
    std::istringstream lines(text);
    std::string line, word, rest;
    while (std::getline(lines, line)) {
        if (int named = commentedRegister(line, registerOf); named >= 0)
            current = named;
        if (!directive(line, word, rest) || word != "define")
            continue;
        size_t end = 0;
        while (end < rest.size() && isNameChar(rest[end]))
            ++end;
        std::string name = rest.substr(0, end);
        std::string value = rest.substr(end);
        std::string comment;
        if (size_t from = value.find("/*"); from != std::string::npos) {
            size_t to = value.find("*/", from);
            comment = trimmed(value.substr(from + 2, to == std::string::npos ? std::string::npos : to - from - 2));
            value = value.substr(0, from);
        }
        value = trimmed(value);
        Register reg;
        if (registerAddresses(value, reg) && isElementName(name) && !registerOf.count(name)) {
            reg.name = name;
            registerOf.emplace(name, header.registers.size());
            current = static_cast<int>(header.registers.size());
            header.registers.push_back(reg);
            continue;
        }
        if (value.size() == 1 && value[0] >= '0' && value[0] <= '7') {
            if (current >= 0 && isElementName(name))
                header.registers[size_t(current)].bits.emplace_back(name, value[0] - '0');
            continue;
        }
        current = -1;
        int bit = name.rfind("FUSE_", 0) == 0 ? fuseBitNumber(value) : -1;
        if (bit >= 0) {
            bitOf.emplace(name, bit);
            open[bit] = FuseBit{name.substr(5), comment};
        } else if (auto byte = byteOfDefault.find(name); byte != byteOfDefault.end()) {
            FuseByte& fuse = header.fuses[byte->second];
            fuse.bits = open;
            fuse.defaultValue = evaluate(value, bitOf);
            open.clear();
        } else if (name == "__LOCK_BITS_EXIST" || name == "__BOOT_LOCK_BITS_0_EXIST" ||
                   name == "__BOOT_LOCK_BITS_1_EXIST") {
            header.lockBits += 2;
        } else if (name == "RAMSTART") {
            header.ramStart = numberWithoutParentheses(value);
        } else if (name == "RAMEND") {
            header.ramEnd = numberWithoutParentheses(value);
        }
    }
    return header;
}

std::string escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Texts that the fuse editor puts into its page as they stand, some inside attributes in
// single quotes: stored HTML-escaped (and escaped once more for the XML).
std::string html(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '\'' ? std::string("&#39;") : escape(std::string(1, c));
    return out;
}

std::string hexByte(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value & 0xFF);
    return text;
}

// An address as the database writes it: "$3F".
std::string dollarNumber(long value)
{
    char text[24];
    std::snprintf(text, sizeof text, "$%02lX", value);
    return text;
}

std::string hexNumber(long value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%lX", value);
    return text;
}

std::string element(const std::string& name, const std::string& content)
{
    return "<" + name + ">" + escape(content) + "</" + name + ">";
}

int namedMask(const FuseByte& fuse)
{
    int mask = 0;
    for (const auto& [bit, named] : fuse.bits)
        mask |= 1 << bit;
    return mask;
}

// The fuse editor hands the bit names out, from the last one down, to the bits its options
// cover, from bit 7 down. An unnamed bit between named ones would shift every name below it,
// so such a byte lists its named bits alone; its default then must stand in FUSEDEFAULT.
bool listsNamedBitsAlone(const FuseByte& fuse)
{
    if (fuse.bits.empty())
        return false;
    int low = fuse.bits.begin()->first;
    int high = fuse.bits.rbegin()->first;
    return int(fuse.bits.size()) != high - low + 1;
}

using Setting = FuseOptionFile::Setting;

void writeOptions(std::ostringstream& out, const std::vector<Setting>& options)
{
    out << element("NMB_TEXT", std::to_string(options.size()));
    for (size_t i = 0; i < options.size(); ++i)
        out << "<TEXT" << i + 1 << ">" << element("MASK", hexByte(options[i].mask))
            << element("VALUE", hexByte(options[i].value)) << element("TEXT", html(options[i].text)) << "</TEXT"
            << i + 1 << ">";
}

void writeFuseByte(std::ostringstream& out, const std::string& name, const FuseByte& fuse,
                   const std::vector<Setting>& options, const FuseOptionFile& data)
{
    std::vector<int> listed;
    if (listsNamedBitsAlone(fuse)) {
        for (const auto& [bit, named] : fuse.bits)
            listed.push_back(bit);
    } else {
        for (int i = 0; !fuse.bits.empty() && i <= fuse.bits.rbegin()->first; ++i)
            listed.push_back(i);
    }
    out << "<" << name << ">" << element("NMB_FUSE_BITS", std::to_string(listed.size()));
    for (size_t i = 0; i < listed.size(); ++i) {
        auto bit = fuse.bits.find(listed[i]);
        std::string bitName = bit == fuse.bits.end() ? "" : bit->second.name;
        std::string text = data.bitText(bitName);
        if (text.empty() && bit != fuse.bits.end())
            text = bit->second.text;
        int defaultBit = fuse.defaultValue < 0 ? 1 : (fuse.defaultValue >> listed[i]) & 1;
        out << "<FUSE" << i << ">" << element("NAME", bitName) << element("TEXT", html(text))
            << element("DEFAULT", std::to_string(defaultBit)) << "</FUSE" << i << ">";
    }
    writeOptions(out, options);
    out << "</" << name << ">";
}

// One check box per named bit, bit 7 first: ticked while the bit is programmed.
std::vector<Setting> optionPerBit(const FuseByte& fuse, const FuseOptionFile& data)
{
    std::vector<Setting> options;
    for (auto bit = fuse.bits.rbegin(); bit != fuse.bits.rend(); ++bit) {
        std::string text = data.bitText(bit->second.name);
        options.push_back(Setting{"", 1 << bit->first, 0,
                                  bit->second.name + " programmiert" + (text.empty() ? "" : ": " + text)});
    }
    return options;
}

bool fail(const std::string& mcu, const std::string& what)
{
    std::fprintf(stderr, "mcu_database: %s: %s\n", mcu.c_str(), what.c_str());
    return false;
}

// Hand-written options must cover exactly the named bits, and the factory value must select
// one option of every choice (neighbouring options with one mask): a slip in the data file
// stops the build instead of showing a wrong setting.
bool checkOptions(const std::string& mcu, const std::string& byte, const std::vector<Setting>& options, int named,
                  int factory)
{
    int covered = 0;
    for (const Setting& option : options)
        covered |= option.mask;
    if (covered != named)
        return fail(mcu, byte + ": die Optionen decken " + hexByte(covered) + " ab, avr-libc nennt " + hexByte(named));
    for (size_t first = 0; first < options.size();) {
        size_t end = first;
        bool found = false;
        for (; end < options.size() && options[end].mask == options[first].mask; ++end)
            found = found || (factory & options[end].mask) == options[end].value;
        if (end - first > 1 && factory >= 0 && !found)
            return fail(mcu, byte + ": keine Option der Maske " + hexByte(options[first].mask) + " passt zu " +
                                 hexByte(factory));
        first = end;
    }
    return true;
}

struct ByteOut {
    std::string element;  // LOW, HIGH, EXTENDED or FUSE
    std::string headerByte;
    int index;  // 0 low (or the single byte), 1 high, 2 extended
};

// The I/O registers: each an element of its name with its addresses and a mask per named bit.
void writeIoMemory(std::ostringstream& out, const Header& header)
{
    bool extended = false;
    for (const Register& reg : header.registers)
        extended = extended || reg.ioAddress < 0;
    out << "<IO_MEMORY>" << element("EXT_IO_START_ADDR", extended ? "$60" : "NA");
    for (const Register& reg : header.registers) {
        out << "<" << reg.name << ">" << element("IO_ADDR", reg.ioAddress < 0 ? "NA" : dollarNumber(reg.ioAddress))
            << element("MEM_ADDR", dollarNumber(reg.memoryAddress));
        for (const auto& [bit, number] : reg.bits)
            out << element(bit + "_MASK", hexByte(1 << number));
        out << "</" << reg.name << ">";
    }
    out << "</IO_MEMORY>";
}

// One AVRPART; false when the part is not one we list (failed set when the data is wrong).
bool writePart(std::ostringstream& out, const AvrdudeConf::Part& part, const Header& header,
               const FuseOptionFile& data, bool& failed)
{
    std::string name = part.value("desc");
    auto signature = part.values.find("signature");
    long flash = part.memoryNumber("flash", "size");
    if (name.empty() || signature == part.values.end() || signature->second.size() != 3 || flash <= 0)
        return false;
    long sig[3];
    for (int i = 0; i < 3; ++i)
        sig[i] = AvrdudeConf::toNumber(signature->second[size_t(i)]);
    if (sig[0] != 0x1E || sig[1] < 0 || sig[1] > 0xFF || sig[2] < 0 || sig[2] > 0xFF)
        return false;
    bool single = part.memory("fuse") != nullptr;
    if (!single && !part.memory("lfuse"))
        return false;

    // Fuse bytes in avrdude's memories; a single byte is carried under both LOW and FUSE,
    // so that the fuse editor (LOW) and the default lookup (FUSE) find the same data.
    std::vector<ByteOut> bytes;
    if (single) {
        bytes = {{"LOW", "FUSE", 0}, {"FUSE", "FUSE", 0}};
    } else {
        bytes.push_back({"LOW", "LOW", 0});
        if (part.memory("hfuse"))
            bytes.push_back({"HIGH", "HIGH", 1});
        if (part.memory("efuse"))
            bytes.push_back({"EXTENDED", "EXTENDED", 2});
    }
    std::string list = single ? "[FUSE]" : "[";
    if (!single) {
        for (size_t i = 0; i < bytes.size(); ++i)
            list += (i ? ":" : "") + bytes[i].element;
        list += "]";
    }

    const FuseOptionFile::Part* hand = data.find(name);
    std::map<std::string, FuseByte> fuses;
    for (const ByteOut& byte : bytes) {
        auto found = header.fuses.find(byte.headerByte);
        FuseByte fuse = found == header.fuses.end() ? FuseByte() : found->second;
        // The data sheet's factory value wins over avr-libc's (they differ for the ATmega644P).
        std::string handByte = byte.index == 0 ? "LOW" : byte.element;
        if (hand && hand->defaults.count(handByte)) {
            int factory = hand->defaults.at(handByte);
            if (fuse.defaultValue >= 0 && fuse.defaultValue != factory && byte.element != "FUSE")
                std::printf("mcu_database: %s %s: Datenblatt %s, avr-libc %s\n", name.c_str(), handByte.c_str(),
                            hexByte(factory).c_str(), hexByte(fuse.defaultValue).c_str());
            fuse.defaultValue = factory;
        }
        fuses[byte.element] = fuse;
    }

    char sigText[40];
    std::snprintf(sigText, sizeof sigText, "%02lX%02lX", sig[1], sig[2]);
    long eeprom = part.memoryNumber("eeprom", "size");
    if (eeprom < 0)
        eeprom = 0;
    long flashPage = part.memoryNumber("flash", "page_size");
    long eepromPage = part.memoryNumber("eeprom", "page_size");
    long calibration = part.memoryNumber("calibration", "size");

    out << "<AVRPART mcu=\"" << escape(name) << "\" sig=\"" << sigText << "\" parseOnlyWhenUse=\"1\">\n";
    out << "<ADMIN>" << element("PART_NAME", name) << element("AVRDUDE_ID", part.value("id")) << "<SIGNATURE>"
        << element("ADDR000", hexByte(int(sig[0]))) << element("ADDR001", hexByte(int(sig[1])))
        << element("ADDR002", hexByte(int(sig[2]))) << "</SIGNATURE></ADMIN>\n";
    out << element("PROG_FLASH", std::to_string(flash)) << element("EEPROM", std::to_string(eeprom)) << "\n";
    out << "<MEMORY>" << element("PROG_FLASH", std::to_string(flash)) << element("EEPROM", std::to_string(eeprom));
    if (header.ramStart >= 0 && header.ramEnd > header.ramStart)
        out << "<INT_SRAM>" << element("SIZE", std::to_string(header.ramEnd - header.ramStart + 1))
            << element("START_ADDR", hexNumber(header.ramStart)) << "</INT_SRAM>";
    writeIoMemory(out, header);
    out << "</MEMORY>\n";

    // ISP reads and writes the named bits (an unused bit reads as 1); SPIEN cannot be changed
    // over ISP. A byte of which nothing is named keeps the masks open.
    int readMasks[3] = {0xFF, 0xFF, 0xFF};
    int progMasks[3] = {0xFF, 0xFF, 0xFF};
    std::vector<std::string> warnings;
    out << "<FUSE>" << element("LIST", list);
    std::ostringstream defaults;
    for (const ByteOut& byte : bytes) {
        const FuseByte& fuse = fuses[byte.element];
        int named = namedMask(fuse);
        std::vector<Setting> options;
        if (byte.element != "FUSE") {
            std::string handByte = byte.index == 0 ? "LOW" : byte.element;
            if (hand) {
                for (const Setting& option : hand->options)
                    if (option.byte == handByte)
                        options.push_back(option);
                if (!checkOptions(name, handByte, options, named, fuse.defaultValue)) {
                    failed = true;
                    return false;
                }
            } else {
                options = optionPerBit(fuse, data);
            }
            if (named) {
                readMasks[byte.index] = named;
                progMasks[byte.index] = named;
            }
            for (const auto& [bit, named] : fuse.bits) {
                if (named.name == "SPIEN")
                    progMasks[byte.index] &= ~(1 << bit);
                for (const FuseOptionFile::BitWarning& warning : data.getBitWarnings())
                    if (warning.bit == named.name)
                        warnings.push_back(std::to_string(byte.index) + "," + hexByte(1 << bit) + "," +
                                           hexByte(warning.value << bit) + "," + html(warning.text));
            }
        }
        writeFuseByte(out, byte.element, fuse, options, data);
        if (fuse.defaultValue >= 0 || listsNamedBitsAlone(fuse))
            defaults << element(byte.element, hexByte(fuse.defaultValue < 0 ? 0xFF : fuse.defaultValue));
    }
    out << "</FUSE>\n";
    if (!defaults.str().empty())
        out << "<FUSEDEFAULT>" << defaults.str() << "</FUSEDEFAULT>\n";

    int lockMask = 0xFF;
    if (part.memory("lock")) {
        int lockBits = header.lockBits;
        if (hand && hand->lockBits >= 0) {
            if (hand->lockBits != lockBits)
                std::printf("mcu_database: %s Lockbits: Datenblatt %d, avr-libc %d\n", name.c_str(), hand->lockBits,
                            lockBits);
            lockBits = hand->lockBits;
        }
        std::vector<Setting> options;
        if (lockBits >= 2)
            options = data.blockOptions("lock-modes");
        if (lockBits >= 6)
            for (const Setting& option : data.blockOptions("boot-lock-modes"))
                options.push_back(option);
        out << "<LOCKBIT>" << element("NMB_LOCK_BITS", std::to_string(lockBits));
        const auto& names = data.getLockBits();
        for (int i = 0; i < lockBits && i < int(names.size()); ++i)
            out << "<LOCKBIT" << i << ">" << element("NAME", names[size_t(i)].first)
                << element("TEXT", html(names[size_t(i)].second)) << "</LOCKBIT" << i << ">";
        writeOptions(out, options);
        out << "</LOCKBIT>\n";
        if (lockBits > 0)
            lockMask = (1 << lockBits) - 1;
    }

    if (hand)
        for (const Setting& warning : hand->warnings) {
            int index = warning.byte == "HIGH" ? 1 : warning.byte == "EXTENDED" ? 2 : 0;
            warnings.push_back(std::to_string(index) + "," + hexByte(warning.mask) + "," + hexByte(warning.value) +
                               "," + html(warning.text));
        }
    std::string fuseMasks[2];
    for (size_t i = 0; i < bytes.size() && bytes[i].element != "FUSE"; ++i) {
        fuseMasks[0] += (i ? "," : "") + hexByte(readMasks[i]);
        fuseMasks[1] += (i ? "," : "") + hexByte(progMasks[i]);
    }

    out << "<PROGRAMMING>";
    if (flashPage > 0)
        out << element("FlashPageSize", std::to_string(flashPage));
    if (eepromPage > 0)
        out << element("EepromPageSize", std::to_string(eepromPage));
    out << "<ISPInterface>" << element("FuseReadMask", fuseMasks[0]) << element("FuseProgMask", fuseMasks[1]);
    if (part.memory("lock"))
        out << element("LockReadMask", hexByte(lockMask)) << element("LockProgMask", hexByte(lockMask));
    for (const std::string& warning : warnings)
        out << element("FuseWarning", warning);
    out << "</ISPInterface><OscCal>";
    for (long i = 0; i < calibration; ++i) {
        std::string label = "interner RC-Oszillator";
        if (hand && size_t(i) < hand->calibration.size())
            label = "RC-Oszillator " + hand->calibration[size_t(i)];
        out << element("OCEntry", std::to_string(i) + "," + html(label));
    }
    out << "</OscCal></PROGRAMMING>\n";
    out << "</AVRPART>\n";
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "Aufruf: mcu_database AVRDUDE.CONF AVR-INCLUDE-ORDNER FUSE-OPTIONEN AUSGABE\n");
        return 2;
    }
    const std::string includeFolder = argv[2];
    AvrdudeConf conf;
    if (!conf.load(argv[1])) {
        std::fprintf(stderr, "mcu_database: %s\n", conf.getError().getBuffer());
        return 1;
    }
    std::string ioh;
    if (!readText(includeFolder + "/io.h", ioh)) {
        std::fprintf(stderr, "mcu_database: %s/io.h nicht lesbar\n", includeFolder.c_str());
        return 1;
    }
    FuseOptionFile data;
    if (!data.load(argv[3])) {
        std::fprintf(stderr, "mcu_database: %s: %s\n", argv[3], data.getError().c_str());
        return 1;
    }
    std::map<std::string, std::string> headers = headerNames(ioh);

    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!-- Erzeugt beim Bauen von tools/mcu_database aus " << escape(argv[1]) << ", " << escape(includeFolder)
        << "/io*.h und " << escape(argv[3]) << "; nicht von Hand bearbeiten. -->\n"
        << "<AVR>\n";
    std::set<std::string> written;
    std::set<std::string> names;
    int count = 0;
    bool failed = false;
    for (const AvrdudeConf::Part& part : conf.getParts()) {
        std::string key = upper(part.value("desc"));
        auto header = headers.find(key);
        if (header == headers.end() || !written.insert(key).second)
            continue;
        if (writePart(xml, part, readHeader(includeFolder, header->second), data, failed)) {
            ++count;
            names.insert(part.value("desc"));
        } else {
            written.erase(key);
        }
        if (failed)
            return 1;
    }
    xml << "</AVR>\n";
    if (count == 0) {
        std::fprintf(stderr, "mcu_database: kein Prozessor gefunden\n");
        return 1;
    }
    for (const std::string& name : data.partNames())
        if (!names.count(name))
            std::printf("mcu_database: %s aus %s fehlt in avrdude.conf oder avr-libc\n", name.c_str(), argv[3]);

    std::string text = xml.str();
    SKompress kompress;
    SMem& packed = kompress.compress(text.data(), int(text.size()));
    if (!kompress.getError().isEmpty()) {
        std::fprintf(stderr, "mcu_database: %s\n", kompress.getError().getBuffer());
        return 1;
    }
    std::string target = argv[4];
    std::ofstream out(target + ".tmp", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(packed.getBuffer()), packed.getSize());
    out.close();
    if (!out || std::rename((target + ".tmp").c_str(), target.c_str()) != 0) {
        std::fprintf(stderr, "mcu_database: %s nicht schreibbar\n", target.c_str());
        return 1;
    }
    std::printf("mcu_database: %d Prozessoren in %s\n", count, target.c_str());
    return 0;
}
