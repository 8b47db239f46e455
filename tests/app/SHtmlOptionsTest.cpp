// The settings page base's form fields in a real page: each kind of field read and written by its
// rule, and ids the page does not have.
#include "app/SHtmlOptions.h"
#include "IdeTest.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "support/PageScript.h"

namespace {

constexpr int loadTimeoutMs = 30000;

const char fields[] =
    "<input type='text' id='text' value='a'>"
    "<input type='radio' id='group' name='group' value='x'><input type='radio' name='group' value='y'>"
    "<select id='list'><option value='p'>P</option><option value='q\nr'>Q</option></select>"
    "<div id='block'></div>";

std::string str(const SString& text)
{
    return std::string(text.getBuffer(), static_cast<size_t>(text.getLength()));
}

class SHtmlOptionsTest : public IdeTest {
protected:
    void SetUp() override
    {
        IdeTest::SetUp();
        top.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        top.designedRect.set(0, 0, 600, 400, 0);
        top.create(nullptr);
        page.designedRect.set(0, 0, 580, 380, 0);
        page.createWindow(&top);
        page.show(SW_SHOW);
        ASSERT_TRUE(page.waitForLoads(1, loadTimeoutMs));
        page.showHtml(fields, SFileSystem::getFileUrl(appFixture("").c_str()));
        ASSERT_TRUE(page.waitForLoads(2, loadTimeoutMs));
    }

    SWindow top;
    SHtmlOptions page;
};

TEST_F(SHtmlOptionsTest, EachKindOfFieldIsReadAndWrittenByItsRule)
{
    struct Case {
        const char* id;
        const char* before;  // read before the write
        const char* written;
        const char* after;  // read after it
    };
    for (Case c : {
             Case{"text", "a", "b\"<'\\", "b\"<'\\"},
             // a group with nothing checked reads empty; a value none of its buttons has checks none
             Case{"group", "", "z", ""},
             Case{"group", "", "y", "y"},
             Case{"list", "p", "q\nr", "q\nr"},
             // any other element takes the value as its attribute and reads empty
             Case{"block", "", "v", ""},
             Case{"fehlt", "", "v", ""},
         }) {
        EXPECT_EQ(str(page.getValue(c.id)), c.before) << c.id;
        page.setValue(c.id, c.written);
        EXPECT_EQ(str(page.getValue(c.id)), c.after) << c.id << " <- " << c.written;
    }
    EXPECT_EQ(pagescript::run(page, "document.getElementById('block').getAttribute('value')"), "v");
    EXPECT_EQ(pagescript::run(page, "document.querySelectorAll('input:checked').length"), "1");
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
