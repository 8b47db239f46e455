// Template pages: tags that load resource files and ini sections, placeholders, language markers.
#include "html/IntHtmView.h"

#include <set>
#include <string>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFile.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_UTIL/SRegExp.h"
#include "KIV_UTIL/SStringList.h"
#include "gui/SApplicationBasic.h"
#include "gui/SResources.h"

namespace {

const char tagPattern[] = "/<!!kiv_([^=]*)=\"([^\"]*)\"\\s*(type=\"([^\"]*)\"){0,1}.*?(>)/";
constexpr int loadTimeoutMs = 10000;

// A file URL of the folder, ending in "/".
SString folderUrl(const SString& folder)
{
    SString url = SFileSystem::getFileUrl(folder);
    if (!url.endsWith("/"))
        url += '/';
    return url;
}

// A resource name must stay inside the resource folders: no absolute path, no way up.
bool isResourceName(const SString& name)
{
    return !name.isEmpty() && name.find('\\') < 0 && SFileSystem::staysInside(name);
}

SString resourceFile(const SString& value, SMapStringToString& params)
{
    SString name = params.substitute(value, "%", "%");
    if (!isResourceName(name)) {
        debug.print("IntHtmView: Ressourcenname außerhalb der Ressourcen verworfen: " + name);
        return SString();
    }
    return globalResources.getFile(name);
}

SString iniBodies(const SString& value, SMapStringToString& params)
{
    SString rest = value;
    SString file = rest.cutToken(":");
    SString mask = rest.isEmpty() ? SString("*") : rest;
    mask.replace(":", "|");
    SFileIni ini;
    SString path = resourceFile(file, params);
    if (!path.isEmpty())
        ini.open(path, 0, 0);
    SStringList names, bodies;
    ini.getSectionNames(names, mask, &bodies);
    SString joined;
    for (int i = 0; i < bodies.getCount(); ++i) {
        if (i)
            joined += "\r\n";
        joined += bodies.getAt(i);
    }
    return joined;
}

int occurrences(const SString& text, const SString& what)
{
    int count = 0;
    for (int at = text.find(what, 0); at >= 0; at = text.find(what, at + what.getLength()))
        ++count;
    return count;
}

SString& trimControl(SString& text)
{
    int start = 0, end = text.getLength();
    while (start < end && static_cast<unsigned char>(text.getBuffer()[start]) <= 32)
        ++start;
    while (end > start && static_cast<unsigned char>(text.getBuffer()[end - 1]) <= 32)
        --end;
    text = text.mid(start, end - start);
    return text;
}

}  // namespace

void IntHtmView::showPage(const SString& file, const SString& params)
{
    if (!SFileFind::exists(file)) {
        messageBox("Die Datei " + file + " existiert nicht.", "Info", MB_ICONINFORMATION);
        return;
    }
    SString pageText = SFile::readFile(file);
    SString resPath = folderUrl(SFileSystem::getDirectory(file));
    SString parameters = params;
    if (!parameters.isEmpty())
        parameters += ";";
    parameters += "respfad=" + resPath.encodedUrl();
    debug.print("IntHtmView::showPage(..): resPath=" + resPath);
    loadHtml(pageText, parameters);
}

SString IntHtmView::parameterText(SMapStringToString& pairs)
{
    SString text;
    for (int i = 0; i < pairs.getCount(); ++i)
        text += (i ? ";" : "") + pairs.getKeyAt(i) + "=" + pairs.getValueAt(i).encodedUrl();
    return text;
}

SString IntHtmView::expandTag(const SString& command, const SString& value, const SString& type,
                              SMapStringToString& params, SString& warnings)
{
    SString replacement = "\r\n";
    if (type == "css")
        replacement += "<style type='text/css'>\r\n";
    else if (type == "js")
        replacement += "<script>\r\n";

    if (command == "loadFromResFile") {
        SString error;
        SString path = resourceFile(value, params);
        SString loaded = path.isEmpty() ? SString() : SFile::readFile(path, &error);
        if (loaded.isEmpty())
            warnings += "Fehler: Datei " + value + " ist leer oder nicht vorhanden.\r\n" + error;
        replacement += loaded;
    } else if (command == "loadFromResIni") {
        replacement += iniBodies(value, params);
    } else if (command == "loadFromResIni_Quoted") {
        replacement += iniBodies(value, params);
        replacement.replace("\\", "\\\\");
        replacement.replace("'", "\\'");
        replacement.replace("\"", "\\\"");
        replacement.replace("\t", "\xC2\xB0");
        replacement.replace("\r", "");
        replacement.replace("\n", "\\n");
        trimControl(replacement);
    } else if (command == "loadFromResIni_Entry") {
        SString rest = value;
        SString file = rest.cutToken(":");
        SString section = params.substitute(rest.cutToken(":"), "%", "%");
        SString key = rest.cutToken(":");
        SFileIni ini;
        SString path = resourceFile(file, params);
        if (!path.isEmpty())
            ini.open(path, 0, 0);
        // the section may come from a parameter: the sentence enters the page escaped
        SString entry = ini.getValue(section, key, SString::escapeHtml("Fehler: Eintrag " + key + " in Sektion " + section +
                                                              " nicht gefunden."));
        replacement += trimControl(entry);
        trimControl(replacement);
    }

    if (type == "css")
        replacement += "\r\n</style>";
    else if (type == "js")
        replacement += "\r\n</script>";
    return replacement;
}

bool IntHtmView::expand(SString& text, SMapStringToString& params, SString& failure, SString& warnings)
{
    SRegExp tags;
    tags.setPattern(tagPattern);
    for (int pass = 0;; ++pass) {
        SStringList found;
        if (tags.findAll(text, found) <= 0)
            break;
        if (pass == maxDepth) {
            failure = "Fehler: Vorlagen zu tief verschachtelt (eine Datei lädt sich selbst?): " + found.getAt(0);
            return false;
        }
        std::set<std::string> done;
        for (int i = 0; i + 5 < found.getCount(); i += 6) {
            const SString& tag = found.getAt(i);
            // one replacement serves every occurrence of the same tag
            if (!done.insert(std::string(tag.getBuffer(), tag.getLength())).second)
                continue;
            SString replacement = expandTag(found.getAt(i + 1), found.getAt(i + 2), found.getAt(i + 4), params, warnings);
            // every occurrence is replaced: a page that would outgrow the limit is refused before it grows
            long long grown = text.getLength() + static_cast<long long>(occurrences(text, tag)) *
                                                     (replacement.getLength() - tag.getLength());
            if (grown > maxSize) {
                failure = "Fehler: Vorlage zu groß (eine Datei lädt sich mehrfach selbst?): " + tag;
                return false;
            }
            text.replace(tag, replacement);
        }
    }
    // Parameters are outside text: they enter the page escaped.
    SMapStringToString escaped;
    for (int i = 0; i < params.getCount(); ++i)
        escaped.setAt(params.getKeyAt(i), SString::escapeHtml(params.getValueAt(i)));
    text = escaped.substitute(text, "%", "%");
    return true;
}

void IntHtmView::loadHtml(const SString& pageText, const SString& params)
{
    SMapStringToString map;
    map.parse(params, ";", "=", 1);
    for (int i = 0; i < map.getCount(); ++i)
        map.getValueAt(i).decodeUrl();
    SString text = pageText;
    SString failure, warnings;
    if (!expand(text, map, failure, warnings)) {
        messageBox(failure, "Info", MB_ICONINFORMATION);
        return;
    }
    if (!warnings.isEmpty())
        messageBox(warnings, "Info", MB_ICONINFORMATION);
    onBeforeShowPage(text);
    replaceLanguageMarkers(text);

    SString base = "about:blank";
    map.lookup("respfad", base);
    int loads = getFinishedLoads();
    showHtml(text, base);
    if (getView() && !waitForLoads(loads + 1, loadTimeoutMs))
        debug.print("IntHtmView::loadHtml(..) die Seite wurde nicht fertig geladen");
    if (!noDump)
        SFile::writeFile(applicationBasic.programDirectory + "/data.htm", text);
    onAfterShowPage();
}

void IntHtmView::replaceLanguageMarkers(SString& text)
{
    static const SString opening = "<\xC2\xB3\xC2\xB3";
    SString result;
    int from = 0;
    for (;;) {
        int start = text.find(opening, from);
        if (start < 0)
            break;
        int end = text.find('>', start);
        if (end < 0)
            break;
        result.append(text.mid(from, start - from));
        SString translated = text.mid(start + 1, end - start - 1).getBuffer();
        result += translated;
        from = end + 1;
    }
    result.append(text.mid(from));
    text = result;
}

SString IntHtmView::getHeadWithoutContextMenu()
{
    return "\t<head>\r\n"
           "\t<script language='javascript'>\r\n"
           "\t///////// Deaktivierung rechte Maustaste //////////////////////\r\n"
           "\tfunction click1(event)\r\n"
           "\t{\r\n"
           "\t\tif (event)\r\n"
           "\t\t{\r\n"
           "\t\t\tif (event.button == 2)\r\n"
           "\t\t\t\treturn false;\r\n"
           "\t\t}\r\n"
           "\t\treturn true;\r\n"
           "\t}\r\n"
           "\tfunction click2() { return false; }\r\n"
           "\tdocument.onmousedown=click1;\r\n"
           "\tdocument.oncontextmenu=click2;\r\n"
           "\t</script>\r\n";
}
