// Template pages: expansion of tags, placeholders and language markers from a fixture resource
// folder, its limits, and a page shown in a real view.
#include "HtmlViewFixture.h"
// gtest and the fixture before Xlib, whose macros clash with their names
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

#include "gui/SResources.h"
#include "html/SHtmlElement.h"
#include "html/SHtmlWindow2.h"

namespace {

const std::string resourceFolder = std::string(PENDRIX_FIXTURES) + "/res";

// The resources come from the fixture folder, as from the program's resource directories.
void useFixtureResources()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    char folder[] = "/tmp/pendrix-html-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    resourceArchiveMarker[10] = '0';
    globalResources.setProgramDirectory(folder);
    globalResources.init();
    globalResources.addResourcePath(resourceFolder.c_str());
}

std::string expanded(const std::string& page, const char* params, std::string* failure = nullptr,
                     std::string* warnings = nullptr)
{
    SMapStringToString map;
    map.parse(params, ";", "=", 1);
    SString text = page.c_str(), failed, warned;
    bool ok = IntHtmView::expand(text, map, failed, warned);
    if (failure)
        *failure = str(failed);
    if (warnings)
        *warnings = str(warned);
    return ok ? str(text) : "<abgebrochen>";
}

class TemplateExpansionTest : public testing::Test {
protected:
    static void SetUpTestSuite() { useFixtureResources(); }
};

TEST_F(TemplateExpansionTest, PlaceholdersAreFilledFromTheParameters)
{
    struct Case {
        const char* page;
        const char* params;
        const char* expected;
    } cases[] = {
        {"%SPRACHE%-%TITEL%-%OTHER%", "SPRACHE=C;TITEL=x", "C-x-%OTHER%"},
        {"ohne alles", "", "ohne alles"},
        {"<b>%TITEL%</b>", "TITEL=<script>alert('x')</script>&",
         "<b>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;&amp;</b>"},
        {"<a href=\"%ZIEL%\">", "ZIEL=\" onclick=\"x", "<a href=\"&quot; onclick=&quot;x\">"},
        {"%A%%B%", "A=%B%;B=1", "%B%1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expanded(c.page, c.params), c.expected) << c.page;
}

TEST_F(TemplateExpansionTest, TagsLoadFilesAndIniSectionsAndNestedTagsArePassedAgain)
{
    EXPECT_EQ(expanded("<!!kiv_loadFromResIni_Entry=\"texte.ini:Seite:Ueberschrift\">", ""), "Brennen mit Vorlage");
    EXPECT_EQ(expanded("<!!kiv_loadFromResIni_Entry=\"texte.ini:%S%:Fehlt\">", "S=Seite"),
              "Fehler: Eintrag Fehlt in Sektion Seite nicht gefunden.");
    EXPECT_EQ(expanded("<!!kiv_loadFromResIni_Entry=\"texte.ini:%S%:Fehlt\">", "S=<img src=x onerror='alert(1)'>"),
              "Fehler: Eintrag Fehlt in Sektion &lt;img src=x onerror=&#39;alert(1)&#39;&gt; nicht gefunden.");
    EXPECT_EQ(expanded("[<!!kiv_loadFromResIni=\"texte.ini:Liste*\">]", ""),
              "[\r\n<li>erster Eintrag</li>\r\n<li>zweiter Eintrag</li>]");
    std::string all = expanded("<!!kiv_loadFromResIni=\"texte.ini\">", "");
    EXPECT_NE(all.find("nicht gewählt"), std::string::npos) << "no mask takes every section";
    EXPECT_EQ(expanded("<!!kiv_loadFromResIni_Quoted=\"texte.ini:Zitat\">", ""),
              "\\nEr sagte: \\\"it\\'s\\\"\xC2\xB0" "C:\\\\pfad\\nzweite Zeile");
    EXPECT_EQ(expanded("<!!kiv_loadFromResFile=\"style.css\" type=\"css\">", "").substr(0, 27),
              "\r\n<style type='text/css'>\r\n");
    EXPECT_EQ(expanded("a<!!kiv_loadFromResFile=\"teil.htm\">b", ""),
              "a\r\n<p id=\"fuss\">Fußzeile aus der Ini</p>\r\nb");
    EXPECT_EQ(expanded("<!!kiv_unbekannt=\"x\" type=\"js\">|<!!kiv_unbekannt=\"x\" type=\"js\">", ""),
              "\r\n<script>\r\n\r\n</script>|\r\n<script>\r\n\r\n</script>");
}

TEST_F(TemplateExpansionTest, AFileThatIncludesItselfEndsWithAnError)
{
    std::string failure;
    EXPECT_EQ(expanded("<!!kiv_loadFromResFile=\"selbst.htm\">", "", &failure), "<abgebrochen>");
    EXPECT_NE(failure.find("zu tief verschachtelt"), std::string::npos) << failure;
    // twice in itself: the page doubles with every pass and is stopped by its size, long before its depth
    EXPECT_EQ(expanded("<!!kiv_loadFromResFile=\"doppelt.htm\">", "", &failure), "<abgebrochen>");
    EXPECT_NE(failure.find("zu gro\xC3\x9F"), std::string::npos) << failure;
    // with nothing else in it, some 27,000 tags when the bound stops it, each pass searched once
    EXPECT_EQ(expanded("<!!kiv_loadFromResFile=\"zweimal.htm\">", "", &failure), "<abgebrochen>");
    EXPECT_NE(failure.find("zu gro\xC3\x9F"), std::string::npos) << failure;
}

TEST_F(TemplateExpansionTest, NamesFromPlaceholdersNeverLeaveTheResourceFolders)
{
    const char* params[] = {"DATEI=/etc/passwd", "DATEI=../page.htm", "DATEI=res/../../page.htm",
                            "DATEI=" PENDRIX_FIXTURES "/page.htm"};
    for (const char* param : params) {
        std::string warnings;
        std::string page = expanded("<!!kiv_loadFromResFile=\"%DATEI%\">", param, nullptr, &warnings);
        EXPECT_EQ(page, "\r\n") << param;
        EXPECT_NE(warnings.find("ist leer oder nicht vorhanden"), std::string::npos) << param;
        EXPECT_EQ(expanded("<!!kiv_loadFromResIni_Entry=\"%DATEI%:Seite:Fuss\">", param),
                  "Fehler: Eintrag Fuss in Sektion Seite nicht gefunden.")
            << param;
    }
}

TEST_F(TemplateExpansionTest, LanguageMarkersGiveTheirTextAndAnOpenMarkerEndsTheScan)
{
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a<³³k³³Hallo>b", "aHallob"},
        {"<³³k³³Eins>-<³³j³³Zwei>", "Eins-Zwei"},
        {"x<³³k³³offen und <b", "x<³³k³³offen und <b"},
        {"<p>kein Marker</p>", "<p>kein Marker</p>"},
    };
    for (const Case& c : cases) {
        SString text = c.text;
        IntHtmView::replaceLanguageMarkers(text);
        EXPECT_EQ(str(text), c.expected) << c.text;
    }
}

class TemplatePage : public RecordingPage<IntHtmView> {
public:
    void onBeforeShowPage(SString& text) override { text.replace("</body>", "<p id=\"hook\">vorher</p></body>"); }
    void onAfterShowPage() override
    {
        SHtmlElement head(getDocument()->getElementById("head", 0));
        head.get_innerText(headAfterShow);
    }
    SString headAfterShow;
};

class TemplateViewTest : public HtmlViewFixture<TemplatePage> {
protected:
    static void SetUpTestSuite()
    {
        HtmlViewFixture<TemplatePage>::SetUpTestSuite();
        useFixtureResources();
    }
    std::string textOf(const char* id)
    {
        SString text;
        SHtmlElement(byId(id)).get_innerText(text);
        return str(text);
    }
    // The colour the screen shows at a point of the page.
    unsigned long pixelAt(Display* display, int x, int y)
    {
        SPoint at = page.clientToScreen(SPoint(x, y));
        XImage* image = XGetImage(display, DefaultRootWindow(display), at.x, at.y, 1, 1, AllPlanes, ZPixmap);
        unsigned long pixel = image ? XGetPixel(image, 0, 0) & 0xFFFFFF : 0;
        if (image)
            XDestroyImage(image);
        return pixel;
    }
    // Waits until the page shows its background at the bottom right and the logo at its place;
    // with PENDRIX_SCREENSHOT set, writes the page as the screen shows it there, as a PPM file.
    bool shownOnScreen(unsigned long background, unsigned long logo)
    {
        Display* display = XOpenDisplay(nullptr);
        SRect size = page.getClientRect();
        bool shown = waitUntil([&] {
            return pixelAt(display, size.width - 30, size.height - 30) == background && pixelAt(display, 14, 30) == logo;
        });
        const char* path = getenv("PENDRIX_SCREENSHOT");
        if (shown && path) {
            SPoint origin = page.clientToScreen(SPoint(0, 0));
            XImage* image = XGetImage(display, DefaultRootWindow(display), origin.x, origin.y, size.width,
                                      size.height, AllPlanes, ZPixmap);
            FILE* file = fopen(path, "wb");
            fprintf(file, "P6\n%d %d\n255\n", size.width, size.height);
            for (int y = 0; y < size.height; ++y)
                for (int x = 0; x < size.width; ++x) {
                    unsigned long pixel = XGetPixel(image, x, y);
                    unsigned char rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                            static_cast<unsigned char>(pixel >> 8), static_cast<unsigned char>(pixel)};
                    fwrite(rgb, 1, 3, file);
                }
            fclose(file);
            XDestroyImage(image);
        }
        XCloseDisplay(display);
        return shown;
    }
};

TEST_F(TemplateViewTest, APageIsShownWithEverythingExpandedAndItsOwnFolderAsBase)
{
    page.showPage((resourceFolder + "/template.htm").c_str(), "SPRACHE=de;TITEL=Vorlage & Test");
    EXPECT_TRUE(boxes.empty()) << boxes[0];
    EXPECT_EQ(str(page.headAfterShow), "Brennen mit Vorlage") << "the page is there when the hook runs";
    ASSERT_EQ(page.completes.size(), 1u);
    EXPECT_EQ(page.completes[0], "file://" + resourceFolder + "/");
    EXPECT_EQ(textOf("param"), "de-Vorlage & Test-%OTHER%");
    EXPECT_EQ(textOf("lang"), "Willkommen in der Vorlage");
    EXPECT_EQ(textOf("list"), "erster Eintrag\nzweiter Eintrag\n");
    EXPECT_EQ(textOf("fuss"), "Fußzeile aus der Ini");
    EXPECT_EQ(textOf("hook"), "vorher");
    SVariant title;
    SHtmlElement(byId("head")).getAttribute("title", 0, title);
    EXPECT_EQ(str(title.toString()), "\nEr sagte: \"it's\"\xC2\xB0" "C:\\pfad\nzweite Zeile");
    SString loaded;
    SHtmlWindow2 window(page.getDocument()->getParentWindow());
    SVariant result;
    window.execScript("document.getElementById('logo').naturalWidth", "javascript", result);
    EXPECT_EQ(str(result.toString()), "48") << "the image beside the page came through %respfad%";
    window.execScript("getComputedStyle(document.body).backgroundColor", "javascript", result);
    EXPECT_EQ(str(result.toString()), "rgb(238, 238, 255)") << "the style sheet tag was expanded";
    EXPECT_TRUE(shownOnScreen(0xEEEEFF, 0xCC3300)) << "the page is drawn in the control, with its image";
}

TEST_F(TemplateViewTest, MissingPagesAndSelfIncludingPagesShowAMessageAndNothingElse)
{
    page.showPage((resourceFolder + "/fehlt.htm").c_str(), "");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Die Datei " + resourceFolder + "/fehlt.htm existiert nicht.");
    page.showPage((resourceFolder + "/selbst.htm").c_str(), "");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].find("zu tief verschachtelt"), std::string::npos);
    EXPECT_TRUE(page.completes.empty());
}

}  // namespace
