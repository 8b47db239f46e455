// The clipboard under Xvfb: round trips through the X clipboard, with xclip as the other program.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "platform/Clipboard.h"
#include "platform/MainContext.h"
#include "platform/UiThread.h"

namespace {

using platformtest::eventually;

// Runs xclip with the arguments and returns what it printed; our main context keeps running
// meanwhile, so that this program can answer xclip's requests.
std::string xclip(std::vector<const char*> arguments)
{
    // Placed in front of the caller's arguments, because argv[0] must be the program and xclip
    // would otherwise use the primary selection. xclip({"-o"}) thus runs "xclip -selection
    // clipboard -o".
    arguments.insert(arguments.begin(), {"xclip", "-selection", "clipboard"});
    arguments.push_back(nullptr);
    GError* error = nullptr;
    GSubprocess* child = g_subprocess_newv(arguments.data(), G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error);
    EXPECT_TRUE(child) << (error ? error->message : "");
    if (!child)
        return "";
    struct Result {
        bool done = false;
        GBytes* output = nullptr;
    } result;
    // Asynchronous because xclip may have to ask this very process for the clipboard's data. A
    // blocking wait would stop our main context from answering, and both sides would wait for each
    // other.
    g_subprocess_communicate_async(
        child, nullptr, nullptr,
        [](GObject* source, GAsyncResult* async, gpointer data) {
            auto* r = static_cast<Result*>(data);
            g_subprocess_communicate_finish(G_SUBPROCESS(source), async, &r->output, nullptr, nullptr);
            r->done = true;
        },
        &result);
    // Bounds the wait, so that a child that never ends makes the test fail instead of hang.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!result.done && std::chrono::steady_clock::now() < deadline)
        platform::waitForEvents(100);
    EXPECT_TRUE(result.done) << "xclip did not finish";
    std::string output;
    if (result.output) {
        gsize size = 0;
        auto* data = static_cast<const char*>(g_bytes_get_data(result.output, &size));
        // Copied by length, since a GBytes has no terminating NUL, and before the unref below
        // gives the data up.
        output.assign(data, size);
        g_bytes_unref(result.output);
    }
    if (!result.done)
        g_subprocess_force_exit(child);
    g_object_unref(child);
    return output;
}

HGLOBAL blockWith(const std::string& bytes)
{
    // One byte more than the text for its NUL, which read() relies on to find the end.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes.size() + 1);
    std::memcpy(GlobalLock(block), bytes.c_str(), bytes.size() + 1);
    GlobalUnlock(block);
    // The block belongs to the caller until SetClipboardData accepts it. After a refusal it is
    // still the caller's to free, as the last test does with its two blocks.
    return block;
}

bool put(UINT format, const std::string& bytes, bool empty)
{
    if (!OpenClipboard(nullptr))
        return false;
    // Without this step the new format joins those already on offer, which is how the second test
    // places text and HTML together.
    if (empty)
        EmptyClipboard();
    bool placed = SetClipboardData(format, blockWith(bytes)) != nullptr;
    CloseClipboard();
    return placed;
}

// The clipboard's content in the format up to its NUL; "<none>" when it is not there.
std::string read(UINT format)
{
    if (!OpenClipboard(nullptr))
        return "<not opened>";
    std::string text = "<none>";
    if (HGLOBAL block = GetClipboardData(format)) {
        // The text is copied into the string while the block is locked and the clipboard open,
        // because the block stays the clipboard's property and must not be freed here.
        text = static_cast<const char*>(GlobalLock(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

class ClipboardTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(platform::initUiThread()) << "needs a display (run under xvfb-run)"; }
    // Nothing stays on offer for the tests after it.
    void TearDown() override
    {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    // Registered anew for each test's fixture object. The same name gives the same number, so all
    // the tests agree on it.
    UINT html = RegisterClipboardFormat("HTML Format");
};

TEST_F(ClipboardTest, TextGoesToOtherProgramsAndComesBackAsUtf8)
{
    // Holds characters of two bytes (ü, ß) and of three (–, €) in UTF-8, so a conversion to a
    // single-byte character set on the way would show.
    const std::string text = "Grüße, 100 % – €";
    ASSERT_TRUE(put(CF_TEXT, text, true));
    EXPECT_EQ(xclip({"-o"}), text) << "another X client pastes the UTF-8 text";
    EXPECT_EQ(read(CF_TEXT), text);
    EXPECT_EQ(read(CF_UNICODETEXT), text) << "both text formats are UTF-8";
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_FALSE(IsClipboardFormatAvailable(html));
    EXPECT_EQ(read(html), "<none>");
}

TEST_F(ClipboardTest, FormatsPutOneAfterAnotherAreOfferedTogether)
{
    // As an editor copies: empty, then the text, then the same as HTML, each with its own open and close.
    std::string document = "Version:1.0\r\nStartHTML:00000050\r\nEndHTML:00000075\r\n";
    // Fixes the header at 50 bytes, so the markup begins where StartHTML points. Its 25 bytes then
    // end at 75, EndHTML's value, which the assertion below confirms.
    document.resize(50, ' ');
    document += "<b>int</b> x = 100%;<br/>";
    ASSERT_EQ(document.size(), 75u);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_TRUE(CloseClipboard());
    ASSERT_TRUE(put(CF_TEXT, "int x = 100%;", false));
    ASSERT_TRUE(put(html, document, false));

    std::string targets = xclip({"-t", "TARGETS", "-o"});
    EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
    EXPECT_NE(targets.find("text/html"), std::string::npos) << targets;
    EXPECT_NE(targets.find("HTML Format"), std::string::npos) << targets;
    EXPECT_EQ(xclip({"-o"}), "int x = 100%;");
    EXPECT_EQ(xclip({"-t", "text/html", "-o"}), "<b>int</b> x = 100%;<br/>") << "the document between the offsets";
    // Under its own name the format keeps the header with the offsets, while the text/html target
    // above leaves it out.
    EXPECT_EQ(xclip({"-t", "HTML Format", "-o"}), document);
    EXPECT_EQ(read(html), document);
    EXPECT_EQ(read(CF_TEXT), "int x = 100%;");

    // Emptying takes everything away, also from other programs.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(xclip({"-t", "TARGETS", "-o"}).find("UTF8_STRING"), std::string::npos);
}

TEST_F(ClipboardTest, OtherProgramsTextAndHtmlAreRead)
{
    // Our own text is on offer first, so the reads below must notice that another program has
    // taken the clipboard over.
    ASSERT_TRUE(put(CF_TEXT, "vorher", true));
    for (const char* target : {"UTF8_STRING", "text/html"}) {
        SCOPED_TRACE(target);
        // With -quiet xclip stays in the foreground. Otherwise it would fork, and ending the child
        // we started would leave its copy holding the clipboard.
        const char* argv[] = {"xclip", "-selection", "clipboard", "-quiet", "-t", target, "-i", nullptr};
        GSubprocess* owner = g_subprocess_newv(argv, static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE), nullptr);
        ASSERT_TRUE(owner);
        const char* given = std::strcmp(target, "text/html") == 0 ? "<i>schräg</i>" : "von außen";
        GOutputStream* input = g_subprocess_get_stdin_pipe(owner);
        g_output_stream_write_all(input, given, std::strlen(given), nullptr, nullptr, nullptr);
        // xclip reads its input to the end before it takes the selection, so the pipe has to be
        // closed first.
        g_output_stream_close(input, nullptr, nullptr);
        if (std::strcmp(target, "text/html") == 0) {
            ASSERT_TRUE(eventually([&] { return IsClipboardFormatAvailable(html); }));
            std::string document = read(html);
            size_t start = document.find("StartFragment:"), end = document.find("EndFragment:");
            ASSERT_NE(start, std::string::npos) << document;
            ASSERT_NE(end, std::string::npos) << document;
            // 14 and 12 are the lengths of "StartFragment:" and "EndFragment:", and stoul stops at
            // the first character after the digits. The offsets count bytes: "<i>schräg</i>" has
            // 13 characters but 14 bytes, so counting characters would cut off its end.
            size_t from = std::stoul(document.substr(start + 14)), to = std::stoul(document.substr(end + 12));
            EXPECT_EQ(document.substr(from, to - from), given) << "the offsets point at the fragment";
            EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
        } else {
            // Waits for the content rather than for the format, since CF_TEXT was already
            // available through "vorher" and would end the wait too early.
            ASSERT_TRUE(eventually([&] { return read(CF_TEXT) == given; }));
            EXPECT_FALSE(IsClipboardFormatAvailable(html));
        }
        // The X server drops a selection when its owner's connection ends, so the next round does
        // not start with this xclip as owner.
        g_subprocess_force_exit(owner);
        g_subprocess_wait(owner, nullptr, nullptr);
        g_object_unref(owner);
    }
}

TEST_F(ClipboardTest, CallsOutsideAnOpenClipboardAndFormatNamesFollowTheRules)
{
    EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
    HGLOBAL stray = blockWith("x");
    EXPECT_EQ(SetClipboardData(CF_TEXT, stray), nullptr) << "not open";
    GlobalFree(stray);
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr)) << "already open";
    HGLOBAL unknown = blockWith("y");
    // 0x1234 lies below 0xC000, where registered formats begin, and names no standard format.
    EXPECT_EQ(SetClipboardData(0x1234, unknown), nullptr) << "an unknown format";
    GlobalFree(unknown);
    EXPECT_TRUE(CloseClipboard());

    // Names are compared without regard to case, so this spelling yields the number already given
    // out.
    EXPECT_EQ(RegisterClipboardFormat("html format"), html);
    EXPECT_GE(html, 0xC000u);
    EXPECT_NE(RegisterClipboardFormat("Eigenes Format"), html);
    // Zero is the failure value, and an empty name cannot be registered.
    EXPECT_EQ(RegisterClipboardFormat(""), 0u);
}

}  // namespace
