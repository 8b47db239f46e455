// One value of a few kinds as the HTML view passes it into and out of the page, with its conversions.
#include "KIV_UTIL/SVariant.h"

#include <charconv>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstring>

SVariant& SVariant::operator=(int value)
{
    clear();
    kind = Kind::Int;
    integer = value;
    return *this;
}

SVariant& SVariant::operator=(int64_t value)
{
    clear();
    kind = Kind::Int64;
    integer = value;
    return *this;
}

SVariant& SVariant::operator=(double value)
{
    clear();
    kind = Kind::Double;
    real = value;
    return *this;
}

SVariant& SVariant::operator=(bool value)
{
    clear();
    kind = Kind::Bool;
    integer = value ? -1 : 0;
    return *this;
}

SVariant& SVariant::operator=(const SString& value)
{
    SString copy(value);
    clear();
    kind = Kind::Text;
    text = copy;
    return *this;
}

SVariant& SVariant::operator=(const char* value)
{
    return *this = SString(value);
}

SVariant& SVariant::operator=(const STime& date)
{
    clear();
    kind = Kind::Date;
    integer = date.getTime();
    return *this;
}

void SVariant::clear()
{
    kind = Kind::Empty;
    integer = 0;
    real = 0;
    text = "";
}

// Reads a text that is one decimal number, blanks around it allowed; no hexadecimal, no inf or nan.
static bool parseNumber(const SString& value, double& number)
{
    SString trimmed(value);
    trimmed.trim();
    const char* first = trimmed;
    const char* last = first + trimmed.getLength();
    bool negative = *first == '-';
    if (*first == '-' || *first == '+')
        ++first;
    if (first == last || !(std::isdigit((unsigned char)*first) || *first == '.'))
        return false;
    auto [end, error] = std::from_chars(first, last, number, std::chars_format::general);
    if (error != std::errc() || end != last)
        return false;
    if (negative)
        number = -number;
    return true;
}

bool SVariant::toNumber(double& number) const
{
    switch (kind) {
    case Kind::Empty:
        number = 0;
        return true;
    case Kind::Int:
    case Kind::Int64:
    case Kind::Bool:
        number = double(integer);
        return true;
    case Kind::Double:
        number = real;
        return !std::isnan(number);
    case Kind::Text:
        if (text.compare("true", 1) == 0) {
            number = -1;
            return true;
        }
        if (text.compare("false", 1) == 0) {
            number = 0;
            return true;
        }
        return parseNumber(text, number);
    case Kind::Date:
        return false;
    }
    return false;
}

int SVariant::toBool()
{
    double number;
    if (!toNumber(number))
        return 0;
    *this = number != 0;
    return integer != 0;
}

int SVariant::toInt()
{
    if (kind == Kind::Int)
        return int(integer);
    double number;
    if (kind == Kind::Int64) {
        if (integer < INT_MIN || integer > INT_MAX)
            return 0;
        number = double(integer);
    } else if (!toNumber(number)) {
        return 0;
    }
    number = std::nearbyint(number);
    if (!(number >= INT_MIN && number <= INT_MAX))
        return 0;
    *this = int(number);
    return int(integer);
}

// The shortest decimal text that reads back as the same value.
template <typename Number>
static SString numberText(Number value)
{
    char digits[32];
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    SString result;
    result.assign(digits, int(end - digits));
    return result;
}

SString SVariant::toString() const
{
    switch (kind) {
    case Kind::Empty:
        return SString();
    case Kind::Int:
    case Kind::Int64:
    case Kind::Bool:
        return numberText(integer);
    case Kind::Double:
        return numberText(real);
    case Kind::Text:
        return text;
    case Kind::Date: {
        STime date(integer);
        const struct tm& local = date.getLocalTime();
        if (local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0)
            return date.format("%d.%m.%Y");
        return date.format("%d.%m.%Y %H:%M:%S");
    }
    }
    return SString();
}
