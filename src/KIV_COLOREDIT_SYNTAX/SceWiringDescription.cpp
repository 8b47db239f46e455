// The board wiring a source describes.
#include "KIV_COLOREDIT_SYNTAX/SceWiringDescription.h"

#include "KIV_COLOREDIT_SYNTAX/SceColourLines.h"
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_UTIL/SRegExp.h"
#include "KIV_UTIL/Utf8.h"
#include "gui/SResources.h"

namespace {

bool keptCharacter(unsigned int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == 0xE4 ||
           c == 0xF6 || c == 0xFC || c == ':' || c == ',' || c == ';' || c == '=' || c == '|';
}

}  // namespace

SString SceWiringDescription::keepWiringCharacters(const SString& line)
{
    SString kept;
    const char* text = line.getBuffer();
    int length = line.getLength();
    // The comment marker's first character goes first.
    for (int pos = length > 0 ? 1 : 0; pos < length;) {
        unsigned int c;
        int taken = utf8::decode(text + pos, length - pos, &c);
        if (keptCharacter(c))
            kept.append(SString::fromBytes(text + pos, taken));
        pos += taken;
    }
    if (kept.endsWith("|"))
        kept = kept.left(kept.getLength() - 1);
    if (kept.startsWith("|"))
        kept = kept.mid(1);
    return kept;
}

SString SceWiringDescription::getWiringDescription(const SceColourLines& lines, const SString& config,
                                                   const SString& iniFile, const SString& keyPattern,
                                                   SString& errors)
{
    debug.print(SString("config=") + config);
    int equals = config.find('=');
    if (config.startsWith("wires=", 1))
        return config.mid(equals + 1);
    if (config.startsWith("file=", 1)) {
        SString name = config.mid(equals + 1);
        SFileIni ini;
        SString result;
        if (ini.open(globalResources.getFile(iniFile), 0, 1))
            result = ini.getValue("Files", name, SString());
        if (result.isEmpty())
            errors += SString("Es wurde keine Schaltung für '") + name + "' hinterlegt.\r\n";
        return result;
    }
    SString comment;
    SString passedOver;
    if (config == "s" || config == "asm") {
        comment = ";";
        passedOver = ".";
    } else if (config == "c") {
        comment = "//";
        passedOver = "#";
    } else {
        return SString();
    }
    SRegExp keyLine;
    // A pattern that does not compile has shown its box and matches no line.
    int keyLinesKnown = keyLine.setPattern(SString("/((?:") + keyPattern + ").*=(?:" + keyPattern + "))/i");
    SString result;
    for (int row = 0; row < lines.getLineCount(); ++row) {
        SString line = lines.getLineText(row);
        line.trim();
        line.toLower();
        if (line.isEmpty() || line.startsWith(passedOver))
            continue;
        if (!line.startsWith(comment))
            break;
        line = keepWiringCharacters(line);
        debug.print(SString("aktLine=") + line);
        int marker = line.find("schaltung:");
        if (marker >= 0)
            result = line.mid(marker + 10);
        else if (result.isEmpty())
            continue;
        else if (keyLinesKnown && keyLine.findOne(line, 0) >= 0)
            result += SString(",") + line;
        else
            break;
    }
    return result;
}
