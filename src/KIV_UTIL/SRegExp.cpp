// Perl-compatible regular expressions written as delimiter, body, delimiter and option letters.
#include "KIV_UTIL/SRegExp.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "KIV_UTIL/SError.h"
#include "KIV_UTIL/Utf8.h"
#include "platform/WinTypes.h"

static void showError(const SString& text)
{
    error.show(text, 0, "Fehler !", MB_ICONERROR);
}

SRegExp::SRegExp() : matchData(pcre2_match_data_create(maxPairs, nullptr)) {}

SRegExp::~SRegExp()
{
    releasePattern();
    pcre2_match_data_free(matchData);
}

void SRegExp::releasePattern()
{
    pcre2_code_free(code);
    pcre2_code_free(validCode);
    code = nullptr;
    validCode = nullptr;
}

bool SRegExp::isValidSubject() const
{
    return validCode && utf8::isValid(subject.getBuffer(), subject.getLength());
}

int SRegExp::setPattern(const SString& pattern)
{
    releasePattern();
    int length = pattern.getLength();
    int end = length > 0 ? pattern.findReverse(char(pattern.getAt(0))) : -1;
    if (end <= 0)
        end = length;
    SString body = pattern.mid(1, end - 1);
    SString letters = end < length ? pattern.mid(end + 1) : SString();

    // Subjects are UTF-8 but may hold stray bytes; those simply never match.
    uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    bool strictEscapes = false;
    for (int i = 0; i < letters.getLength(); ++i) {
        switch (letters.getAt(i)) {
        case 'A': options |= PCRE2_ANCHORED; break;
        case 'D': options |= PCRE2_DOLLAR_ENDONLY; break;
        case 'U': options |= PCRE2_UNGREEDY; break;
        case 'X': strictEscapes = true; break;
        case 'u': options |= PCRE2_UCP; break;
        case 'i': options |= PCRE2_CASELESS; break;
        case 'm': options |= PCRE2_MULTILINE; break;
        case 's': options |= PCRE2_DOTALL; break;
        case 'x': options |= PCRE2_EXTENDED; break;
        default: break;
        }
    }

    // Without X a backslash before a letter of no special meaning stands for that letter.
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    if (context && !strictEscapes)
        pcre2_set_compile_extra_options(context, PCRE2_EXTRA_BAD_ESCAPE_IS_LITERAL);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(body.getBuffer()), PCRE2_SIZE(body.getLength()), options,
                         &errorCode, &errorOffset, context);
    if (code) {
        // A match that may meet stray bytes checks the UTF-8 of the whole rest of the subject
        // first, so a search from match to match through a long text would cost the square of its
        // length. A subject found valid once is searched with a form that checks nothing; "\C"
        // could end a match inside a character, so a pattern with it has no such form.
        validCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(body.getBuffer()), PCRE2_SIZE(body.getLength()),
                                  (options & ~PCRE2_MATCH_INVALID_UTF) | PCRE2_NEVER_BACKSLASH_C, &errorCode,
                                  &errorOffset, context);
        pcre2_compile_context_free(context);
        return 1;
    }
    pcre2_compile_context_free(context);

    char message[256];
    pcre2_get_error_message(errorCode, reinterpret_cast<PCRE2_UCHAR*>(message), sizeof message);
    SString text("Fehlerhafte Syntax im regulären Ausdruck:\r\n");
    text += body;
    text += "\r\n Modifier: ";
    text += letters;
    text += "\r\n an Offset: ";
    text += SString::fromInt(int(errorOffset), 1);
    text += "\r\nFehler: ";
    text += message;
    showError(text);
    return 0;
}

int SRegExp::run(const char* text, int length, int startOffset, uint32_t options, bool knownValid)
{
    if (knownValid)
        options |= PCRE2_NO_UTF_CHECK;
    resultCount = pcre2_match(knownValid ? validCode : code, reinterpret_cast<PCRE2_SPTR>(text), PCRE2_SIZE(length),
                              PCRE2_SIZE(startOffset), options, matchData, nullptr);
    if (resultCount == 0) {
        resultCount = maxPairs;
        SString message("Fehler: Zuviel Ergebnisse, es ist nur Platz für ");
        message += SString::fromInt(maxPairs - 1, 1);
        message += " Elemente";
        showError(message);
    } else if (resultCount < -1) {
        SString message("Fehler (");
        message += resultCount;
        message += ")bei SString::match()";
        showError(message);
    }
    return resultCount > 0 ? 1 : 0;
}

int SRegExp::match(const SString& subjectText, int startOffset, int options)
{
    return run(subjectText.getBuffer(), subjectText.getLength(), startOffset, uint32_t(options));
}

// Text of one pair of the last match, whose offsets count from base in text; empty for a group
// that did not take part.
SString SRegExp::pairText(const SString& text, int base, int pair) const
{
    PCRE2_SIZE* pairs = pcre2_get_ovector_pointer(matchData);
    if (pairs[2 * pair] == PCRE2_UNSET)
        return SString();
    return text.mid(base + int(pairs[2 * pair]), int(pairs[2 * pair + 1] - pairs[2 * pair]));
}

int SRegExp::findOne(const SString& subjectText, int startOffset)
{
    if (!code) {
        showError("Fehler: SRegExp::findOne() wurde ohne regulären Ausdruck aufgerufen und es lag keiner vor.");
        return 0;
    }
    subject = subjectText;
    if (!match(subject, startOffset, 0))
        return -1;
    return int(pcre2_get_ovector_pointer(matchData)[0]);
}

int SRegExp::findAll(const SString& subjectText, SStringList& results)
{
    if (!code) {
        showError("Fehler: SRegExp::findAll() wurde ohne regulären Ausdruck aufgerufen und es lag keiner vor.");
        return 0;
    }
    subject = subjectText;
    bool valid = isValidSubject();
    int length = subject.getLength();
    int count = 0;
    int start = 0;
    uint32_t options = 0;
    for (;;) {
        if (!run(subject.getBuffer(), length, start, options, valid)) {
            if (options == 0 || resultCount != PCRE2_ERROR_NOMATCH)
                break;
            // Nothing non-empty at the place of an empty match: search on from the next character.
            options = 0;
            do
                ++start;
            while (start < length && (subject.getAt(start) & 0xC0) == 0x80);
            if (start > length)
                break;
            continue;
        }
        getGroups(results);
        ++count;
        PCRE2_SIZE* pairs = pcre2_get_ovector_pointer(matchData);
        start = int(pairs[1]);
        options = 0;
        if (pairs[0] == pairs[1]) {
            if (start >= length)
                break;
            options = PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED;
        }
    }
    return count;
}

// The replacement with each "{{n}}" of an existing pair put in, in one pass: group texts are
// inserted as they are, so a "{{n}}" inside a group's text stays untouched.
SString SRegExp::expand(const SString& replacement, const SString& text, int base) const
{
    SString result;
    int length = replacement.getLength();
    int copied = 0;
    for (int at = replacement.find("{{"); at >= 0; at = replacement.find("{{", at + 1)) {
        int digitsEnd = at + 2;
        while (digitsEnd < length && replacement.getAt(digitsEnd) >= '0' && replacement.getAt(digitsEnd) <= '9')
            ++digitsEnd;
        int digits = digitsEnd - at - 2;
        if (digits == 0 || digits > 4 || (digits > 1 && replacement.getAt(at + 2) == '0'))
            continue;
        if (replacement.getAt(digitsEnd) != '}' || replacement.getAt(digitsEnd + 1) != '}')
            continue;
        int pair = replacement.mid(at + 2, digits).toInt();
        if (pair >= resultCount)
            continue;
        result.append(replacement.mid(copied, at - copied));
        result.append(pairText(text, base, pair));
        copied = digitsEnd + 2;
        at = copied - 1;
    }
    result.append(replacement.mid(copied));
    return result;
}

SString SRegExp::replace(const SString& subjectText, const SString& replacement)
{
    if (!code) {
        showError("Fehler: SRegExp::replace() wurde ohne regulären Ausdruck aufgerufen und es lag keiner vor.");
        return subjectText;
    }
    subject = subjectText;
    bool valid = isValidSubject();
    SString result;
    int length = subject.getLength();
    int rest = 0;
    // Each remainder is matched as a subject of its own; it starts where a match ended, at a
    // character.
    while (run(subject.getBuffer() + rest, length - rest, 0, PCRE2_NOTEMPTY, valid)) {
        PCRE2_SIZE* pairs = pcre2_get_ovector_pointer(matchData);
        result.append(subject.mid(rest, int(pairs[0])));
        result.append(expand(replacement, subject, rest));
        rest += int(pairs[1]);
    }
    result.append(subject.mid(rest));
    return result;
}

int SRegExp::getGroups(SStringList& list)
{
    for (int pair = 0; pair < resultCount; ++pair)
        list.add(pairText(subject, 0, pair), 0);
    return resultCount > 0 ? resultCount : 0;
}

SString SRegExp::replace(const SString& subjectText, const SString& pattern, const SString& replacement)
{
    if (!setPattern(pattern))
        return SString();
    return replace(subjectText, replacement);
}

int SRegExp::findOne(const SString& subjectText, const SString& pattern, int startOffset)
{
    if (!setPattern(pattern))
        return -1;
    return findOne(subjectText, startOffset);
}

int SRegExp::findAll(const SString& subjectText, const SString& pattern, SStringList& results)
{
    if (!setPattern(pattern))
        return 0;
    return findAll(subjectText, results);
}
