// An XML document loaded from a file of plain XML text or of LZSS-compressed XML.
#include "xml/SXmlFile.h"

#include <cstring>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFile.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_SYSTEM/SKompress.h"
#include "KIV_SYSTEM/SMem.h"

SXmlFile::SXmlFile() = default;

SXmlFile::~SXmlFile() = default;

int SXmlFile::load(const SString& path)
{
    if (root)
        return 0;

    SString text;
    SString failure;
    if (!SFileFind::exists(path)) {
        failure = SString("Fehler: Datei nicht gefunden: ") + path;
    } else if (SFileSystem::getExtension(path) == "xml") {
        text = SFile::readFile(path, nullptr);
        if (text.isEmpty())
            failure = SString("Fehler: beim Auslesen der Datei ") + path;
    } else {
        SMem block;
        SString readError;
        if (!SFile::readFile(path, block, &readError)) {
            failure = SString("Fehler: beim Auslesen der Datei ") + path;
        } else {
            SKompress kompress;
            SMem& plain = kompress.decompress(block);
            if (plain.getSize() == 0) {
                failure = SString("Fehler: beim Dekomprimieren der Datei ") + path;
            } else {
                // The parser sees the text up to a NUL byte, if the data holds one.
                const char* bytes = reinterpret_cast<const char*>(plain.getBuffer());
                text = SString::fromBytes(bytes, int(strnlen(bytes, size_t(plain.getSize()))));
            }
        }
    }

    if (failure.isEmpty()) {
        int result = parse(text);
        if (result > 0)
            return result;
        // A broken document is no document: the half-read tree is dropped so that nobody
        // mistakes it for the whole one.
        clear();
        failure = SString("Fehler: fehlerhaftes XML in der Datei ") + path;
    }
    errorText = failure;
    debug.print(errorText);
    return 0;
}
