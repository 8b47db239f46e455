// List of owned texts.
#include "KIV_UTIL/SStringList.h"

#include <string>

namespace {

int sign(int value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

bool isBlank(int c)
{
    return c >= 0 && c <= 32;
}

// Drops one pair of enclosing double quotes.
void unquote(SString& piece)
{
    int length = piece.getLength();
    if (length >= 2 && piece.getAt(0) == '"' && piece.getAt(length - 1) == '"') {
        piece = piece.mid(1, length - 2);
        piece.trim();
    }
}

}  // namespace

SStringList::SStringList() : ignoreCase(0) {}

SStringList::SStringList(const SStringList& other) : SComparableList(), ignoreCase(0)
{
    *this = other;
}

SStringList& SStringList::operator=(const SStringList& other)
{
    if (this == &other)
        return *this;
    removeAll();
    ignoreCase = other.ignoreCase;
    for (int i = 0; i < other.count; ++i)
        add(*other.items[i], 0);
    return *this;
}

SStringList::~SStringList() = default;

const char* SStringList::className() const
{
    return "SStringList";
}

int SStringList::compare(int i, const SString& value)
{
    return sign(getAt(i).compare(value, ignoreCase));
}

int SStringList::compare(int i, int j)
{
    return sign(getAt(i).compare(getAt(j), 0));
}

SString SStringList::join(const SString& separator)
{
    SString result;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            result.append(separator);
        result.append(*items[i]);
    }
    return result;
}

int SStringList::split(const SString& text, const SString& separator)
{
    removeAll();
    int pos = 0;
    int at;
    while (!separator.isEmpty() && (at = text.find(separator, pos)) >= 0) {
        add(text.mid(pos, at - pos), 0);
        pos = at + separator.getLength();
    }
    add(text.mid(pos), 0);
    return count;
}

int SStringList::addTokens(const SString& text, const SString& separator, int unique)
{
    int before = count;
    SString work = text;
    while (!work.isEmpty()) {
        if (separator.isEmpty()) {
            add(work, unique);
            break;
        }
        add(work.cutToken(separator), unique);
    }
    return count - before;
}

int SStringList::splitQuoted(const SString& text, char separator, const SString& quotePairs, int apostropheEscapes)
{
    removeAll();
    std::string closers;
    int fieldStart = 0;
    int fields = 0;
    for (int p = 0; p < text.getLength(); ++p) {
        char c = static_cast<char>(text.getAt(p));
        if (c == separator && closers.empty()) {
            add(text.mid(fieldStart, p - fieldStart), 0);
            fieldStart = p + 1;
            ++fields;
        } else if (apostropheEscapes && c == '\'') {
            ++p;
        } else if (!closers.empty() && c == closers.back()) {
            closers.pop_back();
        } else {
            for (int q = 0; q + 1 < quotePairs.getLength(); q += 2)
                if (quotePairs.getAt(q) == static_cast<unsigned char>(c)) {
                    closers.push_back(static_cast<char>(quotePairs.getAt(q + 1)));
                    break;
                }
        }
    }
    if (fieldStart < text.getLength()) {
        add(text.mid(fieldStart), 0);
        ++fields;
    }
    return fields;
}

int SStringList::splitArguments(const SString& text)
{
    removeAll();
    SString work = text;
    work.trim();
    work += ' ';
    bool inQuotes = false;
    int start = 0;
    for (int i = 0; i < work.getLength(); ++i) {
        int c = work.getAt(i);
        if (isBlank(c) && !inQuotes) {
            SString piece = work.mid(start, i - start);
            piece.trim();
            unquote(piece);
            if (!piece.isEmpty())
                add(piece, 0);
            start = i;
        } else if (c == '"') {
            inQuotes = !inQuotes;
        }
    }
    return count;
}
