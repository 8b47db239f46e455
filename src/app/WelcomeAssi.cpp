// The welcome page: filling its pages and acting on their links.
#include "app/WelcomeAssi.h"

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_SYSTEM/SHistoryEntry.h"
#include "KIV_UTIL/SLanguage.h"
#include "KIV_UTIL/SRegExp.h"
#include "app/HtmlAssi.h"
#include "app/MainWnd.h"
#include "gui/SApplicationBasic.h"
#include "gui/SResources.h"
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

SString withoutAll(const SString& text, const char* word)
{
    SString result = text;
    result.replace(word, "");
    return result;
}

}  // namespace

WelcomeAssi::WelcomeAssi()
{
    windowClassName = "WelcomeAssi";
    designedRect = SRect(0, 0, 210, 400, 0);
}

int WelcomeAssi::onBeforeNavigate2(const SDispatch&, const SString& url, const SString&, const SVariant&,
                                   const SString&)
{
    if (!url.startsWith("kivopenfile:") && !url.startsWith("kivcancel:") && !url.startsWith("kivloadtemplate:"))
        return 0;
    postLink(url);
    return 1;
}

void WelcomeAssi::onPostedLink(const SString& url)
{
    if (url.startsWith("kivopenfile:")) {
        SString text = url.mid(12);
        text.decodeUrl();
        onOpenFile(text);
    } else if (url.startsWith("kivcancel:")) {
        shown = 0;
        if (owner)
            owner->layoutPanes();
    } else if (url.startsWith("kivloadtemplate:")) {
        SString link = url.mid(16), file, name;
        link.decodeUrl();
        HtmlAssi::splitTemplateLink(link, file, name);
        if (owner)
            owner->insertTemplate(file, name);
        shown = 0;
        if (owner)
            owner->layoutPanes();
    }
}

void WelcomeAssi::onDocumentComplete(const SDispatch&, const SString& url)
{
    if (url == "about:blank" || !handle)
        return;
    loadedUrl = url;
    PostMessage(handle, KIVM_PAGE_LOADED, 0, 0);
}

LRESULT WelcomeAssi::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result)
{
    if (window && window == handle && message == KIVM_PAGE_LOADED) {
        reloadContent(loadedUrl);
        SApplicationBasic::pumpMessages(200, nullptr);
        if (owner) {
            owner->showAssistant();
            owner->postLoader.load();
        }
        return 0;
    }
    return SIEControl::wndProc(window, message, wParam, lParam, handled, result);
}

void WelcomeAssi::reloadContent(const SString& url)
{
    debug.print("WelcomeAssi::reloadContent(..) " + url);
    // The archive keeps names in lower case, a folder of resources as they were written.
    if (url.find("datei_neu.htm", 0, 1) >= 0)
        return;
    if (url.find("templatelist.htm", 0, 1) >= 0) {
        showTemplateList();
        return;
    }
    SHtmlDocument2* document = getDocument();
    SHtmlElement history(document->getElementById("history", 0));
    if (history.isValid())
        history.put_innerHTML(historyTable());
    SHtmlElement build(document->getElementById("build", 0));
    if (build.isValid())
        build.put_innerHTML(
            "V 1.6 (Build " + encodedHtml(globalResources.resourceIni.getValue("Build", "Count", "")) + ")");
    if (owner)
        owner->focusEditor();
}

SString WelcomeAssi::historyTable()
{
    applicationBasic.openUserConfigFile();
    SFileIni& config = applicationBasic.userConfig;
    SStringList entries;
    config.readList("openHistory", entries);
    SString rows;
    int made = 0, removed = 0;
    for (int i = 0; i < entries.getCount(); ++i) {
        SString path, state;
        SHistoryEntry::split(entries[i], path, state);
        SFileFind find;
        if (!find.findFirst(path)) {
            config.removeFromList("openHistory", entries[i]);
            removed = 1;
            continue;
        }
        SString line = SString::fromInt(made % 2);
        STime time = find.getTime();
        rows += "<tr><td class='histline" + line + "'><a href='kivopenfile:" + encodedUrl(entries[i]) + "' title='" +
                encodedHtml(path) + "'>" + encodedHtml(SFileSystem::getFileName(path)) + "</a></td><td class='histline" +
                line + "'>" + time.getDateString() + "&nbsp;&nbsp;" + time.getTimeString() + "</td></tr>\r\n";
        ++made;
    }
    if (removed)
        config.save();
    if (!made)
        return SString();
    return "<table class='history'><tr class='historyhead'><td>zuletzt geöffnete Dateien</td><td>geändert</td></tr>\r\n" +
           rows + "</table>\r\n";
}

void WelcomeAssi::onOpenFile(const SString& text)
{
    if (text.startsWith("<new>"))
        openNewFile(text.mid(5));
    else if (text.startsWith("<codewizard_"))
        startCodeWizard(text);
    else if (text.startsWith("<vorlagen_"))
        listTemplates(text);
    else if (owner)
        owner->openFileByPath(text);
    if (owner)
        owner->focusEditor();
}

void WelcomeAssi::openNewFile(const SString& kind)
{
    debug.printf("WelcomeAssi::onOpenFile(..) typ = %s", kind.getBuffer());
    SString newFile, skeleton;
    if (kind.find("assembler") >= 0) {
        newFile = "<new>";
        skeleton = "Grundgerüst_m8";
    } else if (kind.find("bas") >= 0) {
        newFile = "<new>bas";
        skeleton = "Grundgerüst_Basm8";
    } else if (kind.find("c") >= 0) {
        // "cpp" and "c" alike
        newFile = "<new>c";
        skeleton = "Grundgerüst_Cm8";
    }
    // The skeleton goes only into the new file: not when nothing was opened, nor into the file
    // still open after the save question was cancelled.
    if (newFile.isEmpty() || !owner || !owner->openFileByPath(newFile))
        return;
    if (kind.startsWith("gg_"))
        owner->editor.insertTemplate(globalResources.getFile("templates-pnx.tml"), skeleton);
}

void WelcomeAssi::startCodeWizard(const SString& text)
{
    debug.print("codewizard");
    applicationBasic.openUserConfigFile();
    SMapStringToString parameters;
    SString newFile;
    if (text.find("assembler") >= 0) {
        debug.print("assembler");
        newFile = "<new>";
        parameters.setAt("SPRACHE", "asm");
        parameters.setAt("TITEL", "für Assembler");
    } else if (text.find("bas") >= 0) {
        newFile = "<new>bas";
        parameters.setAt("SPRACHE", "bas");
        parameters.setAt("TITEL", "für BASCOM");
    } else {
        newFile = "<new>c";
        parameters.setAt("SPRACHE", "C");
        parameters.setAt("TITEL", "für C");
    }
    parameters.setAt("AUTOR", applicationBasic.userConfig.getValue("CodeWizard", "autor", ""));
    if (!newFile.endsWith("bas"))
        parameters.setAt("LANG", SLanguage::global().getLanguageCode());
    // The wizard's code replaces the editor's text: it starts only on the new file, never on
    // the file still open after the save question was cancelled.
    if (!owner || !owner->openFileByPath(newFile))
        return;
    shown = 0;
    owner->codeWizard.start(newFile, IntHtmView::parameterText(parameters));
}

void WelcomeAssi::listTemplates(const SString& text)
{
    SStringList match;
    SRegExp expression;
    templateKind = expression.findAll(text, "/<vorlagen_(.*)>/", match) > 0 && match.getCount() > 1 ? match[1]
                                                                                                    : SString();
    // The list belongs to the new file: a cancelled save question leaves the open file alone.
    if (!owner || !owner->openFileByPath(templateKind == "assembler" ? "<new>" : "<new>c"))
        return;
    shown = 1;
    owner->layoutPanes();
    navigate(SFileSystem::getFileUrl(globalResources.getFile("templateList.htm")));
}

void WelcomeAssi::showTemplateList()
{
    if (templateKind.isEmpty()) {
        navigate(SFileSystem::getFileUrl(globalResources.getFile("datei_neu.htm")));
        return;
    }
    SHtmlElement table(getDocument()->getElementById("tmplTab", 0));
    if (!table.isValid()) {
        debug.print("getElementById(\"tmplTab\") fehlgeschlagen.");
        return;
    }
    table.put_innerHTML(templateTable(owner ? owner->settingsPage.getSetting("mcu") : SString()));
    SHtmlElement filter(getDocument()->getElementById("btnFilter", 0));
    if (filter.isValid())
        filter.click();
}

SString WelcomeAssi::templateTable(const SString& mcu)
{
    SStringList lines, fields, mcus;
    if (owner)
        owner->assistant.getTemplatesForLanguage(lines, templateKind);
    SString rows = "<table class='history' style='margin-top:5px;'>\r\n", previousGroup;
    bool white = true;
    for (int i = 0; i < lines.getCount(); ++i) {
        fields.split(lines[i], "|");
        while (fields.getCount() < 9)
            fields.add("");
        int dot = fields[0].find('.');
        SString group = dot < 0 ? SString() : fields[0].mid(dot + 1);
        group.trim();
        if (group != previousGroup) {
            previousGroup = group;
            white = true;
            rows += "<tr class='historyhead' style='display:inline;'><td colspan='2'>" + encodedHtml(group) +
                    "</td></tr>\r\n";
        }
        rows += "<tr mcu='," + encodedHtml(fields[5]) + ",' style='background-color:" +
                (white ? "#FFFFFF" : "#E0E0E0") + ";'><td><a  href='kivloadtemplate:" +
                encodedUrl(fields[8] + "*" + fields[3]) + "'>" + encodedHtml(withoutAll(fields[1], "Bsp.")) +
                "</a></td><td>" + encodedHtml(withoutAll(fields[2], "Beispiel")) + "</td></tr>\r\n";
        mcus.addTokens(fields[5], ",", 1);
        white = !white;
    }
    rows += "</table>";
    SString chooser = "<div style='text-align:left;margin-top:5px;'>\r\n"
                      "Wälen&nbsp;Sie&nbsp;die&nbsp;MCU&nbsp;&nbsp;&nbsp;<select onChange='filterTemplates();'>\r\n";
    for (int i = 0; i < mcus.getCount(); ++i)
        chooser += "<option value='" + encodedHtml(mcus[i]) + "'" + (mcus[i] == mcu ? " selected='selected'" : "") +
                   ">" + encodedHtml(mcus[i]) + "</option>\r\n";
    chooser += "</select></div>\r\n";
    return chooser + "<br>\r\n" + rows;
}
