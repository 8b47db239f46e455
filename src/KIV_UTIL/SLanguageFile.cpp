// Language files: the file's text in UTF-8, and SLanguage::load, which takes its entries apart.
#include "KIV_UTIL/SLanguageFile.h"

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "KIV_UTIL/Utf8.h"

namespace {

// Windows-1252 0x80..0x9F; the five unused bytes keep their C1 code points.
const unsigned short windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool isValidUtf8(const std::string& bytes)
{
    for (size_t pos = 0; pos < bytes.size();) {
        unsigned int codePoint;
        int taken = utf8::decode(bytes.data() + pos, static_cast<int>(bytes.size() - pos), &codePoint);
        if (taken == 1 && static_cast<unsigned char>(bytes[pos]) >= 0x80)
            return false;
        pos += taken;
    }
    return true;
}

std::string fromWindows1252(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        unsigned int codePoint = byte >= 0x80 && byte < 0xA0 ? windows1252High[byte - 0x80] : byte;
        char encoded[4];
        out.append(encoded, utf8::encode(codePoint, encoded));
    }
    return out;
}

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

}  // namespace

int SLanguageFile::read(const SString& path, SString& text)
{
    std::ifstream file(path.getBuffer(), std::ios::binary);
    if (!file)
        return 0;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return 0;
    if (!isValidUtf8(bytes))
        bytes = fromWindows1252(bytes);
    // Appended byte by byte, not assigned: a file that begins with the marker must not be translated.
    text = SString();
    text.reserve(static_cast<int>(bytes.size()) + 2);
    for (char byte : bytes)
        text += byte;
    return 1;
}

int SLanguageFile::load(SLanguage& table, const SString& path)
{
    SString text;
    if (!read(path, text))
        return 0;
    return table.load(text);
}

int SLanguage::load(SString& text)
{
    int wasEnabled = isEnabled();
    setEnabled(0);
    const char* bytes = text.getBuffer();
    const int length = text.getLength();
    const std::string_view all(bytes, static_cast<size_t>(length));
    int entryNumber = 0;
    size_t pos = 0;
    while (pos < all.size()) {
        ++entryNumber;
        while (pos < all.size() && isBlank(all[pos]))
            ++pos;
        if (pos < all.size() && (all[pos] == ';' || all[pos] == '#')) {
            size_t lineEnd = all.find('\n', pos);
            pos = lineEnd == std::string_view::npos ? all.size() : lineEnd + 1;
            continue;
        }
        size_t end = all.find(marker, pos);
        std::string_view entry = all.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
        pos = end == std::string_view::npos ? all.size() : end + markerLength;
        size_t equals = entry.find('=');
        std::string_view key = entry.substr(0, equals);
        std::string_view translation = equals == std::string_view::npos ? std::string_view("") : entry.substr(equals + 1);
        if (key.empty()) {
            SString line;
            line.format("SLanguage::load(..) Eintrag Nr. %d hat einen leeren Schlüssel.\r\n", entryNumber);
            addLoadError(line);
            continue;
        }
        addEntry(key.data(), static_cast<int>(key.size()), translation.data(), static_cast<int>(translation.size()));
    }
    finishLoad();
    text = "";
    setEnabled(wasEnabled);
    return 1;
}
