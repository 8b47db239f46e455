// Language files: the file's text in UTF-8, and SLanguage::load, which takes its entries apart.
#include "KIV_UTIL/SLanguageFile.h"

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "KIV_UTIL/Utf8.h"

namespace {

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
    // A byte-order mark would stick to the first key.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    if (!utf8::isValid(bytes.data(), static_cast<int>(bytes.size())))
        bytes = utf8::repaired(bytes.data(), static_cast<int>(bytes.size()));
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
