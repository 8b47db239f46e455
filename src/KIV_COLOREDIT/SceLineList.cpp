// The text of one editor as a list of lines.
#include "KIV_COLOREDIT/SceLineList.h"

#include <algorithm>
#include <cstring>

#include "KIV_COLOREDIT_SYNTAX/SceRul.h"
#include "KIV_UTIL/SRegExp.h"

using Guard = std::lock_guard<std::recursive_mutex>;

SceLineList::SceLineList() = default;

SceLineList::~SceLineList()
{
    removeAll();
}

const char* SceLineList::className() const
{
    return "SceLineList";
}

void SceLineList::onChange(int index)
{
    if (count == 0) {
        longestLength = 0;
        longestLengthLine = -1;
    }
    if (index >= count || count == 0)
        return;
    if (widthHeld) {
        widthStale = 1;
        return;
    }
    if (index >= 0) {
        int length = items[index]->getCharCount();
        // The exact longest length grows at once; when its line gets shorter the lines are measured.
        bool longestShrank = index == longestLengthLine && length < longestLength;
        if (length >= longestLength) {
            longestLength = length;
            longestLengthLine = index;
        }
        if (!longestShrank && (index != longestLine || length >= textWidth)) {
            if (length > textWidth) {
                textWidth = length + 40;
                longestLine = index;
            }
            return;
        }
    }
    measureLongestLine();
}

void SceLineList::measureLongestLine()
{
    Guard guard(mutex);
    int longest = -1;
    longestLine = 0;
    for (int i = 0; i < count; ++i) {
        int length = items[i]->getCharCount();
        if (length > longest) {
            longest = length;
            longestLine = i;
        }
    }
    longestLength = longest < 0 ? 0 : longest;
    longestLengthLine = longest < 0 ? -1 : longestLine;
    textWidth = longestLength + 40;
}

void SceLineList::holdWidth(int hold)
{
    widthHeld = hold;
    if (!hold && widthStale)
        measureLongestLine();
    widthStale = 0;
}

int SceLineList::setAt(int index, const SString& text)
{
    Guard guard(mutex);
    if (!checkIndex(index, count - 1, "getAt"))
        return 0;
    items[index]->setText(text);
    onChange(index);
    return 1;
}

int SceLineList::insertAt(int index)
{
    Guard guard(mutex);
    if (!checkIndex(index, count, "insertAt"))
        return -1;
    SceLine* line = new SceLine();
    openSlot(index, line);
    if (index <= longestLengthLine)
        ++longestLengthLine;
    onChange(index);
    return index;
}

int SceLineList::insertAt(int index, const SString& text)
{
    Guard guard(mutex);
    if (insertAt(index) < 0)
        return -1;
    if (!setAt(index, text))
        return -2;
    onChange(index);
    return index;
}

int SceLineList::add()
{
    return insertAt(count);
}

int SceLineList::add(const SString& text)
{
    return insertAt(count, text);
}

void SceLineList::removeAt(int index)
{
    Guard guard(mutex);
    if (!checkIndex(index, count - 1, "removeAt"))
        return;
    delete items[index];
    closeSlot(index);
    onChange(-1);
}

void SceLineList::removeAll()
{
    Guard guard(mutex);
    for (int i = 0; i < count; ++i)
        delete items[i];
    count = 0;
    fitSlotBlock(items, capacity, 0);
    onChange(-1);
}

void SceLineList::replaceLines(int first, int removeCount, SStringList& texts)
{
    Guard guard(mutex);
    first = std::clamp(first, 0, count);
    removeCount = std::clamp(removeCount, 0, count - first);
    int added = texts.getCount();
    for (int i = first; i < first + removeCount; ++i)
        delete items[i];
    int newCount = count - removeCount + added;
    if (added != removeCount) {
        if (newCount > count)
            fitSlotBlock(items, capacity, newCount);
        std::memmove(items + first + added, items + first + removeCount,
                     sizeof(SceLine*) * static_cast<size_t>(count - first - removeCount));
        if (newCount < count)
            fitSlotBlock(items, capacity, newCount);
    }
    for (int i = 0; i < added; ++i)
        items[first + i] = new SceLine(texts.getAt(i));
    count = newCount;
}

int SceLineList::setText(const SString& text, const SString& separator)
{
    Guard guard(mutex);
    removeAll();
    const char* bytes = text;
    int length = text.getLength();
    int sepLength = separator.getLength();
    // Counted first, so that the list takes its slots in one step, however many lines come.
    int lines = 1;
    for (int at = sepLength > 0 ? text.find(separator, 0) : -1; at >= 0; at = text.find(separator, at + sepLength))
        ++lines;
    fitSlotBlock(items, capacity, lines);
    int from = 0;
    for (int i = 0; i < lines; ++i) {
        int at = i + 1 < lines ? text.find(separator, from) : length;
        items[count++] = new SceLine(SString::fromBytes(bytes + from, at - from));
        from = at + sepLength;
    }
    measureLongestLine();
    return lines;
}

SString SceLineList::join(const SString& separator) const
{
    SString text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text.append(separator);
        text.append(*items[i]);
    }
    return text;
}

SString SceLineList::getText(int fromRow, int fromColumn, int toRow, int toColumn) const
{
    SString text;
    int lastRow = toRow == -1 || toRow > count - 1 ? count - 1 : toRow;
    for (int row = fromRow; row <= lastRow; ++row) {
        if (row < 0)
            continue;
        const SceLine& line = *items[row];
        if (row > fromRow)
            text.append("\r\n");
        if (row == fromRow) {
            if (row == lastRow && toColumn != -1)
                text.append(line.getChars(fromColumn, toColumn - fromColumn < 0 ? 0 : toColumn - fromColumn));
            else
                text.append(line.getChars(fromColumn));
        } else if (row == lastRow) {
            text.append(toColumn == -1 ? line.getChars(0) : line.getChars(0, toColumn));
        } else {
            text.append(line);
        }
    }
    return text;
}

int SceLineList::getTextLength() const
{
    int length = 0;
    for (int i = 0; i < count; ++i)
        length += items[i]->getCharCount() + 2;
    return length;
}

void SceLineList::offsetToPosition(int& row, int& column, int offset, int startRow, int startColumn) const
{
    row = startRow;
    int rest = offset + startColumn;
    while (row >= 0 && row < count) {
        int length = items[row]->getCharCount();
        if (length >= rest)
            break;
        rest -= length + 2;
        ++row;
    }
    column = rest;
}

int SceLineList::find(const SString& pattern, int& row, int& column, int skipComments)
{
    if (count == 0)
        return 0;
    int atRow = std::clamp(row, 0, count);
    if (atRow == count)
        return 0;
    SRegExp expression;
    if (!expression.setPattern(pattern))
        return 0;
    int from = items[atRow]->byteOffset(std::max(column, 0));
    for (; atRow < count; ++atRow, from = 0) {
        const SceLine& line = *items[atRow];
        if (line.getLength() == 0)
            continue;
        int at = expression.findOne(line, from);
        if (at < 0)
            continue;
        int atColumn = line.columnAt(at);
        if (skipComments) {
            std::lock_guard<std::recursive_mutex> guard(mutex);
            SceRul* rule = atColumn < line.rules.getCount() ? line.rules.getBuffer()[atColumn] : nullptr;
            if (rule && rule->isComment)
                continue;
        }
        row = atRow;
        column = atColumn;
        return 1;
    }
    return 0;
}

int SceLineList::isWordChar(unsigned int c)
{
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_')
        return 1;
    switch (c) {
    case 0xE4: case 0xF6: case 0xFC: case 0xC4: case 0xD6: case 0xDC: case 0xDF:
        return 1;
    default:
        return 0;
    }
}

int SceLineList::getWordAt(int row, int column, int* start, int* end, SString* word) const
{
    int from = 0;
    int to = 0;
    if (row >= 0 && row < count) {
        const SceLine& line = *items[row];
        int length = line.getCharCount();
        if (column > length)
            column = length;
        if (column < 0)
            column = 0;
        from = column;
        while (from > 0 && isWordChar(line.codeAt(from - 1)))
            --from;
        to = column;
        while (to < length && isWordChar(line.codeAt(to)))
            ++to;
        if (word)
            *word = line.getChars(from, to - from);
    } else if (word) {
        *word = SString();
    }
    if (start)
        *start = from;
    if (end)
        *end = to;
    return to - from;
}

void SceLineList::forgetRules()
{
    Guard guard(mutex);
    for (int i = 0; i < count; ++i) {
        SceLine& line = *items[i];
        line.rules.removeAll();
        line.startRule = nullptr;
        line.endRule = nullptr;
        line.dirty = 1;
    }
}

SceColourLines::Colouring SceLineList::getColouring(int index)
{
    SceLine& line = *items[index];
    return {line.startRule, line.endRule, line.dirty};
}

int SceLineList::findDirty(int first, int end) const
{
    while (first < end && !items[first]->dirty)
        ++first;
    return first;
}

int SceLineList::setCells(int index, SceRul* const* rules, int ruleCount)
{
    SceLineRules& cells = items[index]->rules;
    int changed = 0;
    const int kept = std::min(ruleCount, cells.getCount());
    for (int i = 0; i < kept; ++i) {
        if (cells.getAt(i) != rules[i]) {
            cells.getAt(i) = rules[i];
            changed = 1;
        }
    }
    if (ruleCount > kept) {
        cells.append(rules + kept, ruleCount - kept);
        changed = 1;
    }
    return changed;
}

void SceLineList::setBookmarks(const SString& text)
{
    SString rest = SString::fromBytes(text, text.getLength());
    while (!rest.isEmpty()) {
        SString entry = rest.cutToken("'");
        int fields[3] = {};
        for (int& field : fields)
            field = entry.cutToken(",").toInt();
        if (fields[0] >= 0 && fields[0] < count) {
            // A stored state may not fit the text: the column stays inside the line, and the
            // line lies no further below the view's first line than there are lines above it.
            SceLine& line = *items[fields[0]];
            line.bookmark = 1;
            line.bookmarkColumn = std::clamp(fields[1], 0, line.getCharCount());
            line.bookmarkViewRow = std::clamp(fields[2], 0, fields[0]);
        }
    }
}

SString SceLineList::getBookmarks() const
{
    SString text;
    for (int i = 0; i < count; ++i) {
        const SceLine& line = *items[i];
        if (!line.bookmark)
            continue;
        if (!text.isEmpty())
            text.append("'");
        text.appendFormat("%d,%d,%d", i, line.bookmarkColumn, line.bookmarkViewRow);
    }
    return text;
}
