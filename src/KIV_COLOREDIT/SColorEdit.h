// The syntax-colouring editor control: one document shown in a fixed character grid, with gutter, caret and selection.
#pragma once

#include <atomic>

#include "KIV_COLOREDIT/SceContextMenu.h"
#include "KIV_COLOREDIT/SceCursor.h"
#include "KIV_COLOREDIT/SceData.h"
#include "KIV_COLOREDIT/SceEditorView.h"
#include "KIV_COLOREDIT/SSearchDialog.h"
#include "KIV_COLOREDIT_SYNTAX/SceSyntaxWatcher.h"
#include "gui/SControlPositioned.h"

class ScePrintDok;

// Drawing is in hundredths of a millimetre (tenths for a text of millions of lines, see
// getUnitSize) with y upwards: row r is the band from
// y = -r * lineHeight down by one lineHeight, x = 0 is the gutter's left edge. The scroll
// positions are logical units and become the device's offset. The colouring thread calls
// invalidateLines through its own watcher object, never through the editor's virtual table, which
// a derived class's destructor rewrites while the thread may still run; that path reads only the
// atomics below and InvalidateRect, which is safe from any thread.
class SColorEdit : public SControlPositioned, public SceEditorView {
public:
    SColorEdit();
    ~SColorEdit() override;
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "SColorEdit"; }
    int onKeyDown(int character, int scanCode, int virtualKey, int firstPress) override;
    void onLButtonDown(int keys, int x, int y) override;
    void onPaint(SDevice* paintDevice) override;
    void onInitWindow() override;
    void onMouseMove(int keys, int x, int y) override;
    void onTimer(int time) override;
    void onLButtonUp(int keys, int x, int y) override;
    void onLButtonDblClk(int keys, int x, int y) override;
    void onPreCreateWindow() override;
    void onRButtonUp(int keys, int x, int y) override;
    void onRButtonDown(int keys, int x, int y) override;
    void onSize(int type, int width, int height) override;
    void onVScroll() override;
    void onHScroll() override;
    int onChar(int character, int scanCode, int code, int repeat) override;
    int onMouseWheel(int keys, int delta, int x, int y) override;
    int onContextMenu(int x, int y) override;
    const char* getToolTipText() override;
    void onCreateCtrl() override;
    virtual int loadSchema(const SString& schemaFile);
    virtual void paintText(SDevice* target, ScePrintDok* page, int pageIndex);
    // Shows the text's pages modally; "%a" in header and footer is the page number, "%s" the page count.
    void printPreview(const SString& header, const SString& footer);
    // The board wiring the text describes: config "wires=" + description, "file=" + name in
    // [Files] of the resource iniFile, or the language ("s", "asm", "c") whose head comments hold
    // it; keyPattern matches one connector name. A missing named description goes to errors.
    SString getWiringDescription(const SString& config, const SString& iniFile, const SString& keyPattern,
                                 SString& errors);
    virtual void initParts();

    // Metrics and font.
    void setFont(int size, const SString& name, int weight);
    int getFontSize() const { return document.fontSize; }
    int getFontWeight() const { return document.fontWeight; }
    SString getFontName() const { return document.fontName; }
    void setLineNumbers(int mode);
    void updateMetrics(int force);
    void setCaret(int on);
    // Hundredths of a millimetre in one logical unit: 1, or 10 for a text too tall to be drawn in
    // hundredths within the range of an int.
    int getUnitSize() const { return unitSize; }

    // View.
    int getFirstVisibleLine();
    void scrollToCursor();
    void invalidateLines(int first, int count, int recolour) override;
    void invalidateAll() override;
    void invalidateRect(const SRect& rect) override;
    void colourLines(int first, int count) override;
    void highlightLine(int row, int scroll) override;
    SString getCursorState();
    void setCursorState(const SString& state);
    void showContextMenu(int x, int y);

    // Editing.
    void insertText(const SString& text, int chainKind);
    int deleteSelection(int chainKind);
    void setText(const SString& text);
    SString getSelectedText();
    SString exportHtml(int selectionOnly);
    void onTabKey();
    void selectAll();
    void undo();
    int formatSource(int dryRun);
    void bookmarkCommand(int previousOrAll, int change);
    // 1 when the selection held text and went to the clipboard.
    int copy();
    void cut();
    void paste();
    // A search request: mode 's' search, 'r' replace the matching selection and search on;
    // direction 0 down from the caret, 1 up, 2 from the top. 1 when found.
    int search(char mode, int direction, const SString& searchText, const SString& replaceText, int caseSensitive);
    // Carries out the request of the search dialog.
    void onSearchRequest();
    // Shows the search dialog's search page (search non-zero) or its replace page.
    void showSearchDialog(int search);

    // The model's view of the control.
    SPoint logicalToDevice(const SPoint& point) override;
    SPoint deviceToLogical(const SPoint& point) override;
    void setCaret(const SPoint& logical) override;
    void scrollToCaret() override { scrollToCursor(); }
    int getScrollPos(int vertical) override;
    int getScrollMax(int vertical) override;
    void setScrollPos(int vertical, int position, int redraw) override;
    void setModified(int value) override { modified = value; }
    int isKeyDown(int virtualKey) override;
    int hasFocus() override { return SWindow::hasFocus(); }
    void setMouseCursor(int cursorId) override;
    int messageBox(const SString& text, const SString& caption, int type) override;
    void pumpMessages(int milliseconds) override;
    int updateKeywords();

    int modified = 0;
    int textColor = 0x000000;
    int backColor = 0xFFFFFF;
    SceData document;
    SceCursor cursor;
    int selectionTextColor = 0xFFFFFF;
    int selectionBackColor = 0x000000;
    int gutterTextColor = 0x000000;
    int gutterBackColor = 0xDCDCDC;
    int enterIndent = 0;
    int highlightedLine = -1;
    SSearchDialog searchDialog;

private:
    // What the colouring thread calls back.
    class ColouringWatcher final : public SceSyntaxWatcher {
    public:
        explicit ColouringWatcher(SColorEdit& editor) : editor(editor) {}
        void invalidateLines(int first, int count, int recolour) override
        {
            editor.SColorEdit::invalidateLines(first, count, recolour);
        }
        int updateKeywords() override { return editor.updateKeywords(); }

    private:
        SColorEdit& editor;
    };

    // The Delete and Backspace keys without a selection.
    void deleteKey();
    void backspaceKey();
    void lineBreak();
    // Types one character over the selection; the steps every handled key ends with.
    void typeCharacter(int character);
    void afterKey();
    // Draws in tenths of a millimetre while the text is too tall for hundredths, else in hundredths.
    void fitUnit();
    // The scroll bars' content sizes in logical units: every row and six more below; the gutter
    // and the lines beside it.
    long long contentHeight() const;
    long long contentWidth();
    void applyScrollRanges();
    // Client size in logical units, as positive distances.
    SSize clientLogical();
    // Keeps the thread-readable copies of what maps logical units to pixels.
    void publishMapping();
    int digitCount() const;
    void changeZoom(float factor);
    void placeSearchDialog();
    // Ctrl+click: the help topic of the word's tip, when its rule has a help file.
    void openHelpAt(int x, int y);

    // The character the last key press typed, until its character message comes.
    int keyCharacter = 0;
    int caretOn = 0;
    int caretPixels = 0;
    std::atomic<int> mappedLineHeight{0};
    std::atomic<int> mappedTextWidth{0};
    std::atomic<int> mappedCharWidth{0};
    std::atomic<int> mappedHorizontal{0};
    std::atomic<int> mappedVertical{0};
    std::atomic<int> mappedClientWidth{0};
    std::atomic<float> mappedScale{96.0f / 2540.0f};
    int rangeH = 0;
    int unitSize = 1;
    int rangeV = 0;
    // The idle watch's remembered values.
    int seenDigits = -1;
    int seenTextWidth = -1;
    int seenLongestLength = -1;
    int seenLineCount = -1;
    int watching = 0;
    int firstMeasure = 1;
    // How far accents rise above the font's ascent (logical units): rows are that much higher and
    // their text stands that much lower.
    int textRise = 0;
    // The text of the last tooltip answer; the tooltip reads it after the call.
    SString tipText;
    // Set while the tooltip is given its new text.
    int askingTip = 0;
    ColouringWatcher colouringWatcher{*this};
};
