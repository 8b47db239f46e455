// The editor control's wiring, window handlers, metrics, scrolling, view and state string.
#include "KIV_COLOREDIT/SColorEdit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "KIV_COLOREDIT/SceLanguage.h"
#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_UTIL/SError.h"
#include "gui/SResources.h"
#include "platform/Caret.h"
#include "platform/MainContext.h"
#include "platform/MessageQueue.h"
#include "platform/ScrollBar.h"

namespace {
// Pixels per hundredth of a millimetre at zoom 1 (96 dpi screen).
constexpr float screenScale = 96.0f / 2540.0f;
// The text's height in hundredths of a millimetre above which it is drawn in tenths: rows,
// positions and ranges then stay far inside an int (some 2.5 million lines in the usual font).
constexpr long long tallestInHundredths = INT_MAX / 2;
}  // namespace

SColorEdit::SColorEdit()
{
    document.fontName = "Courier New";
    initParts();
}

SColorEdit::~SColorEdit()
{
    // The colouring thread calls this control back: it ends before the control's parts go, and
    // the stop flag keeps it from starting again.
    document.syntaxThread.stop();
    document.syntaxThread.terminate();
}

void SColorEdit::initParts()
{
    cursor.editor = this;
    cursor.document = &document;
    document.undoList.editor = this;
    document.undoList.document = &document;
    document.undoList.cursor = &cursor;
    document.syntaxThread.setParts(&document.lines, &colouringWatcher);
    document.arrow.editor = this;
    document.arrow.document = &document;
    style |= WS_HSCROLL | WS_VSCROLL;
    device.setMapMode(MM_HIMETRIC, GM_ADVANCED);
    device.setBackgroundColor(0xFFFFFF);
}

void SColorEdit::onPreCreateWindow()
{
    style |= WS_BORDER | WS_CHILD | WS_HSCROLL | WS_VSCROLL;
    exStyle |= WS_EX_CLIENTEDGE;
    cursorId = IDC_IBEAM;
}

void SColorEdit::onCreateCtrl()
{
    scroll.showBarVer(1);
    scroll.showBarHor(1);
}

void SColorEdit::onInitWindow()
{
    addToolTip("text", "", 1, 200, 1);
    if (tooltip) {
        tooltip->activate(0);
        tooltip->setAutoPopTime(20000);
        tooltip->setMaxWidth(600);
        SSize client = getClientSize();
        tooltip->setToolRect(SRect(0, 0, client.width, client.height, 0));
    }
    updateMetrics(0);
    searchDialog.target = handle;
    searchDialog.owner = this;
}

void SColorEdit::placeSearchDialog()
{
    // The dialog's lower right corner goes on the main window's lower right corner.
    SWindow* top = this;
    while (top->getParent())
        top = top->getParent();
    SRect frame = top->getWindowRect(1);
    SRect dialog = searchDialog.getWindowRect(1);
    searchDialog.setWindowRect(frame.x + frame.width - dialog.width, frame.y + frame.height - dialog.height, dialog.width,
                               dialog.height, 1);
}

LRESULT SColorEdit::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result)
{
    if (window == handle && handle) {
        switch (message) {
        case WM_SETTEXT:
            setText(SString(reinterpret_cast<const char*>(lParam)));
            return TRUE;
        case WM_GETTEXT: {
            if (wParam == 0)
                return 0;
            SString text = document.lines.join("\r\n");
            int copied = std::min(text.getLength(), static_cast<int>(wParam) - 1);
            std::memcpy(reinterpret_cast<char*>(lParam), text.getBuffer(), static_cast<size_t>(copied));
            reinterpret_cast<char*>(lParam)[copied] = 0;
            return copied;
        }
        case WM_KEYDOWN:
            // Tab types a tab or shifts the selected rows; it is none of the keys of onKeyDown.
            if (wParam == VK_TAB && !isKeyDown(VK_CONTROL) && !isKeyDown(VK_MENU)) {
                keyCharacter = 0;
                onTabKey();
                return 0;
            }
            break;
        case KIVM_SEARCH_DIALOG_MADE:
            placeSearchDialog();
            return 0;
        case KIVM_SEARCH_REQUEST:
            onSearchRequest();
            return 0;
        case WM_GETTEXTLENGTH:
            // Bytes, as WM_GETTEXT copies them: a character may take several.
            return document.lines.join("\r\n").getLength();
        case WM_COPY:
            copy();
            return 0;
        case WM_CUT:
            cut();
            return 0;
        case WM_PASTE:
            paste();
            return 0;
        case WM_SETFOCUS:
            setCaret(1);
            break;
        case WM_KILLFOCUS:
            setCaret(0);
            break;
        default:
            break;
        }
    }
    return SControlPositioned::wndProc(window, message, wParam, lParam, handled, result);
}

void SColorEdit::onSize(int, int width, int height)
{
    int lineHeight = document.charSize.height;
    if (lineHeight > 0) {
        document.visibleLines = static_cast<int>(height / mappedScale.load()) / lineHeight;
        if (tooltip)
            tooltip->setToolRect(SRect(0, 0, width, height, 0));
        applyScrollRanges();
    }
    publishMapping();
}

// The window's SScroll has moved the device origin before these run.
void SColorEdit::onVScroll()
{
    publishMapping();
    cursor.placeCaret();
}

void SColorEdit::onHScroll()
{
    publishMapping();
    cursor.placeCaret();
}

int SColorEdit::digitCount() const
{
    int count = std::max(1, document.lines.getCount());
    return std::max(2, static_cast<int>(std::floor(std::log10(count))) + 1);
}

void SColorEdit::setFont(int size, const SString& name, int weight)
{
    if (size)
        document.fontSize = size;
    if (!name.isEmpty())
        document.fontName = name;
    if (weight != -1)
        document.fontWeight = weight;
    if (isCreated())
        updateMetrics(1);
}

void SColorEdit::setLineNumbers(int mode)
{
    document.lineNumbers = mode;
    invalidateAll();
}

void SColorEdit::updateMetrics(int force)
{
    if (force || (firstMeasure && handle)) {
        device.setZoom(1.0f);
        device.setFont(document.fontName, document.fontSize, -2, -2, document.fontWeight);
        SSize measured = device.getMaxCharSize();
        textRise = device.getInkAboveCell("ÀÁÂÃÄÅÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜÝ");
        document.charSize.set(measured.width, measured.height + textRise);
        firstMeasure = 0;
        publishMapping();
    }
    setCaret(0);
    setCaret(1);
    document.gutterWidth = (digitCount() + 1) * document.charSize.width;
    document.gutterPixels = static_cast<int>(document.gutterWidth * mappedScale.load());
    cursor.placeCaret();
    if (handle) {
        SSize client = getClientSize();
        onSize(0, client.width, client.height);
    }
    applyScrollRanges();
}

void SColorEdit::fitUnit()
{
    const int lineHeight = document.charSize.height;
    if (!lineHeight)
        return;
    const long long extent = std::max(contentHeight(), contentWidth()) * unitSize;
    // Back to hundredths only well below the limit: the cells of the two units differ by their
    // rounding, which must not switch the unit to and fro.
    int wanted = extent > tallestInHundredths ? 10 : extent < tallestInHundredths / 2 ? 1 : unitSize;
    if (wanted == unitSize)
        return;
    // The view keeps its place and zoom; the cell is measured anew in the new unit.
    long long horizontal = static_cast<long long>(scroll.getPosHor()) * unitSize;
    long long vertical = static_cast<long long>(scroll.getPosVer()) * unitSize;
    float zoom = device.getZoomX();
    unitSize = wanted;
    device.setMapMode(unitSize == 1 ? MM_HIMETRIC : MM_LOMETRIC, GM_ADVANCED);
    updateMetrics(1);
    device.setZoom(zoom);
    publishMapping();
    updateMetrics(0);
    setScrollPos(0, static_cast<int>(horizontal / unitSize), 0);
    setScrollPos(1, static_cast<int>(vertical / unitSize), 1);
}

long long SColorEdit::contentHeight() const
{
    return static_cast<long long>(document.charSize.height) * (document.lines.getCount() + 6);
}

long long SColorEdit::contentWidth()
{
    // Lines that all fit beside the gutter, the caret after the longest one included, leave the
    // bar nothing to scroll. A wider text gets the margin of textWidth too: room for the caret to
    // move on once the view has followed it.
    const long long charWidth = document.charSize.width;
    const long long caret = std::lround(2 / mappedScale.load());
    const long long needed = document.gutterWidth + document.lines.longestLength * charWidth + caret;
    if (needed <= clientLogical().width)
        return needed;
    return document.gutterWidth + (document.lines.textWidth + 5LL) * charWidth;
}

void SColorEdit::applyScrollRanges()
{
    if (!handle)
        return;
    fitUnit();
    // Beyond what even tenths hold (tens of millions of lines, a line of tens of millions of
    // characters) the last lines and columns are out of reach, but no range overflows.
    rangeV = static_cast<int>(std::min<long long>(contentHeight(), INT_MAX / 2));
    rangeH = static_cast<int>(std::min<long long>(contentWidth(), INT_MAX / 2));
    scroll.lineStep = std::max(1, document.charSize.height);
    // As content sizes the scroll bars get pages too; the pages follow a new zoom or unit as well.
    scroll.setSizeVer(rangeV);
    scroll.setSizeHor(rangeH);
    scroll.updatePageSizes();
    seenTextWidth = document.lines.textWidth;
    seenLongestLength = document.lines.longestLength;
    seenLineCount = document.lines.getCount();
}

void SColorEdit::setCaret(int on)
{
    if (!handle)
        return;
    if (on && hasFocus()) {
        if (!caretOn) {
            caretPixels = std::max(1, static_cast<int>(document.charSize.height * mappedScale.load()));
            CreateCaret(handle, nullptr, 2, caretPixels);
            ShowCaret(handle);
            caretOn = 1;
        }
        cursor.placeCaret();
    } else if (!on && caretOn) {
        DestroyCaret();
        caretOn = 0;
    }
}

void SColorEdit::onTimer(int)
{
    if (watching || !handle)
        return;
    watching = 1;
    int digits = digitCount();
    if (digits != seenDigits) {
        seenDigits = digits;
        updateMetrics(0);
        invalidateAll();
    }
    if (document.lines.textWidth != seenTextWidth || document.lines.longestLength != seenLongestLength ||
        document.lines.getCount() != seenLineCount)
        applyScrollRanges();
    watching = 0;
}

SSize SColorEdit::clientLogical()
{
    SSize client = handle ? getClientSize() : SSize(0, 0);
    float scale = mappedScale.load();
    return SSize(static_cast<int>(client.width / scale), static_cast<int>(client.height / scale));
}

void SColorEdit::publishMapping()
{
    mappedLineHeight = document.charSize.height;
    mappedCharWidth = document.charSize.width;
    mappedTextWidth = document.lines.textWidth;
    mappedHorizontal = device.getOffsetX();
    mappedVertical = device.getOffsetY();
    mappedScale = screenScale * static_cast<float>(unitSize) * device.getZoomX();
    if (handle)
        mappedClientWidth = getClientSize().width;
}

int SColorEdit::getFirstVisibleLine()
{
    int lineHeight = document.charSize.height;
    return lineHeight ? (scroll.getPosVer() + lineHeight - 1) / lineHeight : 0;
}

int SColorEdit::getScrollPos(int vertical)
{
    return vertical ? scroll.getPosVer() : scroll.getPosHor();
}

int SColorEdit::getScrollMax(int vertical)
{
    return vertical ? rangeV : rangeH;
}

void SColorEdit::setScrollPos(int vertical, int position, int redraw)
{
    const int before = getScrollPos(vertical);
    if (vertical)
        scroll.setPosVer(std::max(0, position), redraw);
    else
        scroll.setPosHor(std::max(0, position), redraw);
    publishMapping();
    // A view that stayed where it was (the range holds the position) keeps its picture: the edit
    // that led here repaints its own lines.
    if (redraw && getScrollPos(vertical) != before)
        invalidateAll();
}

void SColorEdit::scrollToCursor()
{
    int lineHeight = document.charSize.height;
    int charWidth = document.charSize.width;
    if (!lineHeight || !charWidth)
        return;
    SSize client = clientLogical();
    int scrollV = scroll.getPosVer(), scrollH = scroll.getPosHor();
    int first = getFirstVisibleLine();
    int last = (scrollV + client.height) / lineHeight - 1;
    int row = cursor.visualRow;
    if (row > last) {
        setScrollPos(1, (row - last + first) * lineHeight, 1);
        cursor.placeCaret();
    } else if (row < first) {
        setScrollPos(1, std::max(0, row * lineHeight), 1);
        cursor.placeCaret();
    }
    int left = scrollH / charWidth;
    int right = (client.width + scrollH) / charWidth;
    int column = cursor.visualColumn;
    if (column > right) {
        int target = column - (80 * client.width / 100) / charWidth;
        if (left < target && target < right)
            setScrollPos(0, std::max(0, target * charWidth), 1);
        else
            setScrollPos(0, (column - right + left) * charWidth, 1);
        cursor.placeCaret();
    } else if (column < left) {
        int target = std::max(0, column - (client.width * 20 / 100) / charWidth);
        setScrollPos(0, std::max(0, target * charWidth), 1);
        cursor.placeCaret();
    }
}

SPoint SColorEdit::logicalToDevice(const SPoint& point)
{
    float scale = mappedScale.load();
    return SPoint(static_cast<int>(std::lround((point.x - mappedHorizontal.load()) * scale)),
                  static_cast<int>(std::lround(-(point.y + mappedVertical.load()) * scale)));
}

SPoint SColorEdit::deviceToLogical(const SPoint& point)
{
    float scale = mappedScale.load();
    return SPoint(static_cast<int>(std::lround(point.x / scale)) + mappedHorizontal.load(),
                  -static_cast<int>(std::lround(point.y / scale)) - mappedVertical.load());
}

void SColorEdit::invalidateLines(int first, int count, int recolour)
{
    if (count < 0) {
        count = -count;
        first -= count;
    }
    if (recolour)
        colourLines(first, count);
    int lineHeight = mappedLineHeight.load();
    if (!handle || !lineHeight)
        return;
    const long long width = static_cast<long long>(mappedTextWidth.load()) * mappedCharWidth.load();
    SPoint top = SColorEdit::logicalToDevice(SPoint(0, -lineHeight * first));
    SPoint bottom = SColorEdit::logicalToDevice(
        SPoint(static_cast<int>(std::min<long long>(width, INT_MAX / 2)), -lineHeight * (first + count)));
    // One pixel more on each side covers the device's own rounding.
    RECT band{0, top.y - 1, std::max(bottom.x, mappedClientWidth.load()), bottom.y + 1};
    InvalidateRect(handle, &band, TRUE);
}

void SColorEdit::invalidateAll()
{
    if (handle)
        InvalidateRect(handle, nullptr, TRUE);
}

void SColorEdit::invalidateRect(const SRect& rect)
{
    if (!handle)
        return;
    RECT area{rect.x, rect.y, rect.getRight(), rect.getBottom()};
    InvalidateRect(handle, &area, TRUE);
}

void SColorEdit::colourLines(int first, int count)
{
    document.syntaxThread.colourLines(first, count);
}

void SColorEdit::highlightLine(int row, int scroll)
{
    if (row != highlightedLine) {
        if (highlightedLine >= 0)
            invalidateLines(highlightedLine, 1, 1);
        highlightedLine = row;
        if (row >= 0)
            invalidateLines(row, 1, 1);
    }
    if (scroll && highlightedLine >= 0) {
        cursor.clearSelection();
        cursor.setPosition(row, 0);
        setScrollPos(1, (row - 5) * document.charSize.height, 1);
        cursor.placeCaret();
    }
}

void SColorEdit::setCaret(const SPoint& logical)
{
    if (!caretOn)
        return;
    SPoint at = logicalToDevice(logical);
    SetCaretPos(at.x, at.y);
}

int SColorEdit::isKeyDown(int virtualKey)
{
    return GetKeyState(virtualKey) < 0 ? 1 : 0;
}

void SColorEdit::setMouseCursor(int cursorId)
{
    setCursor(cursorId);
}

int SColorEdit::messageBox(const SString& text, const SString& caption, int type)
{
    return SWindow::messageBox(text, caption, type);
}

void SColorEdit::pumpMessages(int milliseconds)
{
    platform::pumpMessagesUntil([] { return false; }, milliseconds);
}

int SColorEdit::updateKeywords()
{
    return document.language ? document.language->updateKeywords() : 0;
}

SString SColorEdit::getCursorState()
{
    SString state;
    state.format("%d;%d;%d;%d;%d;%d;%d;", scroll.getPosHor(), scroll.getPosVer(), cursor.row, cursor.column, cursor.hasSelection,
                 cursor.anchorRow, cursor.anchorColumn);
    state += document.lines.getBookmarks();
    state += ";";
    return state;
}

void SColorEdit::setCursorState(const SString& state)
{
    SString rest = state;
    int fields[7];
    for (int& field : fields)
        field = rest.cutToken(";").toInt();
    setScrollPos(0, fields[0], 1);
    setScrollPos(1, fields[1], 1);
    // The cursor bounds the anchor to the text as it does the caret.
    cursor.restore(fields[2], fields[3], fields[4], fields[5], fields[6]);
    highlightedLine = -1;
    document.arrow.hide(1);
    SString bookmarks = rest.cutToken(";");
    if (!bookmarks.isEmpty())
        document.lines.setBookmarks(bookmarks);
    invalidateAll();
}

int SColorEdit::loadSchema(const SString& schemaFile)
{
    int loaded = 0;
    SString path = globalResources.getFile(schemaFile);
    if (path.isEmpty()) {
        error.show("SColorEdit::loadSchema(..) konnte die Syntaxdatei '" + schemaFile + "' nicht finden.", 0,
                   "Fehler !", MB_ICONERROR);
    } else {
        SFileIni ini;
        document.syntaxThread.stop();
        if (document.syntaxThread.loadSchema(path, ini)) {
            document.tabStops.removeAll();
            document.tabStops.split(ini.getValue("setup", "tabstop", ""), ",");
            enterIndent = ini.getValue("setup", "enterIndent", 0);
            loaded = 1;
        }
        document.syntaxThread.restart();
    }
    if (document.language) {
        std::lock_guard<std::recursive_mutex> guard(document.lines.getMutex());
        document.language->cursor = &cursor;
        document.language->editor = this;
        document.language->document = &document;
    }
    if (document.language)
        document.language->loadSetup(schemaFile);
    cursor.setPosition(0, 0);
    updateMetrics(0);
    return loaded;
}
