// The clipboard: plain text and "HTML Format" through the platform clipboard.
#include "gui/SClipboard.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Clipboard.h"

// Moves text and HTML between the program and the system clipboard. setText and setHtml prepare
// bytes that end in a null and pass them to setData, which copies them into a global block and
// hands it over. The registered number of the HTML format is the only shared state and stays 0
// until it is first needed.
int SClipboard::htmlFormat = 0;

namespace {

constexpr char startMarker[] = "<!--StartFragment -->";
constexpr char endMarker[] = "<!--EndFragment -->";
// The seven header lines take 13 + 20 + 18 + 24 + 22 + 25 + 23 bytes. Each offset is padded to
// eight digits, so the length is known before the values are.
constexpr int headerLength = 145;

}  // namespace

int SClipboard::isFormatAvailable(int format)
{
    return IsClipboardFormatAvailable(static_cast<UINT>(format)) ? 1 : 0;
}

void SClipboard::registerHtmlFormat()
{
    if (!htmlFormat)
        htmlFormat = static_cast<int>(RegisterClipboardFormat("HTML Format"));
}

int SClipboard::setData(int format, const char* data, int length)
{
    if (!OpenClipboard(nullptr))
        return 0;
    // The clipboard requires moveable memory. Once SetClipboardData accepts the block it belongs
    // to the system and must not be freed here.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<size_t>(length) + 1);
    if (!block) {
        CloseClipboard();
        return 0;
    }
    std::memcpy(GlobalLock(block), data, static_cast<size_t>(length));
    GlobalUnlock(block);
    // A refused format leaves the block with us.
    bool placed = SetClipboardData(static_cast<UINT>(format), block) != nullptr;
    if (!placed)
        GlobalFree(block);
    CloseClipboard();
    return placed ? 1 : 0;
}

int SClipboard::setText(const SString& text)
{
    if (text.isEmpty())
        return 0;
    // The length includes the terminating null that CF_TEXT needs.
    return setData(CF_TEXT, text.getBuffer(), text.getLength() + 1);
}

int SClipboard::setHtml(const SString& fragment, const SString& head, const SString& tail)
{
    if (fragment.isEmpty())
        return 0;
    // Must come before setData, which would otherwise be given format 0.
    registerHtmlFormat();
    // Offsets count bytes of the UTF-8 document.
    int startFragment = headerLength + head.getLength() + int(sizeof startMarker - 1);
    // With 12 bytes of head, 5 of fragment and 14 of tail, the fragment runs from 145 + 12 + 21 =
    // 178 to 183, and the document ends at 183 + 19 + 14 = 216.
    int endFragment = startFragment + fragment.getLength();
    int endHtml = endFragment + int(sizeof endMarker - 1) + tail.getLength();
    char header[200];
    std::snprintf(header, sizeof header,
                  "Version:1.0\r\nStartHTML:%08d\r\nEndHTML:%08d\r\nStartFragment:%08d\r\nEndFragment:%08d\r\n"
                  "StartSelection:%08d\r\nEndSelection:%08d\r\n",
                  headerLength, endHtml, startFragment, endFragment, startFragment, endFragment);
    std::string document = header;
    document.append(head.getBuffer(), static_cast<size_t>(head.getLength()));
    document += startMarker;
    document.append(fragment.getBuffer(), static_cast<size_t>(fragment.getLength()));
    document += endMarker;
    document.append(tail.getBuffer(), static_cast<size_t>(tail.getLength()));
    return setData(htmlFormat, document.c_str(), int(document.size()) + 1);
}

SString SClipboard::getText()
{
    SString text;
    if (!OpenClipboard(nullptr))
        return text;
    if (HGLOBAL block = GetClipboardData(CF_TEXT)) {
        // The block may come without a terminating null, so its size bounds the search for the
        // end. The text is copied before the block is unlocked.
        const char* bytes = static_cast<const char*>(GlobalLock(block));
        // Another program's text is data: no localisation step.
        text = SString::fromBytes(bytes, static_cast<int>(strnlen(bytes, GlobalSize(block))));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

int SClipboard::empty()
{
    OpenClipboard(nullptr);
    int result = EmptyClipboard() ? 1 : 0;
    CloseClipboard();
    return result;
}
