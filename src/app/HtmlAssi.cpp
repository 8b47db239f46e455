// The assistant pane: its sections, its links and its stored state.
#include "app/HtmlAssi.h"

#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_SYSTEM/SHistoryEntry.h"
#include "app/MainWnd.h"
#include "gui/SApplicationBasic.h"
#include "gui/SResources.h"
#include "html/DomRegistry.h"
#include "html/SHtmlElement.h"

namespace {

SString encodedHtml(const SString& text)
{
    SString encoded = text;
    encoded.encodeHtml();
    return encoded;
}

SString encodedUrl(const SString& text)
{
    SString encoded = text;
    encoded.encodeUrl();
    return encoded;
}

SString decodedUrl(const SString& text)
{
    SString decoded = text;
    decoded.decodeUrl();
    return decoded;
}

SFileIni& userConfig()
{
    applicationBasic.openUserConfigFile();
    return applicationBasic.userConfig;
}

}  // namespace

HtmlAssi::HtmlAssi()
{
    windowClassName = "HtmlAssi";
    designedRect = SRect(0, 0, 210, 400, 0);
}

void HtmlAssi::splitTemplateLink(const SString& link, SString& file, SString& name)
{
    SString rest = link;
    file = rest.cutToken("*");
    int dash = rest.find(" - ");
    name = dash < 0 ? SString() : rest.mid(dash + 3);
}

void HtmlAssi::onDocumentComplete(const SDispatch&, const SString& url)
{
    if (url != "about:blank")
        refresh("");
}

int HtmlAssi::onBeforeNavigate2(const SDispatch&, const SString& url, const SString&, const SVariant&, const SString&)
{
    int taken = url.startsWith("kivopenfile:") || url.startsWith("kivloadtemplate:") || url.startsWith("switchvisibility:");
    if (taken)
        postLink(url);
    else
        focusEditor();
    return taken;
}

void HtmlAssi::onPostedLink(const SString& url)
{
    if (url.startsWith("kivopenfile:")) {
        if (mainWnd)
            mainWnd->openFileByPath(decodedUrl(url.mid(12)));
    } else if (url.startsWith("kivloadtemplate:")) {
        SString file, name;
        splitTemplateLink(decodedUrl(url.mid(16)), file, name);
        if (mainWnd)
            mainWnd->insertTemplate(file, name);
    } else if (url.startsWith("switchvisibility:")) {
        SString id = decodedUrl(url.mid(17));
        treeState.setAt(id, treeState.get(id) == 0 ? 1 : 0);
        refresh(id);
    }
    focusEditor();
}

void HtmlAssi::refresh(const SString& section)
{
    if (firstRefresh) {
        loadTemplates();
        initTreeState();
        initTemplates();
        firstRefresh = 0;
    }
    if (section.isEmpty() || section.startsWith("History"))
        initHistory();
    if (section.isEmpty() || section.startsWith("AktDirectory"))
        initCurrentDirectory();
    if (section.isEmpty() || section.startsWith("Vorlagen"))
        focusEditor();
    if (section.isEmpty() || section.startsWith("Help"))
        initHelp();
}

void HtmlAssi::putSection(const char* element, const SString& html)
{
    // Nothing here waits for the page: later scripts run after this one.
    postJS("(function(target, html) { if (target) target.innerHTML = html; })(document.getElementById(" +
           DomRegistry::quote(element) + "), " + DomRegistry::quote(html) + ")");
    focusEditor();
}

void HtmlAssi::initTreeState()
{
    treeState.removeAll();
    treeState.setAt("History", 1);
    treeState.setAt("AktDirectory", 0);
    treeState.setAt("Templates", 1);
    userConfig().readSection("assiTreeState", treeState, 0);
}

void HtmlAssi::initHistory()
{
    SStringList entries;
    userConfig().readList("openHistory", entries);
    SString links;
    if (treeState.get("History") == 1) {
        for (int i = 0; i < entries.getCount(); ++i) {
            SString path, state;
            SHistoryEntry::split(entries[i], path, state);
            if (!SFileFind::exists(path))
                continue;
            links += "<a href='kivopenfile:" + encodedUrl(entries[i]) + "' title='" + encodedHtml(path) + "'>" +
                     encodedHtml(SFileSystem::getFileName(path)) + "</a><br>\r\n";
        }
    }
    putSection("tabHistory", renderEntry("History", "Zuletzt geöffnete Dateien", links, treeState.get("History")));
}

void HtmlAssi::initCurrentDirectory()
{
    int expanded = treeState.get("AktDirectory");
    SString links;
    if (expanded == 1) {
        // An untitled document has no folder: nothing is listed, least of all the root.
        SString folder = mainWnd ? SFileSystem::getDirectory(mainWnd->editor.getFilePath()) : SString();
        SStringList names;
        names.ignoreCase = 1;
        if (!folder.isEmpty()) {
            static const char* const patterns[] = {"*.s", "*.asm", "*.c", "*.cc", "*.cpp"};
            for (const char* pattern : patterns) {
                SFileFind find;
                for (int found = find.findFirst(folder + "/" + pattern); found; found = find.findNext())
                    if (!find.isDirectory())
                        names.add(find.getName());
            }
        }
        names.sort(1);
        for (int i = 0; i < names.getCount(); ++i)
            links += "<a href='kivopenfile:" + encodedUrl(folder + "/" + names[i]) + "'>" + encodedHtml(names[i]) +
                     "</a><br>";
        if (names.getCount() == 0)
            links = "(keine Dateien)";
    }
    putSection("tabAktDirectory", renderEntry("AktDirectory", "Dateien in diesem Verzeichnis", links, expanded));
}

void HtmlAssi::initHelp()
{
    SFileIni ini;
    ini.open(globalResources.getFile("assi_tml.htm"), 0, 0);
    putSection("tabHelp", renderEntry("Help", "Hinweise", ini.getSection("entryHelp"), treeState.get("Help")));
}

void HtmlAssi::saveState()
{
    // A pane that never showed its page has no choice to store: the stored one stays.
    if (!isCreated() || getFinishedLoads() == 0)
        return;
    SString processor, language;
    SHtmlElement proc(getDocument()->getElementById("proc", 0));
    if (proc.isValid())
        proc.get_innerText(processor);
    SHtmlElement lang(getDocument()->getElementById("lang", 0));
    if (lang.isValid())
        lang.get_innerText(language);
    userConfig().setValue("assiState", "processor", processor);
    userConfig().setValue("assiState", "language", language);
}

void HtmlAssi::focusEditor()
{
    // A hidden editor is no place for keys: the page shown keeps them.
    if (mainWnd && mainWnd->editor.isCreated() && IsWindowVisible(mainWnd->editor.handle))
        mainWnd->editor.setFocus();
}
