// Scripts run in a page of the program.
#include "PageScript.h"

#include "html/SHtmlWindow2.h"
#include "html/SIEControl.h"

namespace pagescript {

std::string quote(const std::string& text)
{
    std::string literal = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            literal += '\\';
        literal += c;
    }
    return literal + "\"";
}

std::string run(SIEControl& page, const std::string& code)
{
    SHtmlWindow2 window(page.getDocument()->getParentWindow());
    SVariant result;
    window.execScript(code.c_str(), "javascript", result);
    SString text = result.toString();
    return std::string(text.getBuffer(), static_cast<size_t>(text.getLength()));
}

SPoint centreOf(SIEControl& page, const std::string& selector)
{
    std::string box = run(page, "(e => e ? (r => Math.round(r.left + r.width / 2) + ',' + "
                                "Math.round(r.top + r.height / 2))(e.getClientRects()[0]) : '')"
                                "(document.querySelector(" + quote(selector) + "))");
    size_t comma = box.find(',');
    if (comma == std::string::npos)
        return SPoint(-1, -1);
    return page.clientToScreen(SPoint(std::stoi(box.substr(0, comma)), std::stoi(box.substr(comma + 1))));
}

}  // namespace pagescript
