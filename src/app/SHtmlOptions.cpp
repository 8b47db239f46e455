// The settings page's base: link commands, form fields and folder choosers.
#include "app/SHtmlOptions.h"

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "gui/SFolderDialog.h"
#include "html/DomRegistry.h"
#include "html/SHtmlElement.h"
#include "html/SHtmlInputElement.h"
#include "html/SHtmlSelectElement.h"
#include "html/SHtmlWindow2.h"

namespace {

bool isWebLink(const SString& url)
{
    return url.startsWith("http://") || url.startsWith("https://");
}

// The text before the first ":" (all of it without one), lower-cased; the rest stays in text.
SString cutScheme(SString& text)
{
    SString token = text.cutToken(":");
    return token.toLower();
}

}  // namespace

SHtmlOptions::SHtmlOptions()
{
    windowClassName = "SHtmlOptions";
}

int SHtmlOptions::onBeforeNavigate2(const SDispatch&, const SString& url, const SString&, const SVariant&,
                                    const SString&)
{
    SString rest = url;
    if (!isWebLink(url) && cutScheme(rest) != "kiv")
        return 0;
    // A link of the scheme never navigates, whatever its command; web links go to the browser.
    postLink(url);
    return 1;
}

void SHtmlOptions::onPostedLink(const SString& url)
{
    if (isWebLink(url)) {
        SFileSystem::run(url, "", "", SW_SHOWNORMAL);
        return;
    }
    SString rest = url;
    cutScheme(rest);
    SString kind = cutScheme(rest);
    if (kind == "cmd") {
        SString command = rest.cutToken(":");
        if (command == "save") {
            apply();
            closePage();
        } else if (command == "cancel") {
            closePage();
        } else if (command == "search") {
            onSearch(rest);
        } else if (command == "setMcu") {
            sendJS("$('outputFrame').style.display='none';Combos('visible');$('mcu').value=" + DomRegistry::quote(rest));
        } else if (command == "setPort") {
            onSetPort(rest);
        } else {
            debug.print("SHtmlOptions::onBeforeNavigate2(..) unbehandeltes KIV-Kommando: " + url);
        }
    } else if (kind == "error") {
        debug.print("SHtmlOptions::onBeforeNavigate2(..) unbehandelter KIV-Error: " + url);
    }
}

void SHtmlOptions::onDocumentComplete(const SDispatch&, const SString& url)
{
    if (url != "about:blank" && handle)
        PostMessage(handle, loadedMessage, 0, 0);
}

LRESULT SHtmlOptions::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result)
{
    if (window && window == handle && message == loadedMessage) {
        onFillOptionPage();
        return 0;
    }
    return SIEControl::wndProc(window, message, wParam, lParam, handled, result);
}

int SHtmlOptions::onSearch(const SString& what)
{
    static const struct {
        const char* what;
        const char* title;
        const char* field;
    } choosers[] = {
        {"winavr", "Bitte wählen Sie das WinAvr-Installations-Verzeichnis.", "winavrPath"},
        {"atmelasm", "Bitte wählen Sie das Atmel-Assembler-Verzeichnis.", "atmelasmPath"},
        {"bascom", "Bitte wählen Sie das Bascom-Installations-Verzeichnis.", "bascomPath"},
    };
    for (const auto& chooser : choosers) {
        if (what != chooser.what)
            continue;
        SFolderDialog dialog;
        if (dialog.browse(this, chooser.title))
            setValue(chooser.field, dialog.path);
    }
    return 1;
}

// A radio group is walked in the page by one script: walked element by element, each of its
// inputs would cost three calls into the page.
SString SHtmlOptions::evaluate(const SString& code)
{
    SHtmlWindow2 window(getDocument()->getParentWindow());
    SVariant result;
    window.execScript(code, "javascript", result);
    return result.toString();
}

SString SHtmlOptions::getValue(const SString& id)
{
    SHtmlDocument2* document = getDocument();
    SHtmlElement element(document->getElementById(id, 0));
    if (!element.isValid())
        return SString();
    SString tag, value;
    element.get_tagName(tag);
    if (tag.compare("input", 1) == 0) {
        SHtmlInputElement input(element.getInterface());
        SString type;
        input.get_type(type);
        debug.print("SHtmlOptions::getValue(..) " + type + " id=" + id);
        if (type != "radio") {
            input.get_value(value);
            return value;
        }
        return evaluate("(function(name) {"
                        "  var inputs = document.getElementsByTagName('INPUT');"
                        "  for (var i = 0; i < inputs.length; i++)"
                        "    if (inputs[i].checked && inputs[i].name === name) return inputs[i].value;"
                        "  return '';"
                        "})(" + DomRegistry::quote(id) + ")");
    }
    if (tag.compare("select", 1) == 0)
        SHtmlSelectElement(element.getInterface()).get_value(value);
    debug.print("SHtmlOptions::getValue(..) id=" + id + " value=" + value);
    return value;
}

void SHtmlOptions::setValue(const SString& id, const SString& value)
{
    SHtmlDocument2* document = getDocument();
    SHtmlElement element(document->getElementById(id, 0));
    if (!element.isValid())
        return;
    SString tag;
    element.get_tagName(tag);
    if (tag.compare("input", 1) == 0) {
        SHtmlInputElement input(element.getInterface());
        SString type;
        input.get_type(type);
        if (type != "radio") {
            input.put_value(value);
            return;
        }
        evaluate("(function(name, value) {"
                 "  var inputs = document.getElementsByTagName('INPUT');"
                 "  for (var i = 0; i < inputs.length; i++)"
                 "    if (inputs[i].name === name && inputs[i].value === value) { inputs[i].checked = true; break; }"
                 "  return '';"
                 "})(" + DomRegistry::quote(id) + ", " + DomRegistry::quote(value) + ")");
        return;
    }
    // A list takes the value of the option it selects.
    if (tag.compare("select", 1) == 0)
        SHtmlSelectElement(element.getInterface()).put_value(value);
    else
        element.setAttribute("value", SVariant(value), 0);
}
