// The settings page's base: link commands, form fields and folder choosers.
#include "app/SHtmlOptions.h"

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "gui/SFolderDialog.h"
#include "html/DomRegistry.h"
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
        // A link's value comes URL-encoded (the port "/dev/pts/3" as "%2Fdev%2Fpts%2F3"): it is
        // decoded once, here.
        rest.decodeUrl();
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
        } else if (command == "stopSearch") {
            onStopSearch();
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

SString SHtmlOptions::evaluate(const SString& code)
{
    SHtmlWindow2 window(getDocument()->getParentWindow());
    SVariant result;
    window.execScript(code, "javascript", result);
    return result.toString();
}

// Each call into the page waits for the web process: a field is read or written by one script.
SString SHtmlOptions::withFields(const SString& body)
{
    return "(function() {"
           // an input's type, 'select' for a list, '' for any other element
           "  var typeOf = function(element) {"
           "    var tag = element.tagName.toLowerCase();"
           "    return tag === 'input' ? element.type : tag === 'select' ? 'select' : '';"
           "  };"
           "  var radios = function(name) {"
           "    return Array.prototype.filter.call(document.getElementsByTagName('INPUT'),"
           "                                       function(input) { return input.name === name; });"
           "  };"
           "  var get = function(id) {"
           "    var element = document.getElementById(id);"
           "    var type = element ? typeOf(element) : '';"
           "    if (type !== 'radio') return type ? element.value : '';"
           "    var checked = radios(id).filter(function(input) { return input.checked; });"
           "    return checked.length ? checked[0].value : '';"
           "  };"
           "  var set = function(id, value) {"
           "    var element = document.getElementById(id);"
           "    if (!element) return;"
           "    var type = typeOf(element);"
           "    if (type === 'radio') {"
           "      var match = radios(id).filter(function(input) { return input.value === value; });"
           "      if (match.length) match[0].checked = true;"
           "    } else if (type) {"
           "      element.value = value;"
           "    } else {"
           "      element.setAttribute('value', value);"
           "    }"
           "  };" +
           body + "})()";
}

SString SHtmlOptions::getValue(const SString& id)
{
    // The field's kind, a line break and its value; "" without the field.
    SString quoted = DomRegistry::quote(id);
    SString body = "var element = document.getElementById(" + quoted + ");";
    body += "return element ? typeOf(element) + '\\n' + get(" + quoted + ") : '';";
    SString answer = evaluate(withFields(body));
    int lineBreak = answer.find('\n');
    if (lineBreak < 0)
        return SString();
    SString type = answer.left(lineBreak), value = answer.mid(lineBreak + 1);
    if (type == "select" || type.isEmpty())
        debug.print("SHtmlOptions::getValue(..) id=" + id + " value=" + value);
    else
        debug.print("SHtmlOptions::getValue(..) " + type + " id=" + id);
    return value;
}

void SHtmlOptions::setValue(const SString& id, const SString& value)
{
    evaluate(withFields("set(" + DomRegistry::quote(id) + ", " + DomRegistry::quote(value) + ");"));
}
