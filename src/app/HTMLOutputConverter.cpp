// The tool output converter: schema loading, text rules, file references and the table rows.
#include "app/HTMLOutputConverter.h"

#include <string>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_UTIL/SError.h"
#include "gui/SResources.h"
#include "platform/Controls.h"

namespace {

const char defaultSchema[] = "output_avr_default.ini";
const char titleMark[] = "»»Titel=";
const char endMark[] = "»»Ende=";
const char includeMark[] = "In file included from ";
// "from" begins here in a line that starts with includeMark.
constexpr int includeFrom = 17;
constexpr int maxExtension = 6;

bool isLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// The letters Ä Ö Ü ß and their lower-case forms count like A to Z: in UTF-8 each is 0xC3 and
// one more byte.
bool isUmlaut(const char* text, int length, int at)
{
    if (at < 0 || at + 1 >= length || static_cast<unsigned char>(text[at]) != 0xC3)
        return false;
    switch (static_cast<unsigned char>(text[at + 1])) {
    case 0x84: case 0x96: case 0x9C: case 0x9F: case 0xA4: case 0xB6: case 0xBC: return true;
    default: return false;
    }
}

bool isExtensionByte(unsigned char c)
{
    return isLetter(c) || isDigit(c) || c == '_' || c == '$' || c == '~' || c == '#';
}

bool isNameByte(unsigned char c)
{
    return isExtensionByte(c) || c == '-' || c == '!' || c == '(' || c == ')' || c == '\\' || c == '/';
}

SString filled(const SString& pattern, const char* placeholder, const SString& value)
{
    SString result = pattern;
    result.replace(placeholder, value);
    return result;
}

}  // namespace

HTMLOutputConverter::HTMLOutputConverter() = default;

HTMLOutputConverter::~HTMLOutputConverter() = default;

int HTMLOutputConverter::init(const SString& schemaName)
{
    debug.print("HTMLOutputConverter::init(..) LoadSchema: " + schemaName);
    if (schemaName == aktSchemeFile)
        return 1;
    aktSchemeFile = globalResources.getFile(schemaName).isEmpty() ? SString(defaultSchema) : schemaName;
    SFileIni ini;
    if (!ini.open(globalResources.getFile(aktSchemeFile), 0, 1)) {
        error.show("HTMLOutputConverter::init(..): Fehler beim Laden von :\r\n" + aktSchemeFile, 0, "Fehler !",
                   MB_ICONERROR);
        return 0;
    }
    extensions.split(ini.getValue("setup", "fileExtentions", ""), ",");
    linkTemplate = ini.getSection("link");
    titleTemplate = ini.getSection("titel");
    endTemplate = ini.getSection("ende");
    includeTemplate = ini.getSection("include");
    conversions.split(ini.getSection("conversions"), "\r\n");
    return 1;
}

SString HTMLOutputConverter::makeHtml(SString text)
{
    if (aktSchemeFile.isEmpty()) {
        debug.print("####### FEHLER ####### HTMLOutputConverter::makeHtml(..) aktSchemeFile.isEmpty()");
        SString html = SString::escapeHtml(text);
        html.replace("\r", "");
        html.replace("\n", "<br>");
        html.replace("\t", "&nbsp;&nbsp;&nbsp;&nbsp;");
        return html;
    }
    SStringList lines;
    lines.split(text, "\n");
    for (int i = 0; i < lines.getCount();) {
        SString& line = lines.getAt(i);
        line.trimRight();
        if (line.isEmpty()) {
            lines.removeAt(i);
            continue;
        }
        line.replace("\r", "");
        line = SString::escapeHtml(line);
        ++i;
    }
    applyConversions(lines, conversions);

    std::string table = "<table class='main'>";
    SString lastFileCell = "nix";
    for (int i = 0; i < lines.getCount(); ++i) {
        if (i > 0)
            table += "\r\n";
        SString row = rowOf(lines.getAt(i), lastFileCell);
        table.append(row.getBuffer(), static_cast<size_t>(row.getLength()));
    }
    table += "</table>";
    return SString::fromBytes(table.data(), static_cast<int>(table.size()));
}

SString HTMLOutputConverter::rowOf(const SString& line, SString& lastFileCell)
{
    static const SString title(titleMark), end(endMark), include(includeMark);
    if (line.startsWith(title))
        return filled(titleTemplate, "%%text%%", line.mid(title.getLength()));
    if (line.startsWith(end))
        return filled(endTemplate, "%%text%%", line.mid(end.getLength()));
    if (line.startsWith(include)) {
        SString includes = line;
        includes.replace(", from", "<br>from");
        return filled(includeTemplate, "%includes%", includes.mid(includeFrom));
    }
    SString before, after, fileWithPath, fileName, lineNumber;
    if (findFileAndLine(line, ":z:", before, after, fileWithPath, fileName, lineNumber, extensions) >= 0 &&
        before.isEmpty()) {
        SString message = after;
        while (message.startsWith(":"))
            message.remove(0, 1);
        SString cell = fileName;
        if (!lineNumber.isEmpty()) {
            cell = filled(linkTemplate, "%fileAndLine%", fileWithPath + ":" + lineNumber);
            cell.replace("%text%", fileName + ":" + lineNumber);
        }
        if (cell == lastFileCell)
            cell = "";
        else
            lastFileCell = cell;
        return "<tr><td class='filename'>" + cell + "\r\n</td><td>\r\n" + message + "</td></tr>\r\n";
    }
    return "<tr><td colspan=2>" + line + "</td></tr>\r\n";
}

void HTMLOutputConverter::applyConversions(SStringList& lines, SStringList& ruleLines)
{
    static const SString commentMark("»");
    int last = ruleLines.getCount() - 3;
    for (int i = 0; i < lines.getCount();) {
        SString& line = lines.getAt(i);
        bool deleted = false;
        for (int r = 0; r < last;) {
            const SString& pattern = ruleLines.getAt(r);
            if (pattern.isEmpty() || pattern.startsWith(commentMark)) {
                ++r;
                continue;
            }
            const SString& action = ruleLines.getAt(r + 1);
            const SString& text = ruleLines.getAt(r + 2);
            r += 4;
            if (line.find(pattern) < 0)
                continue;
            if (action == "replace") {
                line.replace(pattern, text);
            } else if (action == "append") {
                line += text;
            } else if (action == "delete") {
                deleted = true;
                break;
            } else if (action == "cover") {
                line = filled(text, "%text%", line);
                break;
            }
        }
        if (deleted)
            lines.removeAt(i);
        else
            ++i;
    }
}

int HTMLOutputConverter::findFileAndLine(const SString& line, const SString& pattern, SString& before,
                                         SString& after, SString& fileWithPath, SString& fileName,
                                         SString& lineNumber, SStringList& extensionList)
{
    const char* text = line.getBuffer();
    const int length = line.getLength();
    SString match = pattern.isEmpty() ? SString("z") : pattern;
    for (int dot = line.find('.', 1); dot >= 0; dot = line.find('.', dot + 1)) {
        int start = dot;
        int lastSeparator = -1;
        for (int p = dot - 1; p >= 0;) {
            unsigned char c = static_cast<unsigned char>(text[p]);
            if ((c == '\\' || c == '/') && lastSeparator < 0)
                lastSeparator = p;
            if (c == ':') {
                // a drive letter, else no file name
                start = p > 0 && isLetter(static_cast<unsigned char>(text[p - 1])) ? p - 1 : dot;
                break;
            }
            if (c == '\\' && p + 1 < length && text[p + 1] == '\\') {
                start = p;  // a network path begins here
                break;
            }
            if (isNameByte(c)) {
                start = p--;
            } else if (isUmlaut(text, length, p - 1)) {
                start = p - 1;
                p -= 2;
            } else {
                break;
            }
        }
        if (start == dot || dot == length - 1)
            continue;

        int end = dot + 1;
        int characters = 0;
        for (; end < length && characters < maxExtension; ++characters) {
            if (isExtensionByte(static_cast<unsigned char>(text[end])))
                end += 1;
            else if (isUmlaut(text, length, end))
                end += 2;
            else
                break;
        }
        SString extension = line.mid(dot + 1, end - dot - 1);
        if (extension.isEmpty())
            continue;
        if (extensionList.getCount() > 0) {
            bool listed = false;
            for (int i = 0; i < extensionList.getCount() && !listed; ++i)
                listed = extension.compare(extensionList.getAt(i), 1) == 0;
            if (!listed)
                continue;
        } else if (characters > 4) {
            continue;
        }

        before = line.left(start);
        fileWithPath = line.mid(start, end - start);
        fileName = lastSeparator >= 0 ? line.mid(lastSeparator + 1, end - lastSeparator - 1) : fileWithPath;
        after = line.mid(end);
        lineNumber = "";
        int k = end;
        const char* wanted = match.getBuffer();
        const int wantedLength = match.getLength();
        for (int i = 0; i < wantedLength && k < length; ++i) {
            char c = wanted[i];
            if (c == '*') {
                char next = i + 1 < wantedLength ? wanted[i + 1] : 0;
                while (k < length && text[k] != next)
                    ++k;
                continue;
            }
            if (c == 'z') {
                int digits = k;
                while (digits < length && isDigit(static_cast<unsigned char>(text[digits])))
                    ++digits;
                lineNumber = line.mid(k, digits - k);
                k = digits;
            } else if (text[k] == c) {
                ++k;
            } else {
                break;
            }
            if (i == wantedLength - 1)
                after = line.mid(k);
        }
        return start;
    }
    return -1;
}
