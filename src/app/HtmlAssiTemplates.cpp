// The assistant's template section: the index of every template file and its filter.
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_UTIL/STime.h"
#include "app/HtmlAssi.h"
#include "gui/SApplicationBasic.h"
#include "gui/SResources.h"
#include "html/DomRegistry.h"

namespace {

constexpr int templateFields = 9;

// The nine fields of an index line; missing fields are empty.
void splitFields(const SString& line, SStringList& fields)
{
    fields.split(line, "|");
    while (fields.getCount() < templateFields)
        fields.add("");
}

SString encodedHtml(const SString& text)
{
    SString encoded = text;
    encoded.encodeHtml();
    return encoded;
}

bool isFolder(const SString& path)
{
    SFileFind find;
    return !path.isEmpty() && find.findFirst(path) && find.isDirectory();
}

// Adds the names after the first "=" of a list line, each once.
void addNames(const SString& line, SStringList& names)
{
    int equals = line.find('=');
    names.addTokens(equals < 0 ? SString() : line.mid(equals + 1), ",", 1);
}

// The filter's links that call the page's function with one name each.
SString filterLinks(SStringList& names, const char* function)
{
    SString links;
    for (int i = 0; i < names.getCount(); ++i) {
        const SString& name = names[i];
        SString call = SString("javascript:") + function + "(" + DomRegistry::quote(name) + ");";
        links += "<a href='" + encodedHtml(call) + "' title='" + encodedHtml("Zeigt die Vorlagen für " + name) +
                 "'>" + encodedHtml(name) + "</a><br>\r\n";
    }
    return links;
}

}  // namespace

SStringList HtmlAssi::templateFolders()
{
    SStringList folders;
    const SString& program = applicationBasic.programDirectory;
    folders.add(program);
    for (const char* below : {"/templates", "/KIV-Resourcen"})
        if (isFolder(program + below))
            folders.add(program + below);
    if (isFolder(globalResources.tempDirectory))
        folders.add(globalResources.tempDirectory);
    return folders;
}

void HtmlAssi::readTemplateIndex()
{
    if (indexRead)
        return;
    indexRead = 1;
    templateIndex.removeAll();
    processors.removeAll();
    languages.removeAll();
    SStringList folders = templateFolders();
    for (int f = 0; f < folders.getCount(); ++f) {
        SFileFind find;
        for (int found = find.findFirst(folders[f] + "/*.tml"); found; found = find.findNext()) {
            if (find.isDirectory() || find.isDots())
                continue;
            SString path = find.getPath();
            SFileIni ini;
            if (!ini.open(path, 0, 1))
                continue;
            SString body = ini.getSection("index");
            body.replace("\r", "");
            body.replace("TEMPLATEFILENAME", path);
            SStringList lines;
            lines.split(body, "\n");
            // Comment and empty lines are no entries.
            for (int i = lines.getCount() - 1; i >= 0; --i)
                if (lines[i].isEmpty() || lines[i].startsWith(";"))
                    lines.removeAt(i);
            // The processor and language lines come first; a file without both names no templates.
            if (lines.getCount() < 2)
                continue;
            addNames(lines[0], processors);
            addNames(lines[1], languages);
            for (int i = 2; i < lines.getCount(); ++i)
                templateIndex.add(lines[i], 1);
        }
    }
    templateIndex.sort(1);
}

void HtmlAssi::initTemplates()
{
    unsigned start = STime::getMilliseconds();
    debug.print("HtmlAssi::initTemplates(..) -- start");
    readTemplateIndex();
    applicationBasic.openUserConfigFile();
    SString processor = applicationBasic.userConfig.getValue("assiState", "processor", "ATmega8");
    SString language = applicationBasic.userConfig.getValue("assiState", "language", "Assembler");

    groupTexts.removeAll();
    SStringList fields;
    SString group, links;
    for (int i = 0; i < templateIndex.getCount(); ++i) {
        splitFields(templateIndex[i], fields);
        if (i > 0 && fields[0] != group) {
            groupTexts.setAt(group, links);
            links = "";
        }
        group = fields[0];
        SString link = fields[8] + "*" + fields[3];
        link.encodeUrl();
        bool visible = (SString(",") + fields[5] + ",").find("," + processor + ",") >= 0 &&
                       (SString(",") + fields[4] + ",").find("," + language + ",") >= 0;
        links += "<a name='vl' type='" + encodedHtml(fields[5] + "," + fields[4]) + "' href='kivloadtemplate:" + link +
                 "' title='" + encodedHtml(fields[2]) + "' style='display:" + (visible ? "inline" : "none") + "'>" +
                 encodedHtml(fields[1]) + "<br></a>\r\n";
    }
    if (templateIndex.getCount() > 0)
        groupTexts.setAt(group, links);

    SString content = entryFilterTemplate;
    content.replace("%processor%", encodedHtml(processor));
    content.replace("%language%", encodedHtml(language));
    content.replace("%procContent%", filterLinks(processors, "changeProc"));
    content.replace("%langContent%", filterLinks(languages, "changeLang"));
    for (int i = 0; i < groupTexts.getCount(); ++i) {
        const SString& name = groupTexts.getKeyAt(i);
        SString id = "Templates_" + name;
        SString pageId = id;
        pageId.encodeUrl();
        content += renderEntry(pageId, encodedHtml(name), groupTexts.getValueAt(i), treeState.get(id)) + "\r\n";
    }
    putSection("tabTemplates", renderEntry("Templates", "Vorlagen", content, treeState.get("Templates")));
    focusEditor();

    debug.print("HtmlAssi::initTemplates(..) -- stop");
    debug.printf("Zeit für Erstellung des Assistenten-Quelltextes %d ms", int(STime::getMilliseconds() - start));
    debug.printf("Anzahl der Einträge in tempList: %d ", templateIndex.getCount());
}

int HtmlAssi::getTemplatesForLanguage(SStringList& out, const SString& language)
{
    readTemplateIndex();
    SString mapped = language == "assembler" ? "Assembler" : "C";
    debug.print("lang=" + language + " langReal=" + mapped);
    int appended = 0;
    SStringList fields;
    for (int i = 0; i < templateIndex.getCount(); ++i) {
        fields.split(templateIndex[i], "|");
        if (fields.getCount() < 8 || fields[4] != mapped || fields[7] != "1")
            continue;
        out.add(templateIndex[i]);
        appended = 1;
    }
    return appended;
}
