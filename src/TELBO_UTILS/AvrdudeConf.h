// Reader of avrdude's configuration file: its parts with inheritance resolved, and its programmer ids.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "KIV_UTIL/SString.h"

// Knows the file's grammar only as far as we read it: assignments "key = value, ... ;",
// "programmer" and "part" blocks (optionally "parent" "id"), and "memory" blocks inside a
// part, extended or removed ("= NULL") by a child part as avrdude 7.1 does.
class AvrdudeConf {
public:
    // Values as their tokens, strings without quotes.
    using Values = std::map<std::string, std::vector<std::string>>;
    struct Memory {
        std::string name;
        Values values;
    };
    // One programmer id with its description and the interfaces of its prog_modes ("PM_ISP",
    // "PM_SPM", ...); a "programmer parent" block without them of its own has its parent's.
    struct Programmer {
        std::string id;
        std::string desc;
        std::vector<std::string> progModes;

        // Self-programming is its only interface: a bootloader, which cannot reach the fuses.
        bool isBootloader() const;
    };
    struct Part {
        Values values;
        std::vector<Memory> memories;

        // The first token of a value, "" when the part has none.
        std::string value(const std::string& key) const;
        const Memory* memory(const std::string& name) const;
        // A memory's numeric value (decimal or 0x), -1 without the memory or the key.
        long memoryNumber(const std::string& memoryName, const std::string& key) const;
    };

    AvrdudeConf() = default;

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "AvrdudeConf"; }
    virtual ~AvrdudeConf() = default;

    // 1 when the file was read and parsed; otherwise 0 and getError says where it failed.
    int load(const SString& path);
    int parse(const std::string& text);

    const std::vector<Part>& getParts() const { return parts; }
    // Every id a programmer block names (a block may name several), in file order.
    const std::vector<std::string>& getProgrammerIds() const { return programmerIds; }
    const std::vector<Programmer>& getProgrammers() const { return programmers; }
    int isProgrammerId(const SString& id) const;
    const SString& getError() const { return error; }

    // A number as avrdude writes it: decimal or 0x hexadecimal; -1 when it is neither.
    static long toNumber(const std::string& token);

private:
    struct Token {
        enum Kind { Word, String, Punct, End } kind;
        std::string text;
        int line;
    };
    bool nextToken(Token& token);
    bool expect(Token& token, const char* punct);
    bool readValues(Values& values, const std::string& key);
    bool readBlock(const std::string& keyword);
    bool fail(const std::string& text, int line);

    std::string source;
    size_t pos = 0;
    int line = 1;
    std::vector<Part> parts;
    std::vector<std::string> programmerIds;
    std::vector<Programmer> programmers;
    SString error;
};
