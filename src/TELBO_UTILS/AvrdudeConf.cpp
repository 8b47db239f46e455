// Reader of avrdude's configuration file: tokens, blocks, inheritance of parts.
#include "TELBO_UTILS/AvrdudeConf.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "KIV_SYSTEM/SFile.h"
#include "KIV_SYSTEM/SMem.h"

namespace {

// The interfaces of a prog_modes value: its tokens split at "|" ("PM_SPM | PM_ISP", "PM_SPM|PM_ISP").
std::vector<std::string> interfaces(const std::vector<std::string>& tokens)
{
    std::vector<std::string> names;
    for (const std::string& token : tokens) {
        std::string name;
        for (char c : token + "|") {
            if (c != '|') {
                name += c;
                continue;
            }
            if (!name.empty())
                names.push_back(name);
            name.clear();
        }
    }
    return names;
}

}  // namespace

bool AvrdudeConf::Programmer::isBootloader() const
{
    return progModes.size() == 1 && progModes.front() == "PM_SPM";
}

std::string AvrdudeConf::Part::value(const std::string& key) const
{
    auto found = values.find(key);
    return found == values.end() || found->second.empty() ? std::string() : found->second.front();
}

const AvrdudeConf::Memory* AvrdudeConf::Part::memory(const std::string& name) const
{
    for (const Memory& memory : memories)
        if (memory.name == name)
            return &memory;
    return nullptr;
}

long AvrdudeConf::Part::memoryNumber(const std::string& memoryName, const std::string& key) const
{
    const Memory* found = memory(memoryName);
    if (!found)
        return -1;
    auto entry = found->values.find(key);
    return entry == found->values.end() || entry->second.empty() ? -1 : toNumber(entry->second.front());
}

long AvrdudeConf::toNumber(const std::string& token)
{
    if (token.empty())
        return -1;
    char* end = nullptr;
    long value = std::strtol(token.c_str(), &end, 0);
    return *end == 0 && value >= 0 ? value : -1;
}

int AvrdudeConf::load(const SString& path)
{
    SMem bytes;
    SString readError;
    if (!SFile::readFile(path, bytes, &readError)) {
        error = SString("Fehler: ") + path + " konnte nicht gelesen werden: " + readError;
        return 0;
    }
    return parse(std::string(reinterpret_cast<const char*>(bytes.getBuffer()), size_t(bytes.getSize())));
}

int AvrdudeConf::isProgrammerId(const SString& id) const
{
    return std::find(programmerIds.begin(), programmerIds.end(), std::string(id.getBuffer())) != programmerIds.end()
               ? 1
               : 0;
}

bool AvrdudeConf::fail(const std::string& text, int atLine)
{
    error.format("Fehler in avrdude.conf, Zeile %d: %s", atLine, text.c_str());
    return false;
}

bool AvrdudeConf::nextToken(Token& token)
{
    for (;;) {
        while (pos < source.size() && std::isspace(static_cast<unsigned char>(source[pos]))) {
            if (source[pos] == '\n')
                ++line;
            ++pos;
        }
        if (pos < source.size() && source[pos] == '#') {
            while (pos < source.size() && source[pos] != '\n')
                ++pos;
            continue;
        }
        break;
    }
    token.line = line;
    token.text.clear();
    if (pos >= source.size()) {
        token.kind = Token::End;
        return true;
    }
    char c = source[pos];
    if (c == '"') {
        size_t close = source.find('"', pos + 1);
        if (close == std::string::npos || source.find('\n', pos + 1) < close)
            return fail("Zeichenkette ohne Ende", line);
        token.kind = Token::String;
        token.text = source.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        return true;
    }
    if (c == '=' || c == ';' || c == ',') {
        token.kind = Token::Punct;
        token.text = c;
        ++pos;
        return true;
    }
    token.kind = Token::Word;
    while (pos < source.size()) {
        c = source[pos];
        if (std::isspace(static_cast<unsigned char>(c)) || c == '=' || c == ';' || c == ',' || c == '"' || c == '#')
            break;
        token.text += c;
        ++pos;
    }
    return true;
}

bool AvrdudeConf::expect(Token& token, const char* punct)
{
    if (!nextToken(token))
        return false;
    if (token.kind != Token::Punct || token.text != punct)
        return fail(std::string("'") + punct + "' erwartet", token.line);
    return true;
}

// After "key =": the values up to ";", commas dropped.
bool AvrdudeConf::readValues(Values& values, const std::string& key)
{
    std::vector<std::string> list;
    Token token;
    for (;;) {
        if (!nextToken(token))
            return false;
        if (token.kind == Token::End)
            return fail("';' fehlt nach " + key, token.line);
        if (token.kind == Token::Punct && token.text == ";")
            break;
        if (token.kind == Token::Punct && token.text == ",")
            continue;
        if (token.kind == Token::Punct)
            return fail("unerwartetes '" + token.text + "'", token.line);
        list.push_back(token.text);
    }
    values[key] = list;
    return true;
}

// A "programmer" or "part" block (or any other keyword's block) after its keyword.
bool AvrdudeConf::readBlock(const std::string& keyword)
{
    Part block;
    Token token;
    size_t savedPos = pos;
    int savedLine = line;
    if (!nextToken(token))
        return false;
    if (token.kind == Token::Word && token.text == "parent") {
        if (!nextToken(token))
            return false;
        if (token.kind != Token::String)
            return fail("Name des Elternteils erwartet", token.line);
        if (keyword == "part") {
            auto parent = std::find_if(parts.rbegin(), parts.rend(),
                                       [&](const Part& part) { return part.value("id") == token.text; });
            if (parent == parts.rend())
                return fail("unbekannter Elternteil \"" + token.text + "\"", token.line);
            block = *parent;
            block.values.erase("id");
        } else if (keyword == "programmer") {
            auto parent = std::find_if(programmers.rbegin(), programmers.rend(),
                                       [&](const Programmer& programmer) { return programmer.id == token.text; });
            if (parent == programmers.rend())
                return fail("unbekannter Elternteil \"" + token.text + "\"", token.line);
            block.values["desc"] = {parent->desc};
            block.values["prog_modes"] = parent->progModes;
        }
    } else {
        pos = savedPos;
        line = savedLine;
    }
    for (;;) {
        if (!nextToken(token))
            return false;
        if (token.kind == Token::Punct && token.text == ";")
            break;
        if (token.kind != Token::Word)
            return fail("Schlüsselwort erwartet", token.line);
        if (token.text != "memory") {
            std::string key = token.text;
            if (!expect(token, "=") || !readValues(block.values, key))
                return false;
            continue;
        }
        if (!nextToken(token))
            return false;
        if (token.kind != Token::String)
            return fail("Speichername erwartet", token.line);
        std::string name = token.text;
        auto existing = std::find_if(block.memories.begin(), block.memories.end(),
                                     [&](const Memory& memory) { return memory.name == name; });
        savedPos = pos;
        savedLine = line;
        if (!nextToken(token))
            return false;
        if (token.kind == Token::Punct && token.text == "=") {
            if (!nextToken(token))
                return false;
            if (token.text != "NULL")
                return fail("NULL erwartet", token.line);
            if (!expect(token, ";"))
                return false;
            if (existing != block.memories.end())
                block.memories.erase(existing);
            continue;
        }
        pos = savedPos;
        line = savedLine;
        if (existing == block.memories.end()) {
            block.memories.push_back(Memory{name, {}});
            existing = block.memories.end() - 1;
        }
        for (;;) {
            if (!nextToken(token))
                return false;
            if (token.kind == Token::Punct && token.text == ";")
                break;
            if (token.kind != Token::Word)
                return fail("Schlüsselwort erwartet", token.line);
            // Mostly "key = values;", but also "alias "name";".
            std::string key = token.text;
            savedPos = pos;
            savedLine = line;
            if (!nextToken(token))
                return false;
            if (token.kind != Token::Punct || token.text != "=") {
                pos = savedPos;
                line = savedLine;
            }
            if (!readValues(existing->values, key))
                return false;
        }
    }
    if (keyword == "part")
        parts.push_back(block);
    else if (keyword == "programmer")
        for (const std::string& id : block.values["id"]) {
            programmerIds.push_back(id);
            programmers.push_back(Programmer{id, block.value("desc"), interfaces(block.values["prog_modes"])});
        }
    return true;
}

int AvrdudeConf::parse(const std::string& text)
{
    source = text;
    pos = 0;
    line = 1;
    parts.clear();
    programmerIds.clear();
    programmers.clear();
    error = "";
    Token token;
    for (;;) {
        if (!nextToken(token))
            return 0;
        if (token.kind == Token::End)
            return 1;
        if (token.kind != Token::Word) {
            fail("Schlüsselwort erwartet", token.line);
            return 0;
        }
        std::string keyword = token.text;
        size_t savedPos = pos;
        int savedLine = line;
        if (!nextToken(token))
            return 0;
        if (token.kind == Token::Punct && token.text == "=") {
            Values ignored;
            if (!readValues(ignored, keyword))
                return 0;
            continue;
        }
        pos = savedPos;
        line = savedLine;
        if (!readBlock(keyword))
            return 0;
    }
}
