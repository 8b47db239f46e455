// Settings files held in memory as one CR LF text: lookups, in-place edits, history lists, masked files.
#include "KIV_SYSTEM/SFileIni.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "KIV_SYSTEM/SFile.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SHistoryEntry.h"
#include "KIV_SYSTEM/SSystem.h"
#include "KIV_UTIL/SMapStringToNum.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SStringList.h"
#include "KIV_UTIL/Utf8.h"

namespace {

const char* const crlf = "\r\n";

// A masked file begins with this marker and a number; offset 15 holds "+" on disk, "-" in memory.
const char* const maskMarker = "[kivContentMask";
constexpr int maskFlagOffset = 15;
constexpr int maskNumberOffset = 16;
// Everything before this offset stays plain, so the marker and its number read the same in both forms.
constexpr int maskStart = 22;
constexpr int maskKeyOffset = 4711;

SString rawText(const std::string& bytes)
{
    return SString::fromBytes(bytes.data(), static_cast<int>(bytes.size()));
}

bool hasMaskMarker(const std::string& bytes, char flag)
{
    return bytes.size() > maskFlagOffset && bytes.compare(0, maskFlagOffset, maskMarker) == 0 &&
           bytes[maskFlagOffset] == flag;
}

// Masking and unmasking are the same XOR with a key byte taken from the marker's number.
void applyMask(std::string& bytes)
{
    int number = rawText(bytes.substr(maskNumberOffset, maskStart - maskNumberOffset)).toInt();
    char key = static_cast<char>((number - maskKeyOffset) & 0xFF);
    for (size_t i = maskStart; i < bytes.size(); ++i)
        bytes[i] ^= key;
}

// Every CR LF, LF and lone CR becomes CR LF; lineEnd, when given, gets the first one met.
std::string toCrLf(const std::string& bytes, SString* lineEnd)
{
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 16);
    bool seen = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c != '\r' && c != '\n') {
            text += c;
            continue;
        }
        bool pair = c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n';
        if (!seen && lineEnd) {
            *lineEnd = pair ? crlf : c == '\r' ? "\r" : "\n";
            seen = true;
        }
        if (pair)
            ++i;
        text += crlf;
    }
    return text;
}

std::string fromCrLf(const SString& text, const SString& lineEnd)
{
    std::string bytes(text.getBuffer(), text.getLength());
    if (lineEnd == crlf)
        return bytes;
    std::string converted;
    converted.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            converted.append(lineEnd.getBuffer(), lineEnd.getLength());
            ++i;
        } else {
            converted += bytes[i];
        }
    }
    return converted;
}

int holdsLineBreak(const SString& text)
{
    return text.find('\r') >= 0 || text.find('\n') >= 0 || text.find('\0') >= 0;
}

// A key that would read as a section header or a comment, or that another key's line would
// answer ("a=b" is found as "a"); a section name that ends its header early.
int breaksLine(const SString& section, const SString* key)
{
    if (section.find(']') >= 0)
        return 1;
    return key && (key->startsWith("[") || key->startsWith(";") || key->find('=') >= 0);
}

// Earlier files hold numbers with "." before each group of three digits ("9.600" for 9600).
int readNumber(const SString& value)
{
    SString digits;
    digits.append(value);
    digits.trim();
    const char* s = digits.getBuffer();
    int length = digits.getLength();
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    int lead = 0;
    while (lead < length && isDigit(s[lead]))
        ++lead;
    bool grouped = lead >= 1 && lead <= 3 && lead < length;
    for (int i = lead; grouped && i < length; i += 4)
        grouped = i + 3 < length && s[i] == '.' && isDigit(s[i + 1]) && isDigit(s[i + 2]) && isDigit(s[i + 3]);
    if (!grouped)
        return value.toInt();
    digits.replace(".", "");
    return digits.toInt();
}

// The key=value lines of section into map, each value read by convert; the number of lines taken.
template <typename Map, typename Convert>
int readPairs(SFileIni& ini, const SString& section, Map& map, int clear, Convert convert)
{
    if (clear)
        map.removeAll();
    SStringList keys;
    SStringList values;
    int taken = ini.readSection(section, keys, &values, 1);
    for (int i = 0; i < taken; ++i)
        map.set(keys.getAt(i), convert(values.getAt(i)));
    return taken;
}

// The key is the text before the first "=", trimmed; a line without "=" has the key "" and
// is its own value, so nothing of it is lost.
void splitPair(const SString& line, SString& key, SString& value)
{
    int equals = line.find('=');
    if (equals < 0) {
        key = "";
        value = line;
    } else {
        key = line.left(equals);
        value = line.mid(equals + 1);
    }
    key.trim();
    value.trim();
}

}  // namespace

SFileIni::SFileIni() : lineEnd(crlf) {}

SFileIni::~SFileIni()
{
    if (dirty && !fileFailed)
        save();
}

int SFileIni::open(const SString& newPath, int create, int newNoSave)
{
    // Changes to a file that may not be saved are dropped with it.
    if (dirty && !noSave && !save())
        return 0;
    dirty = 0;
    noSave = newNoSave;
    errorText = "";
    fileFailed = 0;
    path = newPath;
    SFile file;
    int opened = create && !SFileFind::exists(newPath) ? file.create(newPath, 1) : file.open(newPath, "rb", 1);
    int cause = errno;
    SString raw = opened ? file.readString(-1) : SString();
    // A file read only in part must not be taken: saving it would destroy the rest.
    if (!opened || !file.getErrorText().isEmpty()) {
        errorText = opened ? file.getErrorText() : SSystem::getErrorText(cause);
        path = "";
        fileFailed = 1;
        return 0;
    }
    file.close();
    std::string bytes(raw.getBuffer(), raw.getLength());
    // A byte-order mark would hide the first section.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    if (hasMaskMarker(bytes, '+')) {
        applyMask(bytes);
        bytes[maskFlagOffset] = '-';
    }
    if (!utf8::isValid(bytes.data(), static_cast<int>(bytes.size())))
        bytes = utf8::repaired(bytes.data(), static_cast<int>(bytes.size()));
    lineEnd = crlf;
    bytes = toCrLf(bytes, &lineEnd);
    if (bytes.size() < 2 || bytes.compare(bytes.size() - 2, 2, crlf) != 0)
        bytes += crlf;
    content = rawText(bytes);
    return 1;
}

int SFileIni::createFile(const SString& newPath)
{
    if (dirty && !fileFailed)
        save();
    path = newPath;
    SFile file;
    if (!file.create(newPath, 1)) {
        errorText = SSystem::getErrorText(errno);
        fileFailed = 1;
        return 0;
    }
    errorText = "";
    fileFailed = 0;
    return 1;
}

int SFileIni::save()
{
    errorText = "";
    if (path.isEmpty() || noSave)
        return 0;
    // A value in another encoding must not make the whole file read as Windows-1252 next time.
    if (!utf8::isValid(content.getBuffer(), content.getLength())) {
        std::string valid = utf8::repaired(content.getBuffer(), content.getLength());
        content = rawText(valid);
    }
    std::string bytes = fromCrLf(content, lineEnd);
    if (hasMaskMarker(bytes, '-')) {
        bytes[maskFlagOffset] = '+';
        applyMask(bytes);
    }
    int written = SFile::writeFile(path, rawText(bytes), &errorText);
    if (written)
        dirty = 0;
    fileFailed = written ? 0 : 1;
    return written;
}

int SFileIni::locate(const SString& section, const SString& key, SIniPosition& position)
{
    position = SIniPosition();
    SString header = SString("[") + section + "]";
    int length = content.getLength();
    if (content.startsWith(header)) {
        position.headerStart = 0;
    } else {
        int at = content.find(SString(crlf) + header, 0);
        if (at < 0)
            return 0;
        position.headerStart = at + 2;
    }
    // The body begins on the line after the header, whatever else stands on the header line.
    int headerLineEnd = content.find(SString(crlf), position.headerStart);
    int p = headerLineEnd < 0 ? length : headerLineEnd + 2;
    position.bodyStart = p;
    if (content.getAt(p) == '[') {
        position.sectionEnd = p - 1;
    } else {
        int next = content.find("\r\n[", p);
        position.sectionEnd = next < 0 ? length : next + 1;
    }
    if (key.isEmpty())
        return 1;
    int k = content.find(SString(crlf) + key + "=", position.bodyStart - 2);
    if (k < 0 || k >= position.sectionEnd)
        return 0;
    position.lineStart = k + 2;
    position.valueStart = k + key.getLength() + 3;
    int end = position.valueStart - 1;
    while (end + 1 < length && content.getAt(end + 1) != '\r')
        ++end;
    position.valueEnd = end;
    return 1;
}

// A line break would start keys or sections of the caller's choosing, and a line with an
// empty key could never be found again.
int SFileIni::refuses(const SString& section, const SString* key, const SString& value)
{
    if (holdsLineBreak(section) || (key && holdsLineBreak(*key)) || holdsLineBreak(value))
        errorText = "Nicht geschrieben: Abschnitt, Schlüssel und Wert dürfen keinen Zeilenumbruch enthalten.";
    else if (breaksLine(section, key))
        errorText = "Nicht geschrieben: ein Abschnittsname darf kein \"]\" enthalten, ein Schlüssel weder mit "
                    "\"[\" oder \";\" beginnen noch \"=\" enthalten.";
    else if (key && key->isEmpty())
        errorText = SString("Nicht geschrieben: der Schlüssel in [") + section + "] ist leer.";
    else
        return 0;
    return 1;
}

SString SFileIni::getValue(const SString& section, const SString& key, const SString& defaultValue)
{
    SIniPosition position;
    if (key.isEmpty() || !locate(section, key, position))
        return defaultValue;
    return content.mid(position.valueStart, position.valueEnd - position.valueStart + 1);
}

int SFileIni::getValue(const SString& section, const SString& key, int defaultValue)
{
    SIniPosition position;
    if (key.isEmpty() || !locate(section, key, position))
        return defaultValue;
    return readNumber(content.mid(position.valueStart, position.valueEnd - position.valueStart + 1));
}

int SFileIni::setValue(const SString& section, const SString& key, const SString& value)
{
    if (refuses(section, &key, value))
        return 0;
    dirty = 1;
    SIniPosition position;
    if (locate(section, key, position)) {
        if (value.isEmpty()) {
            content.remove(position.lineStart, position.valueEnd + 3 - position.lineStart);
        } else {
            content.remove(position.valueStart, position.valueEnd - position.valueStart + 1);
            content.insert(position.valueStart, value);
        }
    } else if (position.headerStart < 0) {
        SString added = SString("\r\n[") + section + "]\r\n" + key + "=";
        added.append(value);
        added.append(crlf);
        content.append(added);
    } else {
        SString line = key + "=";
        line.append(value);
        line.append(crlf);
        content.insert(position.sectionEnd + 1, line);
    }
    return 1;
}

int SFileIni::setValue(const SString& section, const SString& key, int value)
{
    return setValue(section, key, SString::fromInt(value));
}

SString SFileIni::getSection(const SString& section)
{
    SString text(crlf);
    text.append(content);
    int header = text.find(SString("\r\n[") + section + "]", 0);
    if (header < 0)
        return SString();
    int headerLineEnd = text.find(SString(crlf), header + 2);
    int p = headerLineEnd < 0 ? text.getLength() : headerLineEnd;
    int end = text.find("\r\n[", p);
    if (end < 0)
        end = text.getLength();
    while (text.getAt(p) == '\r' || text.getAt(p) == '\n')
        ++p;
    if (p >= end)
        return SString();
    SString body = SString::fromBytes(text.getBuffer() + p, end - p);
    if (!body.endsWith(crlf))
        body.append(crlf);
    return body;
}

int SFileIni::writeSection(const SString& section, const SString& body)
{
    if (refuses(section, nullptr, SString()))
        return 0;
    // The body's lines end as every other line in memory does.
    SString text = rawText(toCrLf(std::string(body.getBuffer(), body.getLength()), nullptr));
    if (!text.endsWith(crlf))
        text.append(crlf);
    SIniPosition position;
    int found = locate(section, "", position);
    dirty = 1;
    if (found) {
        int end = position.sectionEnd >= content.getLength() ? content.getLength() : position.sectionEnd + 1;
        content.remove(position.bodyStart, end - position.bodyStart);
        content.insert(position.bodyStart, text);
        return 1;
    }
    SString added = SString("\r\n\r\n[") + section + "]\r\n";
    added.append(text);
    content.append(added);
    return 0;
}

int SFileIni::writeSection(const SString& section, SMapStringToString& map)
{
    return writeSection(section, map.toString("=", crlf));
}

int SFileIni::writeSection(const SString& section, SMapStringToNum& map)
{
    return writeSection(section, map.joinPairs("=", crlf, [](int value) { return SString::fromInt(value); }));
}

int SFileIni::renameSection(const SString& section, const SString& newName)
{
    if (refuses(newName, nullptr, SString()))
        return 0;
    dirty = 1;
    SIniPosition position;
    if (!locate(section, "", position))
        return 0;
    content.remove(position.headerStart + 1, section.getLength());
    content.insert(position.headerStart + 1, newName);
    return 1;
}

SString SFileIni::nextLine(const SString& text, int& cursor)
{
    int length = text.getLength();
    if (cursor >= length || (text.getAt(cursor) == 0 && text.getAt(cursor + 1) == 0))
        return SString();
    while (cursor < length && text.getAt(cursor) <= 32)
        ++cursor;
    int start = cursor;
    while (cursor < length && text.getAt(cursor) != '\r' && text.getAt(cursor) != '\n')
        ++cursor;
    SString line = text.mid(start, cursor - start);
    if (cursor >= length)
        cursor = length + 1;
    line.trim();
    return line;
}

int SFileIni::readSection(const SString& section, SMapStringToString& map, int clear)
{
    return readPairs(*this, section, map, clear, [](const SString& value) -> const SString& { return value; });
}

int SFileIni::readSection(const SString& section, SMapStringToNum& map, int clear)
{
    return readPairs(*this, section, map, clear, readNumber);
}

int SFileIni::readSection(const SString& section, SStringList& keysOrLines, SStringList* values, int skipComments)
{
    keysOrLines.removeAll();
    if (values)
        values->removeAll();
    SString body = getSection(section);
    body.trim();
    int taken = 0;
    int cursor = 0;
    SString key;
    SString value;
    for (SString line = nextLine(body, cursor); !line.isEmpty(); line = nextLine(body, cursor)) {
        if (skipComments && line.startsWith(";"))
            continue;
        if (values) {
            splitPair(line, key, value);
            keysOrLines.add(key, 0);
            values->add(value, 0);
        } else {
            keysOrLines.add(line, 0);
        }
        ++taken;
    }
    return taken;
}

int SFileIni::getSectionNames(SStringList& names, const SString& patterns, SStringList* bodies)
{
    names.removeAll();
    if (bodies)
        bodies->removeAll();
    SString rest;
    rest.append(patterns);
    int added = 0;
    for (SString piece = rest.cutToken("|"); !piece.isEmpty(); piece = rest.cutToken("|")) {
        int all = piece == "*";
        int hasSuffixStem = piece.startsWith("*");
        int hasPrefixStem = piece.endsWith("*");
        SString suffixStem = hasSuffixStem ? piece.mid(1) : SString();
        SString prefixStem = hasPrefixStem ? piece.left(-1) : SString();
        int p = 0;
        for (;;) {
            int open = content.find('[', p);
            if (open < 0)
                break;
            p = open + 1;
            if (open > 0 && !(open >= 2 && content.getAt(open - 2) == '\r' && content.getAt(open - 1) == '\n'))
                continue;
            int close = content.find(']', open);
            if (close < 0)
                break;
            p = close + 1;
            SString name = content.mid(open + 1, close - open - 1);
            int match = all || name == piece || (hasPrefixStem && name.startsWith(prefixStem)) ||
                        (hasSuffixStem && name.endsWith(suffixStem));
            if (!match || names.find(name, 0) >= 0)
                continue;
            names.add(name, 0);
            if (bodies) {
                int end = content.find("\r\n[", close + 1);
                if (end < 0)
                    end = content.getLength();
                SString body = content.mid(close + 1, end - close - 1);
                body.trim();
                bodies->add(body, 0);
            }
            ++added;
        }
    }
    return added;
}

int SFileIni::readList(const SString& section, SStringList& entries)
{
    if (readSection(section, entries, nullptr, 1) > 0 && entries.getAt(0).startsWith("maxEntries="))
        entries.removeAt(0);
    return entries.getCount();
}

void SFileIni::writeList(const SString& section, SStringList& list, int limit)
{
    list.insertAt(0, SString("maxEntries=") + SString::fromInt(limit));
    writeSection(section, list.join(crlf));
}

int SFileIni::addToList(const SString& section, const SString& entry)
{
    // A line break, or a "[" that begins the line, would start keys or sections of its own.
    if (holdsLineBreak(section) || holdsLineBreak(entry) || entry.startsWith("[") || breaksLine(section, nullptr)) {
        errorText = SString("Der Eintrag in [") + section +
                    "] wurde nicht geschrieben: er enthält einen Zeilenumbruch oder beginnt mit \"[\".";
        return 0;
    }
    int limit = getValue(section, "maxEntries", 10);
    SStringList list;
    readList(section, list);
    list.insertAt(0, entry);
    // Older entries of the same path go; "a.c" is not the path of "a.cpp".
    SString key = SHistoryEntry::pathOf(entry);
    for (int i = list.getCount() - 1; i >= 1; --i)
        if (SHistoryEntry::pathOf(list.getAt(i)) == key)
            list.removeAt(i);
    while (list.getCount() > limit && list.getCount() > 0)
        list.removeAt(list.getCount() - 1);
    writeList(section, list, limit);
    return 1;
}

void SFileIni::removeFromList(const SString& section, const SString& entry)
{
    int limit = getValue(section, "maxEntries", 10);
    SStringList list;
    readList(section, list);
    list.remove(entry);
    writeList(section, list, limit);
}
