// The HTML view control on a real web view under Xvfb: loads and their events, private links.
#include "HtmlViewFixture.h"

#include "html/SHtmlElement.h"

namespace {

using BrowserHostTest = HtmlViewFixture<RecordingPage<SIEControl>>;

TEST_F(BrowserHostTest, DocumentCompleteComesOncePerLoadOfThePageAndOncePerFrame)
{
    ASSERT_TRUE(load("page.htm"));
    EXPECT_EQ(page.completes, std::vector<std::string>{fixtureUrl("page.htm")});
    ASSERT_TRUE(load("frames.htm"));
    EXPECT_EQ(page.completes.size(), 2u);
    EXPECT_EQ(page.completes.back(), fixtureUrl("frames.htm"));
    EXPECT_TRUE(waitUntil([&] { return page.frameCompletes.size() >= 2; }));
    EXPECT_EQ(page.frameCompletes, std::vector<std::string>(2, fixtureUrl("frame.htm")));
}
}  // namespace
