// Fixed bytes of the resource archive appended to the program file: shared by the packer and the reader.
#pragma once

#include <string_view>

namespace resourceArchive {

// Layout: magic, header length, two header values, entry blocks, trailer tag, start offset.
constexpr char magic[] = "kivres";
constexpr char trailerTag[] = "kivend";
constexpr int tagLength = 6;
constexpr unsigned int headerLength = 12;
constexpr int trailerLength = 10;
constexpr unsigned char entryBlock = 0;
// The first byte of the trailer tag ends the block walk.
constexpr unsigned char endBlock = 'k';
// Every data byte is stored XORed with this key.
constexpr unsigned char key = 0xA7;

// An entry name is one plain file name, so an entry can only land inside the extraction directory.
inline bool isPlainName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == '\0')
            return false;
    }
    return name.find("..") == std::string_view::npos;
}

}  // namespace resourceArchive
