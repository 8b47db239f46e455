// One colouring rule of a syntax schema: loading and matching.
#include "KIV_COLOREDIT_SYNTAX/SceRul.h"

#include <cstring>

#include "KIV_COLOREDIT_SYNTAX/SceTip.h"
#include "KIV_COLOREDIT_SYNTAX/SceTipList.h"
#include "KIV_SYSTEM/SFileIni.h"

namespace {

// Word characters bound words; every other byte (umlauts too) and the line end are boundaries.
inline bool isWordByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

inline unsigned char foldByte(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

// Every byte of piece stands at at, exactly; the line's end (its NUL) fails the comparison.
inline bool standsAt(const char* at, const SString& piece)
{
    const char* bytes = piece.getBuffer();
    for (int i = 0; i < piece.getLength(); ++i)
        if (at[i] == 0 || at[i] != bytes[i])
            return false;
    return true;
}

// Each piece of text cut at separator, empty pieces included, handed to take.
template <typename Take>
void forEachPiece(const SString& text, const char* separator, Take take)
{
    SString rest = text;
    for (;;) {
        bool last = rest.find(SString(separator), 0, 0) < 0;
        SString piece = rest.cutToken(separator);
        take(piece);
        if (last)
            return;
    }
}

}  // namespace

SceRul::SceRul()
    : style(nullptr), flags(0), isLanguage(0), isComment(0), knowBackslash(0), tips(nullptr), indexedWords(0)
{
}

SceRul::~SceRul()
{
    delete tips;
}

void SceRul::load(const SString& body, SFileIni& ini)
{
    forEachPiece(body, "\r", [&](SString& line) {
        line.trim();
        int equals = line.find('=');
        if (equals <= 0)
            return;
        SString key = line.left(equals);
        SString value = line.mid(equals + 1);
        if (key == "style") {
            styleName = value;
        } else if (key == "helpfile") {
            helpFile = value;
        } else if (key == "wordlist") {
            if (value.startsWith("section:")) {
                SString names = value.mid(8);
                for (SString name = names.cutToken(","); !name.isEmpty(); name = names.cutToken(","))
                    loadTips(name, ini);
            } else {
                words.split(value, ",");
                words.sort(1);
            }
        } else if (key == "start") {
            start = value;
        } else if (key == "end") {
            end = value;
        } else if (key == "knowBackslash") {
            knowBackslash = value.toInt();
        } else if (key == "isLanguage") {
            isLanguage = value.toInt();
        } else if (key == "ignoreCase") {
            flags |= value == "1" ? ignoreCaseFlag : 0;
        } else if (key == "fillToRightScreenBorder") {
            flags |= value == "1" ? fillToRightScreenBorderFlag : 0;
        } else if (key == "isBrace") {
            flags |= value == "1" ? isBraceFlag : 0;
        } else if (key == "ignoreWordBoundary") {
            flags |= value == "1" ? ignoreWordBoundaryFlag : 0;
        } else if (key == "isComment") {
            isComment = value.toInt();
        }
    });
    indexWords();
}

void SceRul::loadTips(const SString& section, SFileIni& ini)
{
    if (!tips)
        tips = new SceTipList();
    SceTip tip;
    bool open = false;
    forEachPiece(ini.getSection(section), "\r\n", [&](SString& line) {
        line.trim();
        if (line.isEmpty() || line.startsWith(";"))
            return;
        int equals = line.find('=');
        SString key = equals < 0 ? line : line.left(equals);
        SString value = equals < 0 ? SString() : line.mid(equals + 1);
        if (key == "word") {
            if (open)
                tips->add(tip);
            tip.clear();
            tip.word = value;
            open = true;
            words.add(value, 0);
        } else if (key == "title") {
            tip.title = value;
        } else if (key == "text") {
            value.replace("\\n", "\r\n");
            tip.text = value;
        } else if (key == "help") {
            tip.help = value;
        }
    });
    if (open)
        tips->add(tip);
    indexWords();
}

SceTip SceRul::findTip(const SString& word) const
{
    int ignoreCase = flags & ignoreCaseFlag ? 1 : 0;
    for (int i = 0; tips && i < tips->getCount(); ++i) {
        SceTip& tip = tips->getAt(i);
        if (tip.word.compare(word, ignoreCase) == 0) {
            SceTip found = tip;
            if (helpFile.isEmpty())
                found.help = "";
            return found;
        }
    }
    return SceTip();
}

void SceRul::indexWords()
{
    for (auto& bucket : wordsByFirstByte)
        bucket.clear();
    SString** items = words.getBuffer();
    indexedWords = words.getCount();
    for (int i = 0; i < indexedWords; ++i) {
        auto first = static_cast<unsigned char>(items[i]->getAt(0));
        // An empty word never matches and needs no place.
        if (items[i]->isEmpty())
            continue;
        wordsByFirstByte[flags & ignoreCaseFlag ? foldByte(first) : first].push_back(i);
    }
}

SceRul* SceRul::match(SceRul* open, const char* text, int pos, int* length)
{
    if (words.getCount() > 0)
        return matchWords(text, pos, length);
    if (!start.isEmpty())
        return matchSpan(open, text, pos, length);
    *length = 0;
    return nullptr;
}

SceRul* SceRul::matchWords(const char* text, int pos, int* length)
{
    *length = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    bool bounded = !(flags & ignoreWordBoundaryFlag);
    if (bounded && pos > 0 && isWordByte(bytes[pos - 1]))
        return nullptr;
    // A list changed without indexWords is indexed here rather than read stale.
    if (indexedWords != words.getCount())
        indexWords();
    bool ignoreCase = flags & ignoreCaseFlag;
    const unsigned char* at = bytes + pos;
    SString** items = words.getBuffer();
    for (int index : wordsByFirstByte[ignoreCase ? foldByte(at[0]) : at[0]]) {
        const auto* word = reinterpret_cast<const unsigned char*>(items[index]->getBuffer());
        int n = items[index]->getLength();
        int i = 0;
        if (ignoreCase)
            while (i < n && at[i] && foldByte(at[i]) == foldByte(word[i]))
                ++i;
        else
            while (i < n && at[i] && at[i] == word[i])
                ++i;
        if (i < n)
            continue;
        if (bounded && isWordByte(at[n]))
            continue;
        *length = n;
        return this;
    }
    return nullptr;
}

SceRul* SceRul::matchSpan(SceRul* open, const char* text, int pos, int* length)
{
    *length = 0;
    if (open && open != this)
        return nullptr;
    const char* at = text + pos;
    int offset = 0;
    if (!open) {
        if (start.isEmpty() || !standsAt(at, start))
            return nullptr;
        offset = start.getLength();
    }
    int endLength = end.getLength();
    if (endLength == 0) {
        *length = offset + static_cast<int>(std::strlen(at + offset));
        return this;
    }
    const char* endText = end.getBuffer();
    for (;;) {
        char c = at[offset];
        if (c == 0) {
            *length = offset + 1;
            break;
        }
        if (knowBackslash && c == '\\') {
            if (at[offset + 1] == 0) {
                *length = offset + 2;
                break;
            }
            offset += 2;
            continue;
        }
        if (c == endText[0] && standsAt(at + offset, end)) {
            *length = offset + endLength;
            break;
        }
        ++offset;
    }
    return this;
}
