// Reader of tools/fuse_options.txt: the hand-written fuse and lock options the MCU database carries.
#pragma once

#include <map>
#include <string>
#include <vector>

// The grammar is described at the head of the file itself. Blocks may use other blocks; the
// lines of a part are those of its blocks and its own, in file order.
class FuseOptionFile {
public:
    // One option or warning: the bits of mask set to value. byte is LOW, HIGH, EXTENDED or LOCK.
    struct Setting {
        std::string byte;
        int mask = 0;
        int value = 0;
        std::string text;
    };
    struct BitWarning {
        std::string bit;
        int value = 0;
        std::string text;
    };
    struct Part {
        std::vector<Setting> options;
        std::vector<Setting> warnings;
        std::map<std::string, int> defaults;  // byte -> factory value
        std::vector<std::string> calibration;
        int lockBits = -1;  // the data sheet's number where the io header names more; -1: the header's
    };

    // False with getError when the file cannot be read or a line is broken.
    bool load(const std::string& path);
    bool parse(const std::string& text);
    const std::string& getError() const { return error; }

    // The hand-written part of that controller (exact name), null when there is none.
    const Part* find(const std::string& mcu) const;
    // The names of every part line, to report those the database lacks.
    std::vector<std::string> partNames() const;
    // The description of a fuse bit: its name, else its name without trailing digits; "" for none.
    std::string bitText(const std::string& name) const;
    // The options of a block (lock-modes, boot-lock-modes); empty when there is no such block.
    std::vector<Setting> blockOptions(const std::string& name) const;

    const std::vector<std::pair<std::string, std::string>>& getLockBits() const { return lockBits; }
    const std::vector<BitWarning>& getBitWarnings() const { return bitWarnings; }

private:
    struct Line {
        int number;
        std::string keyword;
        std::string rest;
    };
    bool expand(const std::vector<Line>& lines, Part& part, int depth) const;
    bool fail(int line, const std::string& what);

    std::map<std::string, std::string> bitTexts;
    std::vector<std::pair<std::string, std::string>> lockBits;  // name, text
    std::vector<BitWarning> bitWarnings;
    std::map<std::string, std::vector<Line>> blocks;
    std::map<std::string, Part> parts;
    std::vector<std::string> partOrder;
    mutable std::string error;
};
