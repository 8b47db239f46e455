// The DOM wrappers against a real page: every member the program uses, read and written
// synchronously, empty and stale wrappers, and texts that must reach the page unchanged.
#include "HtmlViewFixture.h"

#include <set>

#include "KIV_SYSTEM/SDebug.h"
#include "html/SHtmlElement.h"
#include "html/SHtmlElementCollection.h"
#include "html/SHtmlEventObj.h"
#include "html/SHtmlInputElement.h"
#include "html/SHtmlOptionElement.h"
#include "html/SHtmlSelectElement.h"
#include "html/SHtmlStyle.h"
#include "html/SHtmlWindow2.h"

namespace {

using DomWrapperTest = HtmlViewFixture<RecordingPage<SIEControl>>;

SString script(SIEControl& page, const char* code)
{
    SHtmlWindow2 window(page.getDocument()->getParentWindow());
    SVariant result;
    EXPECT_TRUE(window.execScript(code, "javascript", result)) << code;
    return result.toString();
}

TEST_F(DomWrapperTest, ElementMembersReadAndWriteThePage)
{
    ASSERT_TRUE(load("page.htm"));
    SHtmlElement out(byId("out"));
    ASSERT_TRUE(out.isValid());
    SString text;
    EXPECT_TRUE(out.get_tagName(text));
    EXPECT_EQ(str(text), "DIV");
    EXPECT_TRUE(out.get_innerText(text));
    EXPECT_EQ(str(text), "Ausgabe fett");
    EXPECT_TRUE(out.get_innerHTML(text));
    EXPECT_EQ(str(text), "Ausgabe <b>fett</b>");

    EXPECT_TRUE(out.put_innerHTML("<i id=\"neu\">neu</i>"));
    EXPECT_TRUE(out.insertAdjacentHTML("beforeEnd", "<span id=\"end\">Ende</span>"));
    EXPECT_EQ(str(script(page, "document.getElementById('out').innerHTML")),
              "<i id=\"neu\">neu</i><span id=\"end\">Ende</span>");
    SHtmlElement end(byId("end"));
    EXPECT_TRUE(end.scrollIntoView(SVariant(1)));
    EXPECT_TRUE(end.setAttribute("title", SVariant("Hinweis"), 0));
    EXPECT_EQ(str(script(page, "document.getElementById('end').getAttribute('title')")), "Hinweis");

    SHtmlElement link(byId("private"));
    page.navigations.clear();
    EXPECT_TRUE(link.click());
    EXPECT_TRUE(waitUntil([&] { return !page.navigations.empty(); }));
    EXPECT_EQ(page.navigations, std::vector<std::string>{"kiv:cmd:setPort:ttyUSB0"});

    SHtmlStyle style;
    EXPECT_TRUE(SHtmlElement(byId("box")).get_style(style.getAddress()));
    ASSERT_TRUE(style.isValid());
    EXPECT_TRUE(style.get_display(text));
    EXPECT_EQ(str(text), "block");
    EXPECT_TRUE(style.put_display("none"));
    EXPECT_EQ(str(script(page, "getComputedStyle(document.getElementById('box')).display")), "none");
    EXPECT_TRUE(style.put_display(""));
    EXPECT_TRUE(style.get_display(text));
    EXPECT_EQ(str(text), "");
}

TEST_F(DomWrapperTest, FormElementsAreReachedThroughTheKindTheyAre)
{
    ASSERT_TRUE(load("page.htm"));
    SHtmlElement name(byId("name"));
    SHtmlInputElement input(name.getInterface());
    ASSERT_TRUE(input.isValid());
    EXPECT_FALSE(SHtmlSelectElement(name.getInterface()).isValid());
    SString text;
    EXPECT_TRUE(input.get_type(text));
    EXPECT_EQ(str(text), "text");
    EXPECT_TRUE(input.get_value(text));
    EXPECT_EQ(str(text), "Anfang");
    EXPECT_TRUE(input.put_value("Grüße \"zitiert\""));
    EXPECT_EQ(str(page.getValue("name")), "Grüße \"zitiert\"");

    SHtmlInputElement tick(byId("tick"));
    int checked = 5;
    EXPECT_TRUE(tick.get_checked(&checked));
    EXPECT_EQ(checked, -1);
    EXPECT_TRUE(tick.put_checked(0));
    EXPECT_TRUE(tick.get_checked(&checked));
    EXPECT_EQ(checked, 0);

    // option buttons of one group by name and index
    SHtmlInputElement second(byId("mode", 1));
    ASSERT_TRUE(second.isValid());
    EXPECT_TRUE(second.get_name(text));
    EXPECT_EQ(str(text), "mode");
    EXPECT_TRUE(second.get_value(text));
    EXPECT_EQ(str(text), "b");
    EXPECT_TRUE(second.put_checked(1));
    EXPECT_EQ(str(script(page, "document.querySelector('input[name=mode]:checked').value")), "b");
    EXPECT_TRUE(byId("mode", 2).isNull());
    // by id or by name, in the order of the page
    EXPECT_TRUE(SHtmlElement(byId("dup", 0)).get_innerText(text));
    EXPECT_EQ(str(text), "erst");
    EXPECT_TRUE(SHtmlElement(byId("dup", 1)).get_innerText(text));
    EXPECT_EQ(str(text), "dann");

    SHtmlSelectElement port(byId("port"));
    ASSERT_TRUE(port.isValid());
    EXPECT_FALSE(SHtmlInputElement(port.getInterface()).isValid());
    EXPECT_TRUE(port.put_value("ttyUSB0"));
    EXPECT_TRUE(port.get_value(text));
    EXPECT_EQ(str(text), "ttyUSB0");
    EXPECT_EQ(page.setValue("port", "ttyS0"), 0);
    EXPECT_EQ(str(page.getValue("port")), "ttyS0");
    EXPECT_TRUE(port.put_disabled(1));
    int disabled = 0;
    EXPECT_TRUE(port.get_disabled(&disabled));
    EXPECT_EQ(disabled, -1);

    // filling the list as the settings page does
    SHtmlElement added = port.addOption("COM-Brücke", "ttyACM0", 1, 1, 1);
    EXPECT_TRUE(added.isValid());
    port.addOption("Letzter", "ttyS9", 3, 0, 0);
    EXPECT_TRUE(port.put_selectedIndex(1));
    EXPECT_EQ(str(script(page, "Array.from(document.getElementById('port').options).map(o => o.value + '=' + o.text + "
                               "(o.selected ? '*' : '')).join(',')")),
              "ttyS0=ttyS0,ttyACM0=COM-Brücke*,ttyUSB0=ttyUSB0,ttyS9=Letzter");
    SDispatch options;
    EXPECT_TRUE(port.get_options(&options));
    SHtmlElementCollection list(options);
    int length = 0;
    EXPECT_TRUE(list.get_length(&length));
    EXPECT_EQ(length, 4);
    SHtmlOptionElement option(list.getAt(1));
    EXPECT_TRUE(option.get_text(text));
    EXPECT_EQ(str(text), "COM-Brücke");
}

TEST_F(DomWrapperTest, CollectionsByTagClampTheirIndex)
{
    ASSERT_TRUE(load("page.htm"));
    SHtmlElementCollection inputs = page.getDocument()->getElementsByTagName("INPUT");
    ASSERT_TRUE(inputs.isValid());
    int length = 0;
    EXPECT_TRUE(inputs.get_length(&length));
    EXPECT_EQ(length, 5);
    EXPECT_FALSE(inputs.put_length(2)) << "the page's lists keep their length";
    EXPECT_EQ(inputs.getLastResult(), E_NOTIMPL);
    struct Case {
        int index;
        const char* type;
    } cases[] = {{0, "text"}, {2, "checkbox"}, {4, "radio"}, {5, "radio"}, {99, "radio"}, {-3, "text"}};
    for (const Case& c : cases) {
        SHtmlInputElement input(inputs.getAt(c.index));
        SString type;
        EXPECT_TRUE(input.get_type(type)) << c.index;
        EXPECT_EQ(str(type), c.type) << c.index;
    }
    SHtmlElementCollection none = page.getDocument()->getElementsByTagName("TABLE");
    EXPECT_TRUE(none.isValid());
    EXPECT_TRUE(none.getAt(0).isNull());
    SHtmlElementCollection all;
    EXPECT_TRUE(page.getDocument()->get_all(all.getAddress()));
    SDispatch found;
    EXPECT_TRUE(all.item(SVariant("port"), SVariant(0), &found));
    EXPECT_TRUE(SHtmlSelectElement(found).isValid());
    SDispatch subset;
    EXPECT_TRUE(all.tags(SVariant("textarea"), &subset));
    SHtmlElementCollection areas(subset);
    EXPECT_TRUE(areas.get_length(&length));
    EXPECT_EQ(length, 1);
}

TEST_F(DomWrapperTest, EmptyAndStaleWrappersCallNothingAndAnswerFalse)
{
    SHtmlElement empty;
    SString text = "vorher";
    EXPECT_FALSE(empty.isValid());
    EXPECT_FALSE(empty.get_innerText(text));
    EXPECT_EQ(str(text), "vorher");
    SHtmlElementCollection noList;
    EXPECT_TRUE(noList.getAt(3).isNull());
    SHtmlDocument2 noDocument;
    EXPECT_TRUE(noDocument.getElementById("out", 0).isNull());
    EXPECT_EQ(noDocument.write("x"), 0);
    EXPECT_FALSE(noDocument.getElementsByTagName("INPUT").isValid());

    ASSERT_TRUE(load("page.htm"));
    SHtmlElement out(byId("out"));
    ASSERT_TRUE(out.isValid());
    EXPECT_TRUE(byId("nirgends").isNull());
    ASSERT_TRUE(load("page.htm"));
    // the same page again: the old handle names nothing of the new document
    EXPECT_FALSE(out.isValid());
    EXPECT_FALSE(out.put_innerHTML("alt"));
    SHtmlElement fresh(byId("out"));
    EXPECT_TRUE(fresh.get_innerText(text));
    EXPECT_EQ(str(text), "Ausgabe fett");
}

TEST_F(DomWrapperTest, TextsReachThePageUnchangedWhateverTheyHold)
{
    ASSERT_TRUE(load("page.htm"));
    SHtmlElement para(byId("para"));
    const char* texts[] = {"\"]); window.x = 1; (\"", "back\\slash \\\" ' `${window.x = 2}`",
                           "</script><script>window.x = 3</script>", "Zeile 1\r\nZeile 2\tTab\x01",
                           "Trenner \xE2\x80\xA8 und \xE2\x80\xA9", "Umlaute äöüß €", ""};
    for (const char* text : texts) {
        EXPECT_TRUE(para.setAttribute("title", SVariant(text), 0)) << text;
        SVariant back;
        EXPECT_TRUE(para.getAttribute("title", 0, back)) << text;
        EXPECT_EQ(str(back.toString()), text);
        EXPECT_TRUE(para.put_innerText(text)) << text;
        SString shown;
        EXPECT_TRUE(para.get_innerText(shown));
        if (!std::string(text).empty() && std::string(text).find('\n') == std::string::npos) {
            EXPECT_EQ(str(shown), text);
        }
    }
    EXPECT_EQ(str(script(page, "String(window.x)")), "undefined");
    // bytes that are no UTF-8 arrive as Windows-1252, the sequences around them unchanged
    EXPECT_TRUE(para.put_innerText("Gr\xF6\xDF" "e \x80 \xE2\x82\xAC"));
    SString shown;
    EXPECT_TRUE(para.get_innerText(shown));
    EXPECT_EQ(str(shown), "Größe € €");
    int loads = page.getFinishedLoads();
    page.showHtml("<p id=\"w\">W\xE4rme</p>", fixtureUrl("").c_str());
    ASSERT_TRUE(page.waitForLoads(loads + 1, loadTimeoutMs));
    EXPECT_TRUE(SHtmlElement(byId("w")).get_innerText(shown));
    EXPECT_EQ(str(shown), "Wärme");
    // ids with quotes find nothing and break nothing
    EXPECT_TRUE(byId("x') || true || ('").isNull());
    EXPECT_TRUE(byId("\"]").isNull());
}

TEST_F(DomWrapperTest, DocumentIsWrittenAfterTheBlankPageAndWindowRunsScripts)
{
    SHtmlDocument2* document = page.getDocument();
    ASSERT_TRUE(document->isValid());
    EXPECT_EQ(document->write("<p id=\"w\">geschrieben</p>"), 1);
    EXPECT_EQ(document->writeln("<p id=\"z\">Zeile</p>"), 1);
    EXPECT_EQ(document->write(""), 1);
    EXPECT_TRUE(document->close());
    SString text;
    EXPECT_TRUE(SHtmlElement(byId("w")).get_innerText(text));
    EXPECT_EQ(str(text), "geschrieben");

    SHtmlWindow2 window(document->getParentWindow());
    ASSERT_TRUE(window.isValid());
    SVariant result;
    EXPECT_TRUE(window.execScript("6 * 7", "javascript", result));
    EXPECT_EQ(str(result.toString()), "42");
    EXPECT_FALSE(window.execScript("throw new Error('x')", "javascript", result));
    EXPECT_FALSE(window.execScript("1", "vbscript", result));
    EXPECT_TRUE(window.focus());
    page.sendJS("window.gesendet = 'ja'");
    EXPECT_EQ(str(script(page, "window.gesendet")), "ja");
}

TEST_F(DomWrapperTest, ElementHelpersOfTheControlReportMissingElements)
{
    ASSERT_TRUE(load("page.htm"));
    EXPECT_EQ(page.updateElement("out", "<em>neu</em>"), 1);
    EXPECT_EQ(page.updateElement("fehlt", "x"), 0);
    EXPECT_EQ(page.insertHtmlById("out", "<b>+</b>", "beforeEnd"), 1);
    EXPECT_EQ(page.insertHtmlById("fehlt", "x", "beforeEnd"), 0);
    EXPECT_EQ(str(script(page, "document.getElementById('out').innerHTML")), "<em>neu</em><b>+</b>");
    EXPECT_EQ(str(page.getValue("fehlt")), "");
    EXPECT_EQ(str(page.getValue("para")), "");  // not a form field
}

// Each interface's table lists its members in their published order, and each one the table
// forwards names a member that real objects of that kind in the page have (a writable one for a
// put_ member); each one it leaves out is one they do not have.
TEST_F(DomWrapperTest, EveryMemberOfTheTablesIsThePagesOwnOrOneThePageLacks)
{
    ASSERT_TRUE(load("page.htm"));
    struct Case {
        DomMembers members;
        size_t size;
        const char *first, *last;
        const char* objects;
    } cases[] = {
        {SHtmlElement().members(), 87, "setAttribute", "get_all", "[document.getElementById('out')]"},
        {SHtmlInputElement().members(), 65, "put_type", "get_start", "[document.getElementById('name')]"},
        {SHtmlSelectElement().members(), 24, "put_size", "tags", "[document.getElementById('port')]"},
        {SHtmlOptionElement().members(), 11, "put_selected", "get_form", "[document.querySelector('option')]"},
        {SHTMLStyleImpl().members(), 87, "put_fontFamily", "put_borderColor", "[document.body.style]"},
        {SHtmlStyle().members(), 179, "put_fontFamily", "toString", "[document.body.style]"},
        {SHtmlElementCollection().members(), 6, "toString", "tags", "[document.getElementsByTagName('*')]"},
        {SHtmlEventObj().members(), 25, "get_srcElement", "get_srcFilter", "[new MouseEvent('click'), new KeyboardEvent('keydown')]"},
        {SHTMLDocument2Impl().members(), 87, "get_all", "get_onmouseover", "[document]"},
        {SHtmlDocument2().members(), 108, "get_all", "createStyleSheet", "[document]"},
        {SHtmlWindow2().members(), 68, "get_frames", "get_external", "[window]"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.members.size(), c.size) << c.objects;
        EXPECT_STREQ(c.members.front().name, c.first);
        EXPECT_STREQ(c.members.back().name, c.last);
        std::set<std::string> names;
        std::string list;
        for (const DomMember& member : c.members) {
            EXPECT_TRUE(names.insert(member.name).second) << member.name << " twice";
            if (member.page && member.page[0] == '@')
                continue;  // the registry's own operation
            const char* page = member.page ? member.page : member.name + (DomMember::isProperty(member.name) ? 4 : 0);
            char sort = !DomMember::isProperty(member.name) ? 'm' : member.name[0] == 'g' ? 'g' : 'p';
            list += std::string("['") + member.name + "','" + sort + "','" + page + "'," +
                    (member.page ? "true" : "false") + "],";
        }
        std::string check =
            "(os => { const bad = [];"
            " const find = (x, k) => { for (let p = x; p; p = Object.getPrototypeOf(p)) {"
            "   const d = Object.getOwnPropertyDescriptor(p, k); if (d) return d; } return null; };"
            " for (const [member, sort, page, forwarded] of [" + list + "]) {"
            "   const found = os.some(o => {"
            "     const keys = page.split('.'), k = keys.pop(), t = keys.reduce((x, n) => x[n], o), d = find(t, k);"
            "     return sort === 'm' ? typeof t[k] === 'function' : sort === 'g' ? d !== null"
            "                                                         : d !== null && (!!d.set || !!d.writable); });"
            "   if (found !== forwarded) bad.push(member); }"
            " return bad.join(' '); })(" + c.objects + ")";
        EXPECT_EQ(str(script(page, check.c_str())), "") << c.objects;
    }
}

// Members called by their names reach the page: values, objects, paths, the registry's own
// operations and the split of the style's members over its two classes.
TEST_F(DomWrapperTest, MembersCalledByNameReachThePage)
{
    ASSERT_TRUE(load("page.htm"));
    SHtmlElement out(byId("out")), para(byId("para"));
    SVariant value;
    SDispatch object;
    EXPECT_TRUE(out.putMember("put_lang", "de"));
    EXPECT_TRUE(out.getMember("get_lang", value));
    EXPECT_EQ(str(value.toString()), "de");
    EXPECT_EQ(str(script(page, "document.getElementById('out').getAttribute('lang')")), "de");
    EXPECT_TRUE(out.getMember("get_offsetParent", value, &object));
    SString tag;
    EXPECT_TRUE(SHtmlElement(object).get_tagName(tag));
    EXPECT_EQ(str(tag), "BODY");
    EXPECT_TRUE(out.callMember("contains", {out.getInterface()}, &value));
    EXPECT_TRUE(value.toBool());
    EXPECT_TRUE(para.callMember("contains", {out.getInterface()}, &value));
    EXPECT_FALSE(value.toBool());
    EXPECT_TRUE(out.callMember("insertAdjacentHTML", {"beforeEnd", "<i>+</i>"}));
    EXPECT_TRUE(out.getMember("get_all", value, &object));
    int length = 0;
    EXPECT_TRUE(SHtmlElementCollection(object).get_length(&length));
    EXPECT_EQ(length, 2) << "the b and the i inside";

    SHtmlStyle style;
    ASSERT_TRUE(out.get_style(style.getAddress()));
    EXPECT_TRUE(style.putMember("put_borderTopColor", "red"));
    EXPECT_TRUE(style.callMember("getAttribute", {"borderTopColor", 0}, &value));
    EXPECT_EQ(str(value.toString()), "red");
    EXPECT_TRUE(style.callMember("removeAttribute", {"borderTopColor", 0}, &value));
    EXPECT_TRUE(value.toBool());
    EXPECT_TRUE(style.getMember("get_borderTopColor", value));
    EXPECT_EQ(str(value.toString()), "");
    EXPECT_TRUE(style.putMember("put_styleFloat", "left"));
    EXPECT_EQ(str(script(page, "document.getElementById('out').style.cssFloat")), "left");
    SHTMLStyleImpl firstHalf;
    firstHalf.attach(style.getInterface());
    EXPECT_TRUE(firstHalf.getMember("get_fontFamily", value));
    EXPECT_FALSE(firstHalf.getMember("get_display", value)) << "a member of the second class";
    EXPECT_EQ(firstHalf.getLastResult(), DISP_E_UNKNOWNNAME);

    SHtmlDocument2* document = page.getDocument();
    EXPECT_TRUE(document->getMember("get_frames", value, &object));
    EXPECT_TRUE(SHtmlWindow2(object).isValid());
    SHtmlWindow2 window(document->getParentWindow());
    EXPECT_TRUE(window.callMember("execScript", {"6 * 7", "javascript"}, &value));
    EXPECT_EQ(value.toInt(), 42);
    SHtmlElementCollection inputs = document->getElementsByTagName("INPUT");
    EXPECT_TRUE(inputs.callMember("item", {1, 0}, nullptr, &object));
    SString type;
    EXPECT_TRUE(SHtmlInputElement(object).get_type(type));
    EXPECT_EQ(str(type), "password");

    // the named members and the ones by name give the page's own answer
    struct Text {
        SDomWrapper& wrapper;
        std::function<bool(SString&)> named;
        const char* page;
    } texts[] = {
        {style, [&](SString& text) { return style.toString(text); }, "String(document.getElementById('out').style)"},
        {*document, [&](SString& text) { return document->toString(text); }, "String(document)"},
        {inputs, [&](SString& text) { return inputs.toString(text); }, "String(document.getElementsByTagName('INPUT'))"},
    };
    for (const Text& t : texts) {
        SString text, own = script(page, t.page);
        EXPECT_TRUE(t.named(text));
        EXPECT_EQ(str(text), str(own));
        EXPECT_TRUE(t.wrapper.callMember("toString", {}, &value));
        EXPECT_EQ(str(value.toString()), str(own));
    }
}

// Members the page lacks, names of no member, members of the wrong sort, a page that throws and
// an empty wrapper: false, each with its last result, and the out-values as they were.
TEST_F(DomWrapperTest, MembersThatCannotBeCalledAnswerFalseAndWriteNothing)
{
    ASSERT_TRUE(load("page.htm"));
    SHtmlElement out(byId("out"));
    SHtmlInputElement input(byId("name"));
    SHtmlDocument2& document = *page.getDocument();
    struct Case {
        SDomWrapper& wrapper;
        char sort;
        const char* member;
        HRESULT result;
    } cases[] = {
        {out, 'g', "get_recordNumber", E_NOTIMPL},      {out, 'p', "put_onfilterchange", E_NOTIMPL},
        {input, 'm', "createTextRange", E_NOTIMPL},     {document, 'p', "put_URL", E_NOTIMPL},
        {out, 'g', "get_nichts", DISP_E_UNKNOWNNAME},   {out, 'g', "put_lang", DISP_E_UNKNOWNNAME},
        {out, 'm', "get_lang", DISP_E_UNKNOWNNAME},     {out, 'p', "get_lang", DISP_E_UNKNOWNNAME},
        {out, 'm', "insertAdjacentHTML", E_FAIL},
    };
    for (const Case& c : cases) {
        SVariant value("unverändert");
        SDispatch object = out.getInterface();
        bool ok = c.sort == 'g'   ? c.wrapper.getMember(c.member, value, &object)
                  : c.sort == 'p' ? c.wrapper.putMember(c.member, "x")
                                  : c.wrapper.callMember(c.member, {"nirgends", "<b>x</b>"}, &value, &object);
        EXPECT_FALSE(ok) << c.member;
        EXPECT_EQ(c.wrapper.getLastResult(), c.result) << c.member;
        if (c.result != E_FAIL) {
            EXPECT_EQ(str(value.toString()), "unverändert") << c.member;
            EXPECT_FALSE(object.isNull()) << c.member;
        }
    }
    EXPECT_EQ(str(script(page, "document.getElementById('out').innerHTML")), "Ausgabe <b>fett</b>");

    SHtmlElement empty;
    SVariant value("unverändert");
    EXPECT_FALSE(empty.getMember("get_lang", value));
    EXPECT_FALSE(empty.callMember("click"));
    EXPECT_EQ(empty.getLastResult(), S_OK);
    EXPECT_EQ(str(value.toString()), "unverändert");
}

}  // namespace
