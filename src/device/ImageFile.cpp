// Memory image files: the kind of a file from its content and name, and its bytes.
#include "device/ImageFile.h"

#include "KIV_SYSTEM/SFile.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "device/SAvrProg.h"
#include "device/SHexFile.h"

namespace {

// Extensions of Intel HEX files, and of files whose bytes are the image itself.
const char* const hexKinds[] = {"hex", "fhx", "lhx"};
const char* const rawKinds[] = {"bin", "eep", "tmp"};

bool isOneOf(const SString& extension, const char* const (&kinds)[3])
{
    for (const char* kind : kinds)
        if (extension == kind)
            return true;
    return false;
}

// Nothing but the characters of Intel HEX records, the first of them a ':': a HEX file that
// is damaged, not raw data.
bool looksLikeHexText(const SMem& bytes)
{
    bool first = true;
    for (int i = 0; i < bytes.getSize(); ++i) {
        const int c = bytes.getBuffer()[i];
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t')
            continue;
        if (first && c != ':')
            return false;
        first = false;
        const bool digit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
        if (!digit && c != ':')
            return false;
    }
    return !first;
}

}  // namespace

ImageFile::Kind ImageFile::read(const SString& path, SMem& image, SString* error)
{
    SString reason;
    SMem bytes(0);
    Kind kind = Refused;
    if (path.isEmpty() || !SFileFind::exists(path)) {
        reason = "³³errorFileMissing³³Fehler: Die Datei '" + path + "' wurde nicht gefunden.";
    } else if (SFile::readFile(path, bytes, &reason)) {
        const SString extension = SFileSystem::getExtension(path);
        SHexFile hex;
        SMem parsed(0);
        if (hex.parse(SString::fromBytes(reinterpret_cast<const char*>(bytes.getBuffer()), bytes.getSize()), parsed)) {
            image = parsed;
            kind = IntelHex;
        } else if (isOneOf(extension, hexKinds) || looksLikeHexText(bytes)) {
            reason = SAvrProg::notIntelHex(path, hex.getErrorText());
            reason.trim();
        } else if (isOneOf(extension, rawKinds)) {
            image = bytes;
            kind = Raw;
        } else {
            reason = "³³errorNoImageKind³³Fehler: Die Datei '" + path +
                     "' ist keine Intel-HEX-Datei; rohe Bytes werden nur aus Dateien mit der Endung .bin, .eep "
                     "oder .tmp gebrannt.";
        }
    }
    if (kind == Refused && error)
        *error = reason;
    return kind;
}
