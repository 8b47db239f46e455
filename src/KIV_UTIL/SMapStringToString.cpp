// Text-to-text map.
#include "KIV_UTIL/SMapStringToString.h"

#include <string>
#include <string_view>
#include <vector>

SMapStringToString::SMapStringToString() = default;

SMapStringToString::~SMapStringToString() = default;

const char* SMapStringToString::className() const
{
    return "SMapStringToString";
}

SString SMapStringToString::toString(const SString& valueSeparator, const SString& entrySeparator)
{
    return joinPairs(valueSeparator, entrySeparator, [](const SString& value) -> const SString& { return value; });
}

int SMapStringToString::parse(const SString& text, const SString& entrySeparator, const SString& valueSeparator,
                              int clearFirst)
{
    if (clearFirst)
        removeAll();
    if (entrySeparator.isEmpty() || valueSeparator.isEmpty())
        return -1;
    int pos = 0;
    int pairsRead = 0;
    for (;;) {
        int e = text.find(entrySeparator, pos);
        int v = text.find(valueSeparator, pos);
        if (e >= 0 && (v < 0 || e < v))
            return -1;
        if (v < 0)
            return pos >= text.getLength() ? pairsRead : -1;
        SString key = text.mid(pos, v - pos);
        int valueStart = v + valueSeparator.getLength();
        SString value = e < 0 ? text.mid(valueStart) : text.mid(valueStart, e - valueStart);
        set(key, value);
        ++pairsRead;
        if (e < 0)
            return pairsRead;
        pos = e + entrySeparator.getLength();
    }
}

SString SMapStringToString::substitute(const SString& text, const SString& prefix, const SString& suffix)
{
    std::vector<std::string> placeholders;
    for (int i = 0; i < count; ++i) {
        std::string placeholder(prefix.getBuffer(), prefix.getLength());
        placeholder.append(pairs[i].key->getBuffer(), pairs[i].key->getLength());
        placeholder.append(suffix.getBuffer(), suffix.getLength());
        placeholders.push_back(std::move(placeholder));
    }
    // One pass over the template: a placeholder is replaced where it stands and the scan goes
    // on behind the inserted value, so placeholders inside values stay as they are.
    std::string_view source(text.getBuffer(), static_cast<size_t>(text.getLength()));
    std::string_view opener(prefix.getBuffer(), static_cast<size_t>(prefix.getLength()));
    std::string out;
    size_t pos = 0;
    while (pos < source.size()) {
        size_t at = source.find(opener, pos);
        if (at == std::string_view::npos)
            break;
        int filled = -1;
        for (int i = 0; i < count && filled < 0; ++i)
            if (!placeholders[i].empty() && source.substr(at).starts_with(placeholders[i]))
                filled = i;
        if (filled < 0) {
            out.append(source.substr(pos, at + 1 - pos));
            pos = at + 1;
            continue;
        }
        out.append(source.substr(pos, at - pos));
        out.append(pairs[filled].value->getBuffer(), static_cast<size_t>(pairs[filled].value->getLength()));
        pos = at + placeholders[filled].size();
    }
    if (pos < source.size())
        out.append(source.substr(pos));
    return SString::fromBytes(out.data(), static_cast<int>(out.size()));
}
