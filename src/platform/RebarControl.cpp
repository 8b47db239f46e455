// The rebar class: it stacks its bands' windows one per row on the bands' colours and grows to
// their height.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/Bars.h"
#include "platform/ControlInternal.h"

namespace {

using platform::controlData;
using platform::darkOf;
using platform::lightOf;

// Keeps a list of bands for each rebar window and turns it into stacked rows, driven by the
// messages that reach rebarProc. Inserting or deleting a band, a new size and a new font all run
// layoutBands, which stores each band's rectangle, moves its child window and asks for a repaint.
// paintBands draws from those stored rectangles, so a changed list has to be laid out before it is
// painted. Bands that are not shown keep their place and index in the list but take no row.
struct Band {
    REBARBANDINFO info{};
    std::string text;
    RECT rect{};  // in the rebar's client, from the last layout
};

struct RebarData : platform::ControlData {
    std::vector<Band> bands;
    COLORSCHEME colors{sizeof(COLORSCHEME), CLR_DEFAULT, CLR_DEFAULT};
    // Set by WM_SETFONT and not deleted here; null selects DEFAULT_GUI_FONT.
    HFONT font = nullptr;
};

int naturalHeight(HWND child)
{
    // A window without a hosted GTK widget keeps its present height; a hosted widget is asked what
    // it wants.
    if (!child->hosted)
        return child->rect.bottom - child->rect.top;
    int minimum = 0, natural = 0;
    gtk_widget_get_preferred_height(child->hosted, &minimum, &natural);
    return natural;
}

bool shownBand(const Band& band)
{
    // A band without a child counts as shown, but one whose child window has been destroyed does
    // not, so layout moves no dead handle.
    return !(band.info.fStyle & RBBS_HIDDEN) && (band.info.hwndChild == nullptr || IsWindow(band.info.hwndChild));
}

void selectBandFont(HWND window, HDC dc)
{
    HFONT font = controlData<RebarData>(window).font;
    SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
}

// Bands with band borders are kept apart by an etched line.
constexpr int bandBorder = 2;

// The width of a band's text before its child.
int headerWidth(HWND window, const Band& band)
{
    if (band.text.empty())
        return 0;
    HDC dc = GetDC(window);
    selectBandFont(window, dc);
    SIZE size{};
    GetTextExtentPoint32(dc, band.text.c_str(), static_cast<int>(band.text.size()), &size);
    ReleaseDC(window, dc);
    // The 8 is 4 on each side of the text: a text 40 wide gives a header of 48, and paintBands
    // starts drawing at 4.
    return size.cx + 8;
}

// One band a row, each as wide as the rebar; a variable-height rebar grows to its bands.
void layoutBands(HWND window)
{
    auto& data = controlData<RebarData>(window);
    SIZE size = platform::clientSizeOf(window);
    const int gap = (window->style & RBS_BANDBORDERS) ? bandBorder : 0;
    int y = 0;
    bool first = true;
    for (Band& band : data.bands) {
        // Cleared before the test, so a band that is no longer shown keeps no old rectangle.
        band.rect = RECT{};
        if (!shownBand(band))
            continue;
        // The gap goes only between shown bands: with borders, two bands 24 high take 0 to 24 and
        // 26 to 50.
        if (!first)
            y += gap;
        first = false;
        HWND child = band.info.hwndChild;
        int height = std::max(static_cast<int>(band.info.cyMinChild), child ? naturalHeight(child) : 0);
        int header = headerWidth(window, band);
        // The minimum child width wins over the client width: for a client of 200, a header of 48
        // and a minimum of 180, the band is 228 wide and the child 180.
        band.rect = RECT{0, y, std::max<int>(size.cx, header + static_cast<int>(band.info.cxMinChild)), y + height};
        if (child)
            MoveWindow(child, header, y, std::max<int>(size.cx - header, static_cast<int>(band.info.cxMinChild)),
                       height, TRUE);
        y += height;
    }
    InvalidateRect(window, nullptr, TRUE);
    if (window->style & RBS_VARHEIGHT) {
        int border = (window->style & WS_BORDER) ? 2 : 0;
        RECT& rect = window->rect;
        // Moving only on a difference ends the cycle in which the new size brings WM_SIZE and
        // another layout. Rows down to 50 with WS_BORDER need a height of 52.
        if (rect.bottom - rect.top != y + border)
            MoveWindow(window, rect.left, rect.top, rect.right - rect.left, y + border, TRUE);
    }
}

void fillRect(HDC dc, const RECT& rect, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
}

// Each band on its background colour with its text in its foreground colour; with band borders an
// etched line (the scheme's shadow over its highlight) under every band but the last.
void paintBands(HWND window)
{
    auto& data = controlData<RebarData>(window);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    const COLORREF light = lightOf(data.colors), dark = darkOf(data.colors);
    selectBandFont(window, dc);
    SetBkMode(dc, TRANSPARENT);
    // The previous shown band; its line is drawn once another shown band follows, which is why the
    // last one gets none.
    const Band* last = nullptr;
    for (const Band& band : data.bands) {
        if (!shownBand(band))
            continue;
        // Without this mask bit the colour fields were not filled in by the sender and must not be
        // read.
        bool coloured = (band.info.fMask & RBBIM_COLORS) != 0;
        if (coloured && band.info.clrBack != CLR_DEFAULT)
            fillRect(dc, band.rect, band.info.clrBack);
        if (!band.text.empty()) {
            SetTextColor(dc, coloured && band.info.clrFore != CLR_DEFAULT ? band.info.clrFore : RGB(0, 0, 0));
            RECT text{band.rect.left + 4, band.rect.top, band.rect.left + headerWidth(window, band), band.rect.bottom};
            DrawText(dc, band.text.c_str(), static_cast<int>(band.text.size()), &text,
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        }
        if (last && (window->style & RBS_BANDBORDERS)) {
            // With the last band ending at 24 and this one starting at 26, the dark line fills row
            // 24 and the light one row 25.
            fillRect(dc, RECT{0, last->rect.bottom, band.rect.right, last->rect.bottom + 1}, dark);
            fillRect(dc, RECT{0, last->rect.bottom + 1, band.rect.right, band.rect.top}, light);
        }
        last = &band;
    }
    EndPaint(window, &paint);
}

LRESULT insertBand(HWND window, WPARAM wParam, const REBARBANDINFO* info)
{
    if (!info)
        return FALSE;
    auto& data = controlData<RebarData>(window);
    Band band;
    band.info = *info;
    if ((info->fMask & RBBIM_TEXT) && info->lpText)
        band.text = info->lpText;
    // The text now lives in band.text; the sender's pointer may not outlast the message.
    band.info.lpText = nullptr;
    HWND child = (info->fMask & RBBIM_CHILD) ? info->hwndChild : nullptr;
    // Fields the mask does not announce are reset, so later code can read them without checking
    // the mask.
    if (!(info->fMask & RBBIM_CHILD) || !IsWindow(child))
        band.info.hwndChild = nullptr;
    if (!(info->fMask & RBBIM_CHILDSIZE))
        band.info.cxMinChild = band.info.cyMinChild = 0;
    // The index is signed here: with three bands, 1 inserts before the second, while -1 or 3
    // appends.
    auto index = static_cast<int>(static_cast<intptr_t>(wParam));
    auto at = index < 0 || index >= static_cast<int>(data.bands.size()) ? data.bands.end() : data.bands.begin() + index;
    data.bands.insert(at, band);
    if (band.info.hwndChild) {
        // The child becomes the rebar's before the layout, since layoutBands places it in the
        // rebar's client coordinates.
        SetParent(band.info.hwndChild, window);
        ShowWindow(band.info.hwndChild, SW_SHOWNA);
    }
    layoutBands(window);
    return TRUE;
}
}  // namespace

namespace platform {

LRESULT rebarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        controlData<RebarData>(window);
        return 0;
    case WM_SIZE:
        layoutBands(window);
        return 0;
    case WM_PAINT:
        paintBands(window);
        return 0;
    case WM_SETFONT:
        controlData<RebarData>(window).font = reinterpret_cast<HFONT>(wParam);
        // The font changes the header widths, and with them where the children start.
        layoutBands(window);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(controlData<RebarData>(window).font);
    case CCM_SETCOLORSCHEME:
        if (const auto* scheme = reinterpret_cast<const COLORSCHEME*>(lParam))
            controlData<RebarData>(window).colors = *scheme;
        // Colours move nothing, so a repaint is enough.
        InvalidateRect(window, nullptr, TRUE);
        return 0;
    case CCM_GETCOLORSCHEME:
        if (auto* scheme = reinterpret_cast<COLORSCHEME*>(lParam))
            *scheme = controlData<RebarData>(window).colors;
        return TRUE;
    case WM_NOTIFY:
    case WM_COMMAND:
        // A band's child that still talks to the rebar is heard by the rebar's parent.
        return window->parent ? SendMessage(window->parent, message, wParam, lParam) : 0;
    case RB_INSERTBAND:
        return insertBand(window, wParam, reinterpret_cast<const REBARBANDINFO*>(lParam));
    case RB_DELETEBAND: {
        auto& bands = controlData<RebarData>(window).bands;
        // Unsigned here, so -1 turns into a huge index and is refused instead of meaning the last
        // band.
        auto index = static_cast<size_t>(wParam);
        if (index >= bands.size())
            return FALSE;
        // The child is only hidden: it stays the rebar's child window and is not destroyed.
        if (IsWindow(bands[index].info.hwndChild))
            ShowWindow(bands[index].info.hwndChild, SW_HIDE);
        bands.erase(bands.begin() + static_cast<std::ptrdiff_t>(index));
        layoutBands(window);
        return TRUE;
    }
    case RB_GETBANDCOUNT:
        return static_cast<LRESULT>(controlData<RebarData>(window).bands.size());
    case RB_GETROWCOUNT:
        // With one band a row this equals the band count, which includes bands that are not shown.
        return static_cast<LRESULT>(controlData<RebarData>(window).bands.size());
    case RB_GETBARHEIGHT:
        // The whole window's height, any border included.
        return window->rect.bottom - window->rect.top;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace platform
