// The code wizard page: its form fields rewritten, its links, showing it again and taking its source over.
#include "app/PendrixCodeWizard.h"

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_UTIL/SLanguage.h"
#include "KIV_UTIL/SRegExp.h"
#include "KIV_UTIL/SStringList.h"
#include "app/MainWnd.h"
#include "gui/SApplicationBasic.h"
#include "gui/SResources.h"
#include "html/SHtmlElement.h"
#include "html/SHtmlInputElement.h"

namespace {

const char clickHook[] = "useOther_onClickOfBase(this);";

// One tag of the page: the state attributes it lacks and the click hook, each right after the tag name.
SString rewriteTag(const SString& tag, const SString& opening)
{
    SString text = tag;
    for (const char* attribute : {"otherUsing", "oldUserState", "aktUserState"})
        if (text.find(attribute, 0, 1) < 0)
            text.replace(opening, opening + attribute + "=\"\" ");
    text.replace("onclick=\"", SString("onclick=\"") + clickHook);
    text.replace("onClick=\"", SString("onclick=\"") + clickHook);
    if (text.find("onclick", 0, 1) < 0)
        text.replace(opening, opening + "onclick=\"" + clickHook + "\" ");
    return text;
}

void rewriteTags(SString& page, const char* pattern, const SString& opening)
{
    SStringList found;
    SRegExp expression;
    expression.findAll(page, pattern, found);
    SString output, rest = page;
    for (int i = 0; i < found.getCount(); ++i) {
        const SString& tag = found.getAt(i);
        int at = rest.find(tag);
        if (at < 0)
            continue;
        output.append(rest.left(at));
        output.append(rewriteTag(tag, opening));
        rest = rest.mid(at + tag.getLength());
    }
    output.append(rest);
    page = output;
}

}  // namespace

PendrixCodeWizard::PendrixCodeWizard()
{
    windowClassName = "PendrixCodeWizard";
}

void PendrixCodeWizard::rewriteFormFields(SString& page)
{
    rewriteTags(page, "/<input .*?>/ism", "<input ");
    rewriteTags(page, "/<select .*?>/is", "<select ");
}

void PendrixCodeWizard::onBeforeShowPage(SString& page)
{
    rewriteFormFields(page);
}

int PendrixCodeWizard::onBeforeNavigate2(const SDispatch&, const SString& url, const SString&, const SVariant&,
                                         const SString&)
{
    if (!url.startsWith("kiv:"))
        return 0;
    // A link's action loads this view again: it runs after the engine's navigation callback.
    postLink(url);
    return 1;
}

void PendrixCodeWizard::onPostedLink(const SString& url)
{
    if (url == "kiv:exit") {
        shown = 0;
        if (owner)
            owner->onButtonNew();
    } else if (url.startsWith("kiv:senden")) {
        transferCode();
    } else if (url.startsWith("kiv:reload:")) {
        reloadPage(url.mid(11));
    } else {
        messageBox(url, "URL", MB_ICONINFORMATION);
    }
}

void PendrixCodeWizard::start(const SString& newFile, const SString& parameters)
{
    newFileKind = newFile;
    documentPath = owner->editor.getFilePath();
    shown = 1;
    owner->layoutPanes();
    showPage(globalResources.getFile("CodeWizard.htm"), parameters);
}

void PendrixCodeWizard::reloadPage(const SString& pairs)
{
    const SString& language = owner ? owner->editor.getLanguage() : SString();
    SString sprache = language == "c" ? "c" : language == "bas" ? "bas" : "asm";
    SMapStringToString map;
    map.setAt("SPRACHE", sprache);
    map.setAt("TITEL", sprache == "c" ? "für C" : sprache == "bas" ? "für BASCOM" : "für Assembler");
    // The author the take-over stores, as on the first showing.
    applicationBasic.openUserConfigFile();
    map.setAt("AUTOR", applicationBasic.userConfig.getValue("CodeWizard", "autor", ""));
    map.setAt("LANG", SLanguage::global().getLanguageCode());
    // The page encodes each value, so that one holding ";" or "=" stays whole.
    SString rest = pairs;
    while (!rest.isEmpty()) {
        SString piece = rest.cutToken(";");
        SString key = piece.cutToken("=");
        piece.decodeUrl();
        map.setAt(key, piece);
    }
    debug.print("Ersetzungen: " + map.toString("=", ";"));
    showPage(globalResources.getFile("CodeWizard.htm"), IntHtmView::parameterText(map));
}

void PendrixCodeWizard::transferCode()
{
    if (!owner)
        return;
    // The source belongs to the new file the wizard was started on. When another file is open
    // now, a new one takes the source; a cancelled save question leaves the open file alone.
    if (owner->editor.getFilePath() != documentPath || owner->editor.modified) {
        if (!owner->openFileByPath(newFileKind))
            return;
        documentPath = owner->editor.getFilePath();
    }
    SHtmlDocument2* document = getDocument();
    SHtmlElement author(document->getElementById("pautor", 0));
    SString tag, value;
    if (author.isValid() && author.get_tagName(tag) && tag == "INPUT") {
        SHtmlInputElement input(author.getInterface());
        if (input.get_value(value) && !value.isEmpty()) {
            applicationBasic.openUserConfigFile();
            applicationBasic.userConfig.setValue("CodeWizard", "autor", value);
            applicationBasic.userConfig.save();
        }
    }
    SHtmlElement code(document->getElementById("toricode", 0));
    SString text;
    if (code.isValid() && code.get_innerText(text)) {
        if (!text.endsWith("\r\n"))
            text += "\r\n";
        owner->editor.setWindowText(text);
        owner->editor.setModified(1);
    }
    shown = 0;
    owner->layoutPanes();
    navigate("about:blank");
}
