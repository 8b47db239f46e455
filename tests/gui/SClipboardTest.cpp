// The clipboard through the real X clipboard under Xvfb, with xclip as the other program.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gui/SClipboard.h"
#include "platform/ChildProcess.h"
#include "platform/Clipboard.h"
#include "platform/MainContext.h"
#include "platform/UiThread.h"

namespace {

// Runs xclip on the clipboard and returns what it printed; our main context runs meanwhile so
// that this program can answer xclip's requests.
std::string xclip(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), {"xclip", "-selection", "clipboard"});
    platform::ChildProcess child;
    EXPECT_EQ(child.openPipe(platform::ChildStream::Output), 0);
    EXPECT_EQ(child.spawn(arguments, "", nullptr), 0);
    child.collectOutput();
    for (int i = 0; i < 500 && !child.poll(); ++i)
        platform::waitForEvents(20);
    EXPECT_TRUE(child.hasEnded()) << "xclip did not finish";
    std::string output;
    char buffer[4096];
    for (int n; (n = child.read(platform::ChildStream::Output, buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<size_t>(n));
    return output;
}

class SClipboardTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)"; }
    // Nothing a test offered is still held when the process ends.
    void TearDown() override { SClipboard::empty(); }
};

TEST_F(SClipboardTest, PlainTextTravelsBothWays)
{
    ASSERT_TRUE(SClipboard::empty());
    ASSERT_TRUE(SClipboard::setText("Grüße, {@é^} 100%"));
    EXPECT_EQ(xclip({"-o", "-t", "UTF8_STRING"}), "Grüße, {@é^} 100%");
    EXPECT_STREQ(SClipboard::getText(), "Grüße, {@é^} 100%");

    std::string file = testing::TempDir() + "clipboard-in.txt";
    std::ofstream(file) << "von außen ³³kein Schlüssel³³";
    xclip({"-i", file});
    // Reading it back lets our main context hear that the clipboard has a new owner.
    ASSERT_EQ(xclip({"-o"}), "von außen ³³kein Schlüssel³³");
    EXPECT_STREQ(SClipboard::getText(), "von außen ³³kein Schlüssel³³") << "read as data, not localised";
    std::remove(file.c_str());

    EXPECT_EQ(SClipboard::setText(""), 0);
    EXPECT_STREQ(SClipboard::getText(), "von außen ³³kein Schlüssel³³") << "an empty text changes nothing";
}

TEST_F(SClipboardTest, HtmlOffsetsCountTheBytesOfTheDocument)
{
    struct Case {
        const char* head;
        const char* fragment;
        const char* tail;
    };
    const Case cases[] = {
        {"", "12345", ""},
        {"<HTML><HEAD><TITLE></TITLE></HEAD><BODY>\r\n", "12345", "</BODY></HTML>"},
        {"<p>", "printf(\"%d ü\");", "</p>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        ASSERT_TRUE(SClipboard::empty());
        ASSERT_TRUE(SClipboard::setText(c.fragment));
        ASSERT_TRUE(SClipboard::setHtml(c.fragment, c.head, c.tail));
        std::string document = xclip({"-o", "-t", "HTML Format"});
        ASSERT_GE(document.size(), 145u);
        auto offset = [&](const char* key) {
            size_t at = document.find(key);
            return at == std::string::npos ? -1 : std::stoi(document.substr(at + std::string(key).size(), 8));
        };
        EXPECT_EQ(document.substr(0, 33), "Version:1.0\r\nStartHTML:00000145\r\n");
        int startFragment = offset("StartFragment:"), endFragment = offset("EndFragment:");
        EXPECT_EQ(document.substr(size_t(startFragment), size_t(endFragment - startFragment)), c.fragment);
        EXPECT_EQ(document.substr(size_t(startFragment) - 21, 21), "<!--StartFragment -->");
        EXPECT_EQ(document.substr(size_t(endFragment), 19), "<!--EndFragment -->");
        EXPECT_EQ(offset("StartSelection:"), startFragment);
        EXPECT_EQ(offset("EndSelection:"), endFragment);
        size_t end = document.find('\0');
        EXPECT_EQ(offset("EndHTML:"), int(end == std::string::npos ? document.size() : end)) << "up to the NUL";
        EXPECT_EQ(xclip({"-o", "-t", "UTF8_STRING"}), c.fragment) << "text and HTML stand side by side";
    }
    // The editor's head and tail, with their known offsets.
    SClipboard::setHtml("12345", "<HTML><HEAD><TITLE></TITLE></HEAD><BODY>\r\n", "</BODY></HTML>");
    std::string document = xclip({"-o", "-t", "HTML Format"});
    EXPECT_NE(document.find("StartFragment:00000208"), std::string::npos);
    EXPECT_NE(document.find("EndFragment:00000213"), std::string::npos);
    EXPECT_NE(document.find("EndHTML:00000246"), std::string::npos);
    EXPECT_TRUE(SClipboard::isFormatAvailable(SClipboard::getHtmlFormat()));
    EXPECT_EQ(SClipboard::setHtml("", "a", "b"), 0);
}

TEST_F(SClipboardTest, NoTextGivesEmpty)
{
    SClipboard::empty();
    EXPECT_STREQ(SClipboard::getText(), "");
}

TEST_F(SClipboardTest, AFormatTheClipboardDoesNotKnowIsNotPlaced)
{
    ASSERT_TRUE(SClipboard::empty());
    ASSERT_TRUE(SClipboard::setText("bleibt"));
    for (int format : {0, 0xBEEF}) {
        EXPECT_EQ(SClipboard::setData(format, "neu", 3), 0) << format;
        EXPECT_FALSE(SClipboard::isFormatAvailable(format)) << format;
    }
    EXPECT_STREQ(SClipboard::getText(), "bleibt");
    SClipboard::empty();
}

}  // namespace
