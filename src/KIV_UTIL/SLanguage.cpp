// The localisation table: key, index and text tables, translation of marked texts, missing keys.
#include "KIV_UTIL/SLanguage.h"

#include <cstdlib>
#include <cstring>

#include "KIV_UTIL/FatalAssertion.h"

namespace {

const char* const moduleName = "KIV_UTIL/SLanguage";

// The second global object of the program, right after the error object (priority 101), so
// that every string made or assigned by other globals finds it; destroyed in reverse order.
SLanguage table __attribute__((init_priority(102)));

// The first marker in text[0..length), or null.
const char* findMarker(const char* text, int length)
{
    for (int i = 0; i + SLanguage::markerLength <= length; ++i)
        if (std::memcmp(text + i, SLanguage::marker, SLanguage::markerLength) == 0)
            return text + i;
    return nullptr;
}

}  // namespace

SLanguage::SLanguage()
    : enabled(1),
      keyTable(nullptr),
      keyTableSize(0),
      keyUsed(0),
      index(nullptr),
      indexSize(0),
      indexUsed(0),
      textTable(nullptr),
      textTableSize(0),
      textUsed(0),
      everAllocated(false)
{
    languageCode = "de";
    // Built from two halves: the marker alone, assigned as text, would be localised away.
    SString half("\xC2\xB3");
    entryEnd = half;
    entryEnd.append(half);
}

SLanguage::~SLanguage()
{
    clear();
}

const char* SLanguage::getClassName() const
{
    return className();
}

const char* SLanguage::className() const
{
    return "SLanguage";
}

SLanguage& SLanguage::global()
{
    return table;
}

const char* SLanguage::translate(const char* text, int* len)
{
    if (!enabled.load() || !isMarked(text, *len))
        return text;
    const char* rest = text + markerLength;
    int restLength = *len >= 0 ? *len - markerLength : static_cast<int>(std::strlen(rest));
    const char* second = findMarker(rest, restLength);
    if (!second) {
        *len = restLength;
        return rest;
    }
    int keyLength = static_cast<int>(second - rest);
    int compared = keyLength + markerLength;
    if (keyTable) {
        const IndexRecord* records = reinterpret_cast<const IndexRecord*>(index);
        int count = getEntryCount();
        // Comparing the key together with the marker after it matches whole keys only.
        for (int i = 0; i < count; ++i) {
            int offset = records[i].keyOffset;
            if (offset + compared <= keyTableSize && std::memcmp(keyTable + offset, rest, compared) == 0) {
                const char* translation = textTable + records[i].textOffset;
                *len = static_cast<int>(std::strlen(translation));
                return translation;
            }
        }
    }
    *len = restLength - compared;
    noteMissing(rest, restLength);
    return second + markerLength;
}

// Worker threads translate too; the record is the one thing translate writes.
// Each key is noted once, so the record stays as small as the set of keys in use.
void SLanguage::noteMissing(const char* keyAndDefault, int len)
{
    int keyPart = static_cast<int>(findMarker(keyAndDefault, len) - keyAndDefault) + markerLength;
    std::lock_guard<std::mutex> lock(missingMutex);
    const char* record = missingKeys.getBuffer();
    for (int line = 0; line < missingKeys.getLength();) {
        if (line + keyPart <= missingKeys.getLength() && std::memcmp(record + line, keyAndDefault, keyPart) == 0)
            return;
        const char* next = std::strstr(record + line, "\r\n");
        if (!next)
            break;
        line = static_cast<int>(next - record) + 2;
    }
    missingKeys.appendBytes(keyAndDefault, len);
    missingKeys.appendBytes("\r\n", 2);
}

SString SLanguage::getMissingKeys() const
{
    std::lock_guard<std::mutex> lock(missingMutex);
    SString copy;
    copy.append(missingKeys);
    return copy;
}

void SLanguage::resizeTable(char** table, int* size, int newSize)
{
    everAllocated = true;
    if (newSize <= 0) {
        std::free(*table);
        *table = nullptr;
        *size = 0;
        return;
    }
    char* grown = static_cast<char*>(std::realloc(*table, newSize));
    if (!grown)
        fatalAssertion("pBuffer", moduleName, __LINE__);
    if (newSize > *size)
        std::memset(grown + *size, 0, newSize - *size);
    *table = grown;
    *size = newSize;
}

void SLanguage::addEntry(const char* key, int keyLength, const char* translation, int translationLength)
{
    const int recordSize = static_cast<int>(sizeof(IndexRecord));
    if (indexSize - indexUsed < recordSize)
        resizeTable(&index, &indexSize, indexUsed + 1008);
    IndexRecord record{keyUsed, textUsed};
    std::memcpy(index + indexUsed, &record, recordSize);
    indexUsed += recordSize;

    int keyNeed = keyLength + markerLength + 10;
    if (keyTableSize - keyUsed < keyNeed)
        resizeTable(&keyTable, &keyTableSize, keyUsed + (keyNeed > 1000 ? keyNeed : 1000));
    std::memcpy(keyTable + keyUsed, key, keyLength);
    std::memcpy(keyTable + keyUsed + keyLength, marker, markerLength);
    keyUsed += keyLength + markerLength;

    int textNeed = translationLength + 10;
    if (textTableSize - textUsed < textNeed)
        resizeTable(&textTable, &textTableSize, textUsed + (textNeed > 1000 ? textNeed : 1000));
    std::memcpy(textTable + textUsed, translation, translationLength);
    textTable[textUsed + translationLength] = 0;
    textUsed += translationLength + 1;
}

void SLanguage::finishLoad()
{
    resizeTable(&keyTable, &keyTableSize, keyUsed + 1);
    keyTable[keyUsed] = 0;
    keyUsed += 1;
    resizeTable(&textTable, &textTableSize, textUsed);
    resizeTable(&index, &indexSize, indexUsed);
}

void SLanguage::addLoadError(const SString& line)
{
    loadErrors.append(line);
}

void SLanguage::clear()
{
    if (!everAllocated)
        return;
    std::free(keyTable);
    std::free(index);
    std::free(textTable);
    keyTable = index = textTable = nullptr;
    keyTableSize = keyUsed = indexSize = indexUsed = textTableSize = textUsed = 0;
    loadErrors = "";
    {
        std::lock_guard<std::mutex> lock(missingMutex);
        missingKeys = "";
    }
    languageCode = "de";
}
