// Intel HEX reading (record checks, extended addresses) and writing (16-byte records, CRLF).
#include "device/SHexFile.h"

#include <cstring>
#include <string>

#include "KIV_SYSTEM/SFile.h"

namespace {

int hexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c |= 0x20;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

const char hexDigits[] = "0123456789ABCDEF";

void appendByte(char*& out, int value)
{
    *out++ = hexDigits[(value >> 4) & 15];
    *out++ = hexDigits[value & 15];
}

}  // namespace

int SHexFile::fail(int line, const SString& what)
{
    errorText.format("³³hexLine³³Zeile %d: ", line);
    errorText += what;
    return 0;
}

int SHexFile::read(const SString& fileName, SMem& image)
{
    // The block form with an error text shows no message box.
    SMem bytes(0);
    SString error;
    if (!SFile::readFile(fileName, bytes, &error)) {
        errorText = error;
        return 0;
    }
    return parseBytes(reinterpret_cast<const char*>(bytes.getBuffer()), bytes.getSize(), image);
}

int SHexFile::parse(const SString& text, SMem& image)
{
    return parseBytes(text.getBuffer(), text.getLength(), image);
}

int SHexFile::parseBytes(const char* text, int length, SMem& image)
{
    errorText = "";
    // Parsed into a new image that replaces the caller's only on success: a bad line leaves
    // the image as it was, so nothing is burnt from a half-read file; and gaps are erased
    // flash, not whatever the caller's block held.
    SMem work(0);
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + length;
    long long base = 0;
    long long highest = -1;
    int lineNumber = 0;
    bool ended = false;
    unsigned char record[5 + 255];

    while (p < end) {
        const unsigned char* lineEnd = static_cast<const unsigned char*>(std::memchr(p, '\n', end - p));
        if (!lineEnd)
            lineEnd = end;
        ++lineNumber;
        const unsigned char* first = p;
        const unsigned char* last = lineEnd;
        p = lineEnd + 1;
        while (first < last && *first <= 32)
            ++first;
        while (last > first && last[-1] <= 32)
            --last;
        if (first == last)
            continue;
        // A record behind the end record is a file glued to another or a damaged one.
        if (ended)
            return fail(lineNumber, "³³hexAfterEnd³³Nach dem Endedatensatz folgen weitere Zeilen.");
        if (*first != ':')
            return fail(lineNumber, "³³hexNoColon³³Die Zeile beginnt nicht mit ':'.");
        ++first;
        long digits = last - first;
        int bytes = 0;
        for (const unsigned char* d = first; d + 1 < last && bytes < static_cast<int>(sizeof record); d += 2) {
            int high = hexValue(d[0]);
            int low = hexValue(d[1]);
            if (high < 0 || low < 0) {
                SString what;
                what.format("³³hexBadChar³³Das Zeichen an Stelle %d ist keine Hexadezimalziffer.",
                            static_cast<int>((high < 0 ? d : d + 1) - first) + 2);
                return fail(lineNumber, what);
            }
            record[bytes++] = static_cast<unsigned char>(high << 4 | low);
        }
        if (digits < 10 || digits % 2 != 0 || digits != 2 * (5 + record[0]))
            return fail(lineNumber, "³³hexLength³³Die Länge des Datensatzes passt nicht zu seiner Byteanzahl.");
        int count = record[0];
        unsigned sum = 0;
        for (int i = 0; i < count + 5; ++i)
            sum += record[i];
        if ((sum & 0xFF) != 0) {
            SString what;
            what.format("³³hexChecksum³³Prüfsumme falsch (%02X statt %02X).", record[count + 4],
                        (record[count + 4] - sum) & 0xFF);
            return fail(lineNumber, what);
        }
        int address = record[1] << 8 | record[2];
        int type = record[3];
        const unsigned char* data = record + 4;
        if (type == 0) {
            if (count == 0)
                continue;
            long long target = base + address;
            long long top = target + count;
            if (top > maxImageSize) {
                SString what;
                what.format("³³hexTooFar³³Die Adresse 0x%llX liegt außerhalb jedes Speichers.", top - 1);
                return fail(lineNumber, what);
            }
            if (top > work.getSize()) {
                // Grown by doubling; new bytes read as erased flash.
                int old = work.getSize();
                long long grown = old * 2LL > top ? old * 2LL : top;
                if (grown > maxImageSize)
                    grown = maxImageSize;
                work.setSize(static_cast<int>(grown));
                std::memset(work.getBuffer() + old, 0xFF, static_cast<size_t>(grown - old));
            }
            std::memcpy(work.getBuffer() + target, data, static_cast<size_t>(count));
            if (top - 1 > highest)
                highest = top - 1;
        } else if (type == 2 || type == 4) {
            if (count != 2 || address != 0)
                return fail(lineNumber, "³³hexAddressRecord³³Ungültiger Adressdatensatz.");
            base = static_cast<long long>(data[0] << 8 | data[1]) * (type == 2 ? 16 : 65536);
        } else if (type == 1) {
            ended = true;
        } else if (type != 3 && type != 5) {
            // 03 and 05 name a start address, which a programmer has no use for.
            SString what;
            what.format("³³hexRecordType³³Unbekannter Datensatztyp %02X.", type);
            return fail(lineNumber, what);
        }
    }
    // A download cut short loses its end record: what came is not the whole image.
    if (!ended)
        return fail(lineNumber + 1, "³³hexNoEnd³³Der Endedatensatz fehlt: Die Datei ist unvollständig.");
    work.setSize(static_cast<int>(highest + 1));
    image = work;
    return 1;
}

SString SHexFile::format(const SMem& image)
{
    const int size = image.getSize();
    const unsigned char* bytes = image.getBuffer();
    // 45 characters for a full record line, 17 for an address record, 13 for the end.
    std::string buffer(static_cast<size_t>((size / 16 + 1) * 45 + (size / 65536 + 1) * 17 + 13), '\0');
    char* start = buffer.data();
    char* out = start;
    for (int address = 0; address < size; address += 16) {
        if (size > 65536 && address % 65536 == 0 && address > 0) {
            int upper = address >> 16;
            *out++ = ':';
            appendByte(out, 2);
            appendByte(out, 0);
            appendByte(out, 0);
            appendByte(out, 4);
            appendByte(out, upper >> 8);
            appendByte(out, upper);
            appendByte(out, (-(2 + 4 + (upper >> 8) + (upper & 0xFF))) & 0xFF);
            *out++ = '\r';
            *out++ = '\n';
        }
        int count = size - address < 16 ? size - address : 16;
        unsigned sum = count + ((address >> 8) & 0xFF) + (address & 0xFF);
        *out++ = ':';
        appendByte(out, count);
        appendByte(out, address >> 8);
        appendByte(out, address);
        appendByte(out, 0);
        for (int i = 0; i < count; ++i) {
            sum += bytes[address + i];
            appendByte(out, bytes[address + i]);
        }
        appendByte(out, (-sum) & 0xFF);
        *out++ = '\r';
        *out++ = '\n';
    }
    std::memcpy(out, ":00000001FF\r\n", 13);
    out += 13;
    SString text;
    text.assign(start, static_cast<int>(out - start));
    return text;
}

int SHexFile::write(const SString& fileName, const SMem& image)
{
    errorText = "";
    SString error;
    if (!SFile::writeFile(fileName, SMem(format(image)), &error)) {
        errorText = error;
        return 0;
    }
    return 1;
}
