// Reader of tools/fuse_options.txt: blocks, parts, bit texts, lock bits and bit warnings.
#include "FuseOptionFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

std::string trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r");
    size_t last = text.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// Cuts the first blank-separated word off text.
std::string cutWord(std::string& text)
{
    size_t end = text.find_first_of(" \t");
    std::string word = text.substr(0, end);
    text = end == std::string::npos ? std::string() : trimmed(text.substr(end));
    return word;
}

// A byte as 0x.. or decimal; -1 for anything else.
int byteNumber(const std::string& word)
{
    if (word.empty())
        return -1;
    char* end = nullptr;
    long value = std::strtol(word.c_str(), &end, 0);
    return *end == 0 && value >= 0 && value <= 0xFF ? int(value) : -1;
}

bool isByteName(const std::string& word, bool lockAllowed)
{
    return word == "LOW" || word == "HIGH" || word == "EXTENDED" || (lockAllowed && word == "LOCK");
}

}  // namespace

bool FuseOptionFile::load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + " nicht lesbar";
        return false;
    }
    std::ostringstream content;
    content << in.rdbuf();
    return parse(content.str());
}

bool FuseOptionFile::fail(int line, const std::string& what)
{
    error = "Zeile " + std::to_string(line) + ": " + what;
    return false;
}

bool FuseOptionFile::parse(const std::string& text)
{
    // First the lines of every block and part, then each part with its blocks expanded, so
    // that a block may stand after the parts that use it.
    std::map<std::string, std::vector<Line>> partLines;
    std::vector<Line>* target = nullptr;
    std::istringstream lines(text);
    std::string raw;
    for (int number = 1; std::getline(lines, raw); ++number) {
        std::string rest = trimmed(raw);
        if (rest.empty() || rest[0] == '#')
            continue;
        std::string keyword = cutWord(rest);
        if (keyword == "bit") {
            std::string name = cutWord(rest);
            bitTexts[name] = rest;
        } else if (keyword == "lockbit") {
            std::string name = cutWord(rest);
            lockBits.emplace_back(name, rest);
        } else if (keyword == "bit-warning") {
            BitWarning warning;
            warning.bit = cutWord(rest);
            std::string value = cutWord(rest);
            if (value != "0" && value != "1")
                return fail(number, "bit-warning braucht den Wert 0 oder 1");
            warning.value = value == "1";
            warning.text = rest;
            bitWarnings.push_back(warning);
        } else if (keyword == "block") {
            std::string name = cutWord(rest);
            if (name.empty() || blocks.count(name))
                return fail(number, "Baustein ohne Namen oder doppelt: " + name);
            target = &blocks[name];
        } else if (keyword == "part") {
            // Every controller of a part line shares the lines of the first one.
            std::vector<std::string> names;
            while (!rest.empty())
                names.push_back(cutWord(rest));
            if (names.empty())
                return fail(number, "part ohne Prozessor");
            for (const std::string& name : names) {
                if (std::find(partOrder.begin(), partOrder.end(), name) != partOrder.end())
                    return fail(number, "Prozessor doppelt: " + name);
                partOrder.push_back(name);
            }
            target = &partLines[names.front()];
        } else if (keyword == "use" || keyword == "option" || keyword == "warning" || keyword == "default" ||
                   keyword == "osccal" || keyword == "lockbits") {
            if (!target)
                return fail(number, keyword + " außerhalb von block oder part");
            target->push_back(Line{number, keyword, rest});
        } else {
            return fail(number, "unbekanntes Schlüsselwort " + keyword);
        }
    }
    for (const auto& [name, lines] : blocks) {
        Part scratch;
        if (!expand(lines, scratch, 0))
            return false;
    }
    for (const std::string& name : partOrder) {
        auto own = partLines.find(name);
        if (own == partLines.end())
            continue;
        Part part;
        if (!expand(own->second, part, 0))
            return false;
        parts[name] = part;
    }
    // The other names of a part line get a copy of its first name's part.
    std::string first;
    for (const std::string& name : partOrder) {
        if (partLines.count(name))
            first = name;
        else
            parts[name] = parts[first];
    }
    return true;
}

bool FuseOptionFile::expand(const std::vector<Line>& lines, Part& part, int depth) const
{
    if (depth > 10) {
        error = "Bausteine rufen sich gegenseitig auf";
        return false;
    }
    for (const Line& line : lines) {
        std::string rest = line.rest;
        auto broken = [&](const std::string& what) {
            error = "Zeile " + std::to_string(line.number) + ": " + what;
            return false;
        };
        if (line.keyword == "use") {
            auto block = blocks.find(rest);
            if (block == blocks.end())
                return broken("unbekannter Baustein " + rest);
            if (!expand(block->second, part, depth + 1))
                return false;
        } else if (line.keyword == "option" || line.keyword == "warning") {
            Setting setting;
            setting.byte = cutWord(rest);
            setting.mask = byteNumber(cutWord(rest));
            setting.value = byteNumber(cutWord(rest));
            setting.text = rest;
            if (!isByteName(setting.byte, line.keyword == "option"))
                return broken("unbekanntes Byte " + setting.byte);
            if (setting.mask <= 0 || setting.value < 0 || (setting.value & ~setting.mask) != 0)
                return broken("Maske und Wert passen nicht zusammen");
            if (setting.text.empty())
                return broken("Text fehlt");
            (line.keyword == "option" ? part.options : part.warnings).push_back(setting);
        } else if (line.keyword == "default") {
            std::string byte = cutWord(rest);
            int value = byteNumber(cutWord(rest));
            if (!isByteName(byte, false) || value < 0)
                return broken("default braucht Byte und Wert");
            part.defaults[byte] = value;
        } else if (line.keyword == "lockbits") {
            int count = byteNumber(rest);
            if (count < 0 || count > 8)
                return broken("lockbits braucht eine Zahl von 0 bis 8");
            part.lockBits = count;
        } else if (line.keyword == "osccal") {
            part.calibration.clear();
            std::istringstream labels(rest);
            std::string label;
            while (std::getline(labels, label, '|'))
                part.calibration.push_back(trimmed(label));
        }
    }
    return true;
}

const FuseOptionFile::Part* FuseOptionFile::find(const std::string& mcu) const
{
    auto part = parts.find(mcu);
    return part == parts.end() ? nullptr : &part->second;
}

std::vector<std::string> FuseOptionFile::partNames() const
{
    return partOrder;
}

std::string FuseOptionFile::bitText(const std::string& name) const
{
    auto text = bitTexts.find(name);
    if (text != bitTexts.end())
        return text->second;
    size_t end = name.size();
    while (end > 0 && std::isdigit(static_cast<unsigned char>(name[end - 1])))
        --end;
    text = bitTexts.find(name.substr(0, end));
    return text == bitTexts.end() ? std::string() : text->second;
}

std::vector<FuseOptionFile::Setting> FuseOptionFile::blockOptions(const std::string& name) const
{
    // parse has expanded every block once, so this cannot fail.
    Part part;
    auto block = blocks.find(name);
    if (block != blocks.end())
        expand(block->second, part, 0);
    return part.options;
}
