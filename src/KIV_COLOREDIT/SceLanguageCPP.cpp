// The C plug-in.
#include "KIV_COLOREDIT/SceLanguageCPP.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "KIV_COLOREDIT/SceCursor.h"
#include "KIV_COLOREDIT/SceData.h"
#include "KIV_COLOREDIT/SceEditorView.h"
#include "KIV_COLOREDIT_SYNTAX/SceRul.h"
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_UTIL/SStringList.h"
#include "gui/SColorMap.h"

using Guard = std::lock_guard<std::recursive_mutex>;

namespace {

// Partner and direction of a brace character; partner 0: none.
void bracePartner(unsigned int c, unsigned int& partner, int& direction)
{
    static const char pairs[] = "()<>[]{}";
    partner = 0;
    direction = 1;
    for (int i = 0; pairs[i]; ++i) {
        if (static_cast<unsigned char>(pairs[i]) == c) {
            partner = static_cast<unsigned char>(pairs[i ^ 1]);
            direction = i % 2 == 0 ? 1 : -1;
        }
    }
}

SString tabs(int count)
{
    SString text;
    for (int i = 0; i < count; ++i)
        text.append("\t");
    return text;
}

SString leftTrimmed(const SString& text)
{
    SString copy;
    copy.append(text);
    copy.trimLeft();
    return copy;
}

int isStackChar(unsigned int c)
{
    return c == '\\' || c == '\'' || c == '"' || c == '(' || c == ')';
}

// The nesting rule: a backslash escapes the next character, quotes pair up, parentheses nest.
void nest(std::vector<unsigned int>& stack, unsigned int c)
{
    unsigned int top = stack.empty() ? 0 : stack.back();
    if (!isStackChar(c) && top != '\\')
        return;
    if (top == '\\' || (top == '(' && c == ')') || (top == c && c != '('))
        stack.pop_back();
    else
        stack.push_back(c);
}

// A line as code points with the comment flag of each.
struct ScannedLine {
    std::vector<unsigned int> chars;
    std::vector<char> comment;
};

ScannedLine scan(const SceLine& line)
{
    ScannedLine scanned;
    int count = line.getCharCount();
    const char* text = line.getBuffer();
    int pos = 0;
    for (int column = 0; column < count; ++column) {
        unsigned int c = static_cast<unsigned char>(text[pos]);
        if (c >= 0x80)
            c = line.codeAt(column);
        scanned.chars.push_back(c);
        SceRul* rule = column < line.rules.getCount() ? line.rules.getBuffer()[column] : nullptr;
        scanned.comment.push_back(rule && rule->isComment ? 1 : 0);
        do
            ++pos;
        while (pos < line.getLength() && !SceLine::isCharStart(text, pos));
    }
    return scanned;
}

}  // namespace

void SceLanguageCPP::loadSetup(const SString& schemaFile)
{
    SceLanguage::loadSetup(schemaFile);
    braceRule = nullptr;
    if (!document)
        return;
    {
        Guard guard(document->lines.getMutex());
        SceRulList& rules = document->syntaxThread.rules;
        for (int i = 0; i < rules.getCount(); ++i)
            if (rules.getAt(i).flags & SceRul::isBraceFlag)
                braceRule = &rules.getAt(i);
    }
    if (!braceRule)
        return;
    SFileIni ini;
    SString path = schemaPath(schemaFile);
    if (path.isEmpty() || !ini.open(path, 0, 1))
        return;
    document->markedBlock.colour = colorMap.getColor(ini.getValue("setup", "braceBackColor", "240,240,240"));
    document->markedBlock.twoPointsOnly = ini.getValue("setup", "braceMarkAsBlock", 1) == 0 ? 1 : 0;
}

int SceLanguageCPP::isBraceAt(int row, int column)
{
    SceLineList& lines = document->lines;
    Guard guard(lines.getMutex());
    if (!braceRule || row < 0 || row >= lines.getCount() || column < 0)
        return 0;
    const SceLine& line = lines.getAt(row);
    if (column >= line.rules.getCount() || column >= line.getCharCount())
        return 0;
    return line.rules.getBuffer()[column] == braceRule ? 1 : 0;
}

int SceLanguageCPP::findBrace(int& row, int& column, int direction)
{
    if (direction != 1 && direction != -1)
        return 0;
    SceLineList& lines = document->lines;
    Guard guard(lines.getMutex());
    while (row >= 0 && row < lines.getCount()) {
        int length = lines.getAt(row).getCharCount();
        if (column >= 0 && column < length && isBraceAt(row, column))
            return 1;
        column += direction;
        if (direction > 0 && column >= length) {
            ++row;
            column = 0;
        } else if (direction < 0 && column < 0) {
            --row;
            column = row >= 0 ? lines.getAt(row).getCharCount() - 1 : 0;
        }
    }
    return 0;
}

void SceLanguageCPP::onCursorMoved()
{
    if (!document || !cursor)
        return;
    SceLineList& lines = document->lines;
    SceMarkedBlock& block = document->markedBlock;
    Guard guard(lines.getMutex());
    int row = cursor->row;
    int column = cursor->column;
    if (!isBraceAt(row, column) && column > 0)
        --column;
    unsigned int partner = 0;
    int direction = 1;
    int found = 0;
    int matchRow = row, matchColumn = column;
    if (isBraceAt(row, column)) {
        unsigned int c = lines.getAt(row).codeAt(column);
        bracePartner(c, partner, direction);
        int depth = 0;
        while (partner) {
            matchColumn += direction;
            if (direction > 0 && matchColumn >= lines.getAt(matchRow).getCharCount()) {
                ++matchRow;
                matchColumn = 0;
            } else if (direction < 0 && matchColumn < 0) {
                if (--matchRow < 0)
                    break;
                matchColumn = lines.getAt(matchRow).getCharCount() - 1;
            }
            if (!findBrace(matchRow, matchColumn, direction))
                break;
            unsigned int x = lines.getAt(matchRow).codeAt(matchColumn);
            if (x == partner) {
                if (depth == 0) {
                    found = 1;
                    break;
                }
                --depth;
            } else if (x == c) {
                ++depth;
            }
        }
    }
    if (found) {
        int oldStart = block.startRow;
        int oldEnd = block.endRow;
        block.set(row, column, matchRow, matchColumn);
        block.shown = 1;
        int first = std::min(oldStart, block.startRow);
        int last = std::max(oldEnd, block.endRow);
        if (editor)
            editor->invalidateLines(first, last - first + 1, 0);
    } else if (block.shown) {
        block.shown = 0;
        if (editor)
            editor->invalidateLines(block.startRow, block.endRow - block.startRow + 1, 0);
    }
}

SString SceLanguageCPP::reindent()
{
    SceLineList& lines = document->lines;
    Guard guard(lines.getMutex());
    int level = 0, continuation = 0, savedContinuation = 0, blockExtra = 0, oneShot = 0, split = 1;
    std::vector<unsigned int> stack;
    SString output;
    int lineCount = lines.getCount();
    std::vector<ScannedLine> scanned(static_cast<size_t>(lineCount));
    for (int row = 0; row < lineCount; ++row)
        scanned[static_cast<size_t>(row)] = scan(lines.getAt(row));

    // Decides at a "{" whether its block is split over lines.
    auto lookAhead = [&](int row, int column) {
        std::vector<unsigned int> own;
        for (int r = row, k = column + 1; r < lineCount; ++r, k = 0) {
            const ScannedLine& line = scanned[static_cast<size_t>(r)];
            for (; k < static_cast<int>(line.chars.size()); ++k) {
                if (line.comment[static_cast<size_t>(k)])
                    continue;
                unsigned int c = line.chars[static_cast<size_t>(k)];
                nest(own, c);
                if (!own.empty())
                    continue;
                if (c == ';' || c == '{')
                    return;
                if (c == '}') {
                    split = 0;
                    oneShot = -1;
                    return;
                }
            }
        }
    };

    for (int row = 0; row < lineCount; ++row) {
        const SceLine& text = lines.getAt(row);
        const ScannedLine& line = scanned[static_cast<size_t>(row)];
        int length = static_cast<int>(line.chars.size());
        SStringList pieces;
        auto addPiece = [&pieces](const SString& piece) { pieces.getAt(pieces.add()).append(piece); };
        int emitStart = 0, atLineStart = 1, statementEnded = 1;
        unsigned int lastSignificant = 0;
        for (int k = 0; k < length; ++k) {
            unsigned int ch = line.chars[static_cast<size_t>(k)];
            if (ch == ' ' || ch == '\t' || line.comment[static_cast<size_t>(k)])
                continue;
            if (atLineStart && ch == '#')
                break;
            nest(stack, ch);
            if (!stack.empty())
                continue;
            lastSignificant = ch;
            if (ch == '{') {
                lookAhead(row, k);
                if (continuation > 0)
                    --continuation;
                if (split == 1) {
                    blockExtra = continuation;
                    continuation = 0;
                }
                int units = blockExtra + level + continuation;
                if (split == 1) {
                    if (!atLineStart)
                        addPiece(tabs(units) + leftTrimmed(text.getChars(emitStart, k - emitStart)));
                    addPiece(tabs(units) + "{");
                    emitStart = k + 1;
                }
                ++level;
                statementEnded = 1;
            } else if (ch == '}') {
                --level;
                continuation = 0;
                int units = blockExtra + level + continuation;
                blockExtra = 0;
                if (split == 1) {
                    if (!atLineStart)
                        addPiece(tabs(units) + leftTrimmed(text.getChars(emitStart, k - emitStart)));
                    if (k + 1 < length && line.chars[static_cast<size_t>(k + 1)] == ';') {
                        addPiece(tabs(units) + "};");
                        emitStart = k + 2;
                    } else {
                        addPiece(tabs(units) + "}");
                        emitStart = k + 1;
                    }
                }
                split = 1;
                oneShot = 0;
                statementEnded = 1;
            } else {
                statementEnded = ch == ';' ? 1 : 0;
            }
            atLineStart = 0;
        }
        if (emitStart < length) {
            SString rest = leftTrimmed(text.getChars(emitStart));
            if (rest.find("else") >= 0 && continuation == 0) {
                continuation = savedContinuation - 1;
                savedContinuation = 0;
            }
            if (!(atLineStart && rest.isEmpty())) {
                rest.insert(0, tabs(blockExtra + level + continuation + oneShot));
                oneShot = 0;
            }
            addPiece(rest);
        }
        if (!atLineStart) {
            if (statementEnded) {
                if (lastSignificant != '{' && continuation > 0) {
                    savedContinuation = continuation;
                    continuation = 0;
                }
            } else if (split == 1 && lastSignificant != ':') {
                ++continuation;
            }
        }
        output.append(pieces.join("\r\n"));
        output.append("\r\n");
    }
    if (output.endsWith("\r\n"))
        output.remove(output.getLength() - 2, 2);
    if (!output.endsWith("\r\n"))
        output.append("\r\n");
    while (output.replace("\r\n\r\n\r\n", "\r\n\r\n") > 0) {
    }
    return output;
}

int SceLanguageCPP::formatSource(int dryRun)
{
    if (!document)
        return 0;
    for (int pauses = 0; document->syntaxThread.isRunning(); ++pauses) {
        debug.print("waiting ...");
        if (pauses == 5 || !editor) {
            debug.print("Abbruch der automatischen Einrückung. Da Syntax-Thread nicht beendet wird.");
            return 0;
        }
        editor->pumpMessages(100);
    }
    debug.print("coloring completed");

    SceLineList& lines = document->lines;
    SString output = reindent();
    SString current = lines.join("\r\n");
    int result = current.getLength() > 2 && output != current ? 3 : 0;
    if (dryRun || result != 3)
        return result;

    int horizontal = editor ? editor->getScrollPos(0) : 0;
    int vertical = editor ? editor->getScrollPos(1) : 0;
    int row = cursor ? cursor->row : 0;
    int column = cursor ? cursor->column : 0;
    int newCount = 1;
    for (int at = output.find("\r\n"); at >= 0; at = output.find("\r\n", at + 2))
        ++newCount;
    document->undoList.record(0, lines.getCount(), newCount, 0);
    lines.setText(output, "\r\n");
    document->syntaxThread.restart();
    if (editor)
        editor->colourLines(0, -1);
    lines.measureLongestLine();
    if (cursor)
        cursor->clearSelection();
    if (editor) {
        editor->setScrollPos(0, horizontal, 1);
        editor->setScrollPos(1, vertical, 1);
    }
    if (cursor)
        cursor->setPosition(row, column);
    if (editor)
        editor->highlightLine(-1, 0);
    document->markedBlock.shown = 0;
    document->arrow.hide(0);
    if (editor)
        editor->invalidateAll();
    return result;
}

int SceLanguageCPP::checkIncludeHeader(SString& text)
{
    if (!document)
        return -1;
    SString trimmed = text;
    trimmed.trim();
    SStringList headers;
    headers.split(trimmed, "\r\n");
    debug.print("SceLanguageCPP::checkIncludeHeader(..) inhalt:" + trimmed);
    SceLineList& lines = document->lines;
    for (int i = 0; i < headers.getCount();) {
        SString header = headers.getAt(i);
        header.trim();
        if (header.isEmpty()) {
            ++i;
            continue;
        }
        SString line = "#include\t<";
        line.append(header);
        line.append(">");
        headers.getAt(i) = SString();
        headers.getAt(i).append(line);
        // The header name is matched as it stands, never as a pattern of its own.
        SString name = literalPattern(header);
        SString pattern = "%#include[ \\t]+<";
        pattern.append(name);
        pattern.append(">|#include[ \\t]+\\\"");
        pattern.append(name);
        pattern.append("\\\"%");
        debug.print("suchen:" + pattern + ":");
        int row = 0, column = 0;
        if (lines.find(pattern, row, column, 1)) {
            debug.print("gefunden:" + headers.getAt(i) + ":");
            headers.removeAt(i);
        } else {
            ++i;
        }
    }
    text = headers.join("\r\n");
    int result = insertionRow("#include");
    debug.print("FERTIG ##### " + text);
    return result;
}

int SceLanguageCPP::checkDeclarations(SString& text)
{
    return checkLines(text, "#include");
}
