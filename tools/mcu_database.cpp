// Build step: writes the MCU database avr.cxf from avrdude's configuration and avr-libc's io headers.
//
// Usage: mcu_database AVRDUDE.CONF AVR-INCLUDE-FOLDER OUTPUT
// Signatures, memory sizes, page sizes and the calibration bytes come from avrdude.conf; fuse
// bit names, fuse defaults, lock bits, the SRAM and the I/O registers with their bits from the io
// header of the same controller.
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
    std::string text;
    if (!readText(folder + "/" + file, text))
        return header;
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

void writeFuseByte(std::ostringstream& out, const std::string& name, const FuseByte& fuse)
{
    int count = fuse.bits.empty() ? 0 : fuse.bits.rbegin()->first + 1;
    out << "<" << name << ">" << element("NMB_FUSE_BITS", std::to_string(count));
    for (int i = 0; i < count; ++i) {
        auto bit = fuse.bits.find(i);
        int defaultBit = fuse.defaultValue < 0 ? 1 : (fuse.defaultValue >> i) & 1;
        out << "<FUSE" << i << ">" << element("NAME", bit == fuse.bits.end() ? "" : bit->second.name)
            << element("TEXT", bit == fuse.bits.end() ? "" : bit->second.text)
            << element("DEFAULT", std::to_string(defaultBit)) << "</FUSE" << i << ">";
    }
    out << "</" << name << ">";
}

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

// One AVRPART; false when the part is not one we list.
bool writePart(std::ostringstream& out, const AvrdudeConf::Part& part, const Header& header)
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
    std::vector<std::pair<std::string, std::string>> bytes;  // element, header byte
    if (single) {
        bytes = {{"LOW", "FUSE"}, {"FUSE", "FUSE"}};
    } else {
        bytes.push_back({"LOW", "LOW"});
        if (part.memory("hfuse"))
            bytes.push_back({"HIGH", "HIGH"});
        if (part.memory("efuse"))
            bytes.push_back({"EXTENDED", "EXTENDED"});
    }
    std::string list = single ? "[FUSE]" : "[";
    if (!single) {
        for (size_t i = 0; i < bytes.size(); ++i)
            list += (i ? ":" : "") + bytes[i].first;
        list += "]";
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

    out << "<FUSE>" << element("LIST", list);
    std::ostringstream defaults;
    for (const auto& [elementName, headerByte] : bytes) {
        auto fuse = header.fuses.find(headerByte);
        FuseByte empty;
        writeFuseByte(out, elementName, fuse == header.fuses.end() ? empty : fuse->second);
        if (fuse != header.fuses.end() && fuse->second.defaultValue >= 0)
            defaults << element(elementName, hexByte(fuse->second.defaultValue));
    }
    out << "</FUSE>\n";
    if (!defaults.str().empty())
        out << "<FUSEDEFAULT>" << defaults.str() << "</FUSEDEFAULT>\n";
    if (part.memory("lock"))
        out << "<LOCKBIT>" << element("NMB_LOCK_BITS", std::to_string(header.lockBits)) << "</LOCKBIT>\n";

    out << "<PROGRAMMING>";
    if (flashPage > 0)
        out << element("FlashPageSize", std::to_string(flashPage));
    if (eepromPage > 0)
        out << element("EepromPageSize", std::to_string(eepromPage));
    out << "<OscCal>";
    for (long i = 0; i < calibration; ++i)
        out << element("OCEntry", std::to_string(i));
    out << "</OscCal></PROGRAMMING>\n";
    out << "</AVRPART>\n";
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "Aufruf: mcu_database AVRDUDE.CONF AVR-INCLUDE-ORDNER AUSGABE\n");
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
    std::map<std::string, std::string> headers = headerNames(ioh);

    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<!-- Erzeugt beim Bauen von tools/mcu_database aus " << escape(argv[1]) << " und " << escape(includeFolder)
        << "/io*.h; nicht von Hand bearbeiten. -->\n"
        << "<AVR>\n";
    std::set<std::string> written;
    int count = 0;
    for (const AvrdudeConf::Part& part : conf.getParts()) {
        std::string key = upper(part.value("desc"));
        auto header = headers.find(key);
        if (header == headers.end() || !written.insert(key).second)
            continue;
        if (writePart(xml, part, readHeader(includeFolder, header->second)))
            ++count;
        else
            written.erase(key);
    }
    xml << "</AVR>\n";
    if (count == 0) {
        std::fprintf(stderr, "mcu_database: kein Prozessor gefunden\n");
        return 1;
    }

    std::string text = xml.str();
    SKompress kompress;
    SMem& packed = kompress.compress(text.data(), int(text.size()));
    if (!kompress.getError().isEmpty()) {
        std::fprintf(stderr, "mcu_database: %s\n", kompress.getError().getBuffer());
        return 1;
    }
    std::string target = argv[3];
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
