// The editor control's editing operations: insert, delete, indent, text, clipboard with HTML, search, bookmarks
// and the wiring description of the head comments.
#include <algorithm>

#include "KIV_COLOREDIT/SColorEdit.h"
#include "KIV_COLOREDIT/SceLanguage.h"
#include "KIV_COLOREDIT_SYNTAX/SceRul.h"
#include "KIV_COLOREDIT_SYNTAX/SceStyle.h"
#include "KIV_COLOREDIT_SYNTAX/SceWiringDescription.h"
#include "KIV_UTIL/SStringList.h"
#include "gui/SClipboard.h"
#include "gui/SColorMap.h"

namespace {

// Characters (not bytes) in the first bytes of a UTF-8 text.
int charsIn(const SString& text, int bytes)
{
    int count = 0;
    for (int i = 0; i < bytes; ++i)
        count += SceLine::isCharStart(text.getBuffer(), i) ? 1 : 0;
    return count;
}

}  // namespace

void SColorEdit::insertText(const SString& text, int chainKind)
{
    if (text.isEmpty())
        return;
    document.undoList.record(cursor.row, 1, 1, chainKind);
    document.syntaxThread.stop();
    // A lone line feed breaks a line as CR LF and CR do: text from Linux programs uses it.
    SString normalised = text;
    normalised.replace("\r\n", "\r");
    normalised.replace("\n", "\r");
    // Appended, not assigned: pasted text never passes the localisation step.
    SStringList pieces;
    for (int start = 0;;) {
        int end = normalised.find('\r', start);
        int stop = end < 0 ? normalised.getLength() : end;
        pieces.getAt(pieces.add()).append(SString::fromBytes(normalised.getBuffer() + start, stop - start));
        if (end < 0)
            break;
        start = end + 1;
    }
    // The caret's line is cut once: the first piece joins its head, the last its tail, and the
    // lines between come in with one move.
    const SceLine& line = document.lines.getAt(cursor.row);
    int at = line.byteOffset(cursor.column);
    SString tail = line.mid(at);
    int last = pieces.getCount() - 1;
    int column = (last == 0 ? cursor.column : 0) + charsIn(pieces.getAt(last), pieces.getAt(last).getLength());
    SString first = line.left(at) + pieces.getAt(0);
    if (last == 0) {
        document.lines.setAt(cursor.row, first + tail);
    } else {
        pieces.getAt(last).append(tail);
        pieces.removeAt(0);
        document.lines.setAt(cursor.row, first);
        document.lines.replaceLines(cursor.row + 1, 0, pieces);
        document.lines.measureLongestLine();
        document.undoList.getLast(0)->linesAfter += last;
        colourLines(cursor.row, last + 1);
    }
    document.syntaxThread.restart();
    cursor.setPosition(cursor.row + last, column);
    if (last > 0)
        invalidateAll();
    else
        invalidateLines(cursor.row, 1, 1);
}

int SColorEdit::deleteSelection(int chainKind)
{
    if (!cursor.hasSelection)
        return 0;
    document.syntaxThread.stop();
    int fromRow, fromColumn, toRow, toColumn;
    cursor.getSelection(fromRow, fromColumn, toRow, toColumn);
    const SceLine& start = document.lines.getAt(fromRow);
    if (fromRow == toRow) {
        document.undoList.record(fromRow, 1, 1, chainKind);
        SString changed = start.left(start.byteOffset(fromColumn)) + start.mid(start.byteOffset(toColumn));
        document.lines.setAt(fromRow, changed);
        invalidateLines(fromRow, 1, 1);
    } else {
        document.undoList.record(fromRow, toRow - fromRow + 1, 1, chainKind);
        const SceLine& end = document.lines.getAt(toRow);
        SString joined = start.left(start.byteOffset(fromColumn)) + end.mid(end.byteOffset(toColumn));
        for (int row = toRow; row > fromRow; --row)
            document.lines.removeAt(row);
        document.lines.setAt(fromRow, joined);
        invalidateLines(fromRow, std::max(1, document.visibleLines), 1);
    }
    document.syntaxThread.restart();
    cursor.clearSelection();
    cursor.setPosition(fromRow, fromColumn);
    return 1;
}

void SColorEdit::deleteKey()
{
    const SceLine& line = document.lines.getAt(cursor.row);
    int row = cursor.row;
    if (cursor.column < line.getCharCount()) {
        document.undoList.record(row, 1, 1, 0);
        SString changed = line.left(line.byteOffset(cursor.column)) + line.mid(line.byteOffset(cursor.column + 1));
        document.lines.setAt(row, changed);
        invalidateLines(row, 1, 1);
    } else {
        if (row + 1 < document.lines.getCount()) {
            document.undoList.record(row, 2, 1, 0);
            document.lines.setAt(row, line + document.lines.getAt(row + 1));
            document.lines.removeAt(row + 1);
        }
        invalidateLines(row, document.lines.getCount() - row + 1, 1);
    }
    cursor.updateVisual();
    cursor.placeCaret();
}

void SColorEdit::backspaceKey()
{
    int row = cursor.row;
    if (cursor.column > 0) {
        document.undoList.record(row, 1, 1, 0);
        const SceLine& line = document.lines.getAt(row);
        --cursor.column;
        SString changed = line.left(line.byteOffset(cursor.column)) + line.mid(line.byteOffset(cursor.column + 1));
        document.lines.setAt(row, changed);
        invalidateLines(row, 1, 1);
    } else if (row > 0) {
        document.undoList.record(row - 1, 2, 1, 0);
        const SceLine& previous = document.lines.getAt(row - 1);
        cursor.column = previous.getCharCount();
        document.lines.setAt(row - 1, previous + document.lines.getAt(row));
        document.lines.removeAt(row);
        cursor.row = row - 1;
        invalidateLines(cursor.row, document.lines.getCount() - cursor.row + 1, 1);
    }
    cursor.updateVisual();
    cursor.placeCaret();
}

void SColorEdit::onTabKey()
{
    if (!cursor.hasSelection || cursor.row == cursor.anchorRow) {
        deleteSelection(0);
        insertText("\t", 0);
        return;
    }
    int fromRow, fromColumn, toRow, toColumn;
    int anchorFirst = cursor.getSelection(fromRow, fromColumn, toRow, toColumn);
    int& startColumn = anchorFirst ? cursor.anchorColumn : cursor.column;
    startColumn = 0;
    if (toColumn != 0) {
        toRow = std::min(toRow + 1, document.lines.getCount());
        (anchorFirst ? cursor.row : cursor.anchorRow) = toRow;
        (anchorFirst ? cursor.column : cursor.anchorColumn) = 0;
        if (toRow == document.lines.getCount()) {
            // The selection ends in the last row: it reaches that row's end.
            --toRow;
            (anchorFirst ? cursor.row : cursor.anchorRow) = toRow;
            (anchorFirst ? cursor.column : cursor.anchorColumn) = document.lines.getAt(toRow).getCharCount();
            ++toRow;
        }
    }
    int width = document.tabStops.getCount() > 0 ? document.tabStops.getAt(0) : 4;
    int shift = isKeyDown(VK_SHIFT);
    // What a row loses to the outdent: one leading tab or up to one tab stop of blanks.
    auto outdent = [&](const SceLine& line) {
        if (line.isEmpty())
            return 0;
        if (line.getBuffer()[0] == '\t')
            return 1;
        int cut = 0;
        while (cut < width && cut < line.getLength() && line.getBuffer()[cut] == ' ')
            ++cut;
        return cut;
    };
    int changes = !shift;
    for (int row = fromRow; row < toRow && !changes; ++row)
        changes = outdent(document.lines.getAt(row)) > 0;
    // A block's indentation is one undo step and marks the text changed; no change, no step.
    if (changes)
        document.undoList.record(fromRow, toRow - fromRow, toRow - fromRow, 0);
    for (int row = fromRow; row < toRow && changes; ++row) {
        const SceLine& line = document.lines.getAt(row);
        if (!shift)
            document.lines.setAt(row, "\t" + line);
        else if (int cut = outdent(line))
            document.lines.setAt(row, line.mid(cut));
    }
    invalidateLines(fromRow, toRow - fromRow, 1);
    cursor.updateVisual();
    cursor.placeCaret();
}

void SColorEdit::setText(const SString& text)
{
    document.syntaxThread.stop();
    document.lines.removeAll();
    SString plain = text;
    plain.replace("\r", "");
    document.lines.setText(plain, "\n");
    if (document.lines.getCount() == 0)
        document.lines.add();
    document.undoList.removeAll();
    document.syntaxThread.restart();
    colourLines(0, -1);
    document.lines.measureLongestLine();
    cursor.setPosition(0, 0);
    cursor.clearSelection();
    setScrollPos(0, 0, 0);
    setScrollPos(1, 0, 0);
    highlightLine(-1, 0);
    document.markedBlock.shown = 0;
    document.arrow.hide(0);
    updateMetrics(0);
    invalidateAll();
}

SString SColorEdit::getSelectedText()
{
    if (!cursor.hasSelection)
        return SString();
    int fromRow, fromColumn, toRow, toColumn;
    cursor.getSelection(fromRow, fromColumn, toRow, toColumn);
    return document.lines.getText(fromRow, fromColumn, toRow, toColumn);
}

SString SColorEdit::getWiringDescription(const SString& config, const SString& iniFile, const SString& keyPattern,
                                         SString& errors)
{
    return SceWiringDescription::getWiringDescription(document.lines, config, iniFile, keyPattern, errors);
}

SString SColorEdit::exportHtml(int selectionOnly)
{
    SString out = "<SPAN style='font-family:\"" + document.fontName + "\";font-size:" +
                  SString::fromInt(document.fontSize) + "pt;'>\r\n";
    int fromRow = 0, fromColumn = 0;
    int toRow = document.lines.getCount() - 1;
    int toColumn = document.lines.getAt(toRow).getCharCount();
    if (selectionOnly)
        cursor.getSelection(fromRow, fromColumn, toRow, toColumn);
    int currentFore = textColor, currentBack = backColor;
    bool open = false;
    std::lock_guard<std::recursive_mutex> guard(document.lines.getMutex());
    for (int row = fromRow; row <= toRow; ++row) {
        const SceLine& line = document.lines.getAt(row);
        SString m;
        int position = row == fromRow ? fromColumn : 0;
        int visual = 0, x = 0;
        int length = line.getCharCount();
        while (position < length && (row != toRow || position < toColumn)) {
            const SceRul* rule = line.rules.getRulAt(position);
            int fore = textColor, back = backColor;
            if (rule && rule->style) {
                fore = rule->style->foreground;
                back = rule->style->background;
            }
            if (fore != currentFore || back != currentBack) {
                currentFore = fore;
                currentBack = back;
                if (open)
                    m += "</SPAN>";
                m += "<SPAN style='color:" + SColorMap::toHtml(fore) + ";background:" + SColorMap::toHtml(back) + "'>";
                open = true;
            }
            unsigned int c = line.codeAt(position);
            int old = visual;
            cursor.stepVisual(row, position, visual, x);
            if (c == '\t')
                m.appendRepeated("&nbsp;", visual - old);
            else if (c == ' ')
                m += "&nbsp;";
            else
                m += SString::htmlEntity(static_cast<int>(c));
        }
        out += m + "<br>\r\n";
    }
    if (open)
        out += "</SPAN>";
    out += "</SPAN>";
    return out;
}

int SColorEdit::copy()
{
    if (!cursor.hasSelection)
        return 0;
    SString text = getSelectedText();
    // Shift pressed alone anchors an empty selection: nothing is copied and the clipboard stays.
    if (text.isEmpty())
        return 0;
    setWaitCursor(1);
    SClipboard::empty();
    SClipboard::setText(text);
    SClipboard::setHtml(exportHtml(1), "<HTML><HEAD><TITLE></TITLE></HEAD><BODY>\r\n", "</BODY></HTML>");
    setWaitCursor(0);
    return 1;
}

void SColorEdit::cut()
{
    if (copy())
        deleteSelection(0);
}

void SColorEdit::paste()
{
    int chain = 1;
    if (cursor.hasSelection) {
        deleteSelection(1);
        chain = 2;
    }
    insertText(SClipboard::getText(), chain);
}

void SColorEdit::selectAll()
{
    cursor.selectAll();
    invalidateAll();
}

void SColorEdit::undo()
{
    document.syntaxThread.stop();
    document.undoList.undo();
    document.syntaxThread.restart();
    colourLines(0, -1);
    invalidateAll();
}

int SColorEdit::formatSource(int dryRun)
{
    if (document.language)
        return document.language->formatSource(dryRun);
    if (!dryRun)
        messageBox("Leider steht für dieses Dateiformat keine Ausrichtfunktion zur Verfügung.", "Quelltext ausrichten",
                   MB_ICONINFORMATION);
    return 0;
}

int SColorEdit::search(char mode, int direction, const SString& searchText, const SString& replaceText,
                       int caseSensitive)
{
    int ignoreCase = caseSensitive ? 0 : 1;
    // Replace honours "ignore case" as the search does.
    if (mode == 'r' && cursor.hasSelection && getSelectedText().compare(searchText, ignoreCase) == 0) {
        deleteSelection(0);
        insertText(replaceText, 0);
    }
    if (mode != 's' && mode != 'r')
        return 0;
    SString text;
    int baseRow = 0, baseColumn = 0, found = -1;
    if (direction == 0) {
        text = document.lines.getText(cursor.row, cursor.column, -1, -1);
        baseRow = cursor.row;
        baseColumn = cursor.column;
        found = text.find(searchText, 0, ignoreCase);
    } else if (direction == 1) {
        text = document.lines.getText(0, 0, cursor.row, std::max(0, cursor.column - 1));
        found = text.findReverse(searchText, ignoreCase);
    } else {
        text = document.lines.join("\r\n");
        found = text.find(searchText, 0, ignoreCase);
    }
    if (found < 0) {
        SString message;
        message.format("Der gesuchte Text '%s' wurde nicht gefunden.", searchText.getBuffer());
        messageBox(message, "Nicht gefunden", MB_ICONINFORMATION);
        return 0;
    }
    cursor.selectRange(charsIn(text, found), charsIn(searchText, searchText.getLength()), baseRow, baseColumn);
    scrollToCursor();
    invalidateAll();
    return 1;
}

void SColorEdit::onSearchRequest()
{
    search(searchDialog.mode, searchDialog.direction & 0x0F, searchDialog.searchText, searchDialog.replaceText,
           searchDialog.caseSensitive);
}

void SColorEdit::showSearchDialog(int search)
{
    searchDialog.runCommand(search ? 1 : 2);
}

void SColorEdit::bookmarkCommand(int previousOrAll, int change)
{
    int count = document.lines.getCount();
    if (change) {
        if (previousOrAll) {
            for (int row = 0; row < count; ++row)
                document.lines.getAt(row).bookmark = 0;
            invalidateAll();
            return;
        }
        SceLine& line = document.lines.getAt(cursor.row);
        if (!line.bookmark) {
            line.bookmark = 1;
            line.bookmarkColumn = cursor.column;
            line.bookmarkViewRow = cursor.row - getFirstVisibleLine();
        } else {
            line.bookmark = 0;
        }
        invalidateLines(cursor.row, 1, 1);
        return;
    }
    int found = -1;
    for (int step = 1; step <= count && found < 0; ++step) {
        int row = ((previousOrAll ? cursor.row - step : cursor.row + step) % count + count) % count;
        if (document.lines.getAt(row).bookmark && (row != cursor.row || count == 1))
            found = row;
    }
    if (found < 0)
        return;
    const SceLine& line = document.lines.getAt(found);
    cursor.clearSelection();
    setScrollPos(1, std::max(0, (found - line.bookmarkViewRow) * document.charSize.height), 0);
    setScrollPos(0, 0, 0);
    cursor.setPosition(found, line.bookmarkColumn);
    scrollToCursor();
    invalidateAll();
}
