// Benchmark: painting text into a window as the editor and the test centre's number view do.
//
// The editor paints 60 lines of 120 coloured characters one character per call in the metric
// map mode; the number view paints 102,401 values as "%02X " texts, one call each, in a
// 1,000 x 700 window scrolled to its end. Each figure is the median processor time of the paint
// handler and is compared with drawing the same text with one call, one layout, per line.
// Run under Xvfb; the last line is the editor repaint in milliseconds.
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/Gdi.h"
#include "platform/MainContext.h"
#include "platform/UiThread.h"
#include "platform/Window.h"

namespace {

constexpr int editorLines = 60;
constexpr int editorColumns = 120;
constexpr int numberValues = 102401;
constexpr int repaints = 25;

const COLORREF palette[][2] = {{0x000000, 0xFFFFFF}, {0x800000, 0xFFFFFF}, {0x008000, 0xF0F0F0},
                               {0x0000FF, 0xFFFFFF}, {0x000000, 0x00FFFF}, {0xFFFFFF, 0x800000}};

std::function<void(HDC, const RECT&)> scene;

// The processor time of this thread: other programs on the machine do not count.
double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}
double lastPaintMs = 0;
int paints = 0;

LRESULT benchProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProc(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    double start = threadMs();
    if (scene)
        scene(dc, paint.rcPaint);
    lastPaintMs = threadMs() - start;
    EndPaint(window, &paint);
    ++paints;
    return 0;
}

// The median time of the paint handler over several full repaints.
double measure(HWND window, std::function<void(HDC, const RECT&)> paintScene)
{
    scene = std::move(paintScene);
    std::vector<double> times;
    for (int i = 0; i < repaints; ++i) {
        int before = paints;
        InvalidateRect(window, nullptr, TRUE);
        platform::pumpMessagesUntil([&] { return paints > before; }, 5000);
        times.push_back(lastPaintMs);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

HFONT monospaceFont(int height)
{
    LOGFONT description{};
    description.lfHeight = height;
    description.lfWeight = FW_NORMAL;
    std::snprintf(description.lfFaceName, LF_FACESIZE, "%s", "DejaVu Sans Mono");
    return CreateFontIndirect(&description);
}

// Character cell in logical units of the context's current map mode.
SIZE cellOf(HDC dc)
{
    SIZE cell;
    GetTextExtentPoint32(dc, "W", 1, &cell);
    return cell;
}

void paintEditor(HDC dc, HFONT font, bool perLine)
{
    SetMapMode(dc, MM_LOMETRIC);
    SelectObject(dc, font);
    SetBkMode(dc, OPAQUE);
    SIZE cell = cellOf(dc);
    static HBRUSH brushes[std::size(palette)];
    if (!brushes[0]) {
        for (size_t i = 0; i < std::size(palette); ++i)
            brushes[i] = CreateSolidBrush(palette[i][1]);
    }
    for (int row = 0; row < editorLines; ++row) {
        int y = -row * cell.cy;
        if (perLine) {
            std::string line;
            for (int column = 0; column < editorColumns; ++column)
                line += static_cast<char>('!' + (row * 7 + column) % 90);
            SetTextColor(dc, palette[row % std::size(palette)][0]);
            SetBkColor(dc, palette[row % std::size(palette)][1]);
            TextOut(dc, 0, y, line.c_str(), static_cast<int>(line.size()));
            continue;
        }
        for (int column = 0; column < editorColumns; ++column) {
            size_t colour = static_cast<size_t>(row * 7 + column / 5) % std::size(palette);
            char character = static_cast<char>('!' + (row * 7 + column) % 90);
            RECT cellRect{column * cell.cx, y, (column + 1) * cell.cx, y - cell.cy};
            FillRect(dc, &cellRect, brushes[colour]);
            SetTextColor(dc, palette[colour][0]);
            SetBkColor(dc, palette[colour][1]);
            TextOut(dc, column * cell.cx, y, &character, 1);
        }
    }
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
}

// Rows of "%02X " values wrapped at the window's width, scrolled so that the last row is at the bottom.
void paintNumbers(HDC dc, HFONT font, bool perLine, int windowWidth, int windowHeight)
{
    SetMapMode(dc, MM_HIMETRIC);
    SelectObject(dc, font);
    SetBkMode(dc, OPAQUE);
    SIZE cell = cellOf(dc);
    POINT corner{windowWidth, windowHeight};
    DPtoLP(dc, &corner, 1);
    const int columns = std::max(1, static_cast<int>(corner.x / cell.cx));
    const int perRow = columns / 3;
    const int rows = (numberValues + perRow - 1) / perRow;
    const int visibleRows = static_cast<int>(-corner.y / cell.cy);
    SetWindowOrgEx(dc, 0, -(rows - visibleRows) * cell.cy, nullptr);
    std::string line;
    for (int value = 0; value < numberValues; ++value) {
        int row = value / perRow, column = value % perRow;
        char text[8];
        std::snprintf(text, sizeof text, "%02X ", value & 0xFF);
        bool marked = value % 17 == 0;
        SetTextColor(dc, marked ? 0xFFFFFF : 0x000000);
        SetBkColor(dc, marked ? 0x800000 : 0xFFFFFF);
        if (!perLine) {
            TextOut(dc, column * 3 * cell.cx, -row * cell.cy, text, 3);
            continue;
        }
        line += text;
        if (column == perRow - 1 || value == numberValues - 1) {
            TextOut(dc, 0, -row * cell.cy, line.c_str(), static_cast<int>(line.size()));
            line.clear();
        }
    }
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
}

}  // namespace

int main()
{
    if (!platform::initUiThread()) {
        std::fprintf(stderr, "paint: needs a display (run under xvfb-run)\n");
        return 1;
    }
    WNDCLASSEX windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = benchProc;
    windowClass.lpszClassName = "PAINT_BENCH";
    RegisterClassEx(&windowClass);
    HWND window = CreateWindowEx(0, "PAINT_BENCH", "paint", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 1000, nullptr,
                                 nullptr, nullptr, nullptr);
    platform::pumpMessagesUntil([] { return paints > 0; }, 5000);
    HFONT editorFont = monospaceFont(-35);   // 3.5 mm
    HFONT numberFont = monospaceFont(-350);  // 3.5 mm in hundredths

    double editor = measure(window, [&](HDC dc, const RECT&) { paintEditor(dc, editorFont, false); });
    double editorLinesMs = measure(window, [&](HDC dc, const RECT&) { paintEditor(dc, editorFont, true); });
    MoveWindow(window, 0, 0, 1000, 700, FALSE);
    platform::pumpMessagesUntil([] { return false; }, 200);
    double numbers = measure(window, [&](HDC dc, const RECT&) { paintNumbers(dc, numberFont, false, 1000, 700); });
    double numbersLines =
        measure(window, [&](HDC dc, const RECT&) { paintNumbers(dc, numberFont, true, 1000, 700); });
    DestroyWindow(window);
    DeleteObject(editorFont);
    DeleteObject(numberFont);

    std::printf("number view, %d values one per call: %.2f ms (goal 50 ms), %.2f x one layout per line (%.2f ms)\n",
                numberValues, numbers, numbers / numbersLines, numbersLines);
    std::printf("editor, %d x %d characters one per call: %.2f ms (goal 16 ms), %.2f x one layout per line (%.2f ms)\n",
                editorLines, editorColumns, editor, editor / editorLinesMs, editorLinesMs);
    std::printf("%.2f\n", editor);
    return 0;
}
