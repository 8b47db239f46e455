// The text of one editor as a list of owned lines, with the whole-text operations of the editor and its plug-ins.
#pragma once

#include <mutex>

#include "KIV_COLOREDIT/SceLine.h"
#include "KIV_COLOREDIT_SYNTAX/SceColourLines.h"
#include "KIV_UTIL/SList.h"
#include "KIV_UTIL/SString.h"
#include "KIV_UTIL/SStringList.h"

// Threads. The user-interface thread owns the text and the list's structure; the colouring
// thread reads them and writes the colouring fields of the lines. getMutex() guards:
//   - the list's structure (count, items) and every line's text,
//   - every line's rule cells, startRule, endRule and dirty flag,
//   - the colouring thread's rule set (rules, their words and styles).
// Every member below that changes the list or a line takes the mutex itself; it is recursive,
// so a caller may hold it around several calls.
// The colouring thread holds the mutex while it colours one line (reading the line count, the
// text, the previous line's endRule and the rules; writing cells, startRule, endRule, dirty) and
// releases it between lines. It keeps no SceLine reference and no rule pointer across a release:
// after relocking it checks the index against getCount() and takes the start rule from the
// previous line's endRule anew, since lines may have been removed or the schema replaced
// meanwhile. It calls the editor's repaint request without holding the mutex.
// The user-interface thread holds the mutex to read rule cells, startRule, endRule or dirty
// (painting, plug-ins), and for a schema load: with the mutex held it calls forgetRules() and
// only then deletes the old rules. It reads line texts without the mutex (only it writes them).
class SceLineList : public SList<SceLine*>, public SceColourLines {
public:
    SceLineList();
    ~SceLineList() override;

    const char* className() const override;
    // Keeps textWidth and longestLine; index -1 after a removal.
    virtual void onChange(int index);

    std::recursive_mutex& getMutex() const override { return mutex; }
    // The colouring thread's and the wiring description's view of the lines.
    int getLineCount() const override { return count; }
    const SString& getLineText(int index) const override { return *items[index]; }
    Colouring getColouring(int index) override;
    int findDirty(int first, int end) const override;
    int setCells(int index, SceRul* const* rules, int count) override;

    // No index check: callers keep to 0..count-1.
    SceLine& getAt(int index) { return *items[index]; }
    const SceLine& getAt(int index) const { return *items[index]; }
    int setAt(int index, const SString& text);
    int insertAt(int index);
    // -2 when the text could not be set.
    int insertAt(int index, const SString& text);
    int add();
    int add(const SString& text);
    void removeAt(int index);
    void removeAll();
    // Replaces removeCount lines from first by new lines of texts in one move (undo of large
    // changes); textWidth is left to the caller's measureLongestLine.
    void replaceLines(int first, int removeCount, SStringList& texts);

    // Replaces the list by the pieces of text between separators; the number of lines made.
    int setText(const SString& text, const SString& separator);
    SString join(const SString& separator) const;
    // Text between two positions, lines joined by "\r\n"; toRow -1: the last line, toColumn
    // -1: to the end of the last row.
    SString getText(int fromRow, int fromColumn, int toRow, int toColumn) const;
    // Characters of the whole text, two for every line break.
    int getTextLength() const;
    void offsetToPosition(int& row, int& column, int offset, int startRow, int startColumn) const;
    void measureLongestLine();
    // While held, changes leave textWidth alone; the release measures once. For operations
    // that change many lines, where measuring after each would cost a scan per line.
    void holdWidth(int hold);
    // The next match of an SRegExp pattern at or after (row, column), line by line; with
    // skipComments a line whose first match starts in a comment rule is passed over. 1 and the
    // match's start, or 0.
    int find(const SString& pattern, int& row, int& column, int skipComments);
    // Length of the word around column; start, end and word are filled when given.
    int getWordAt(int row, int column, int* start, int* end, SString* word) const;
    static int isWordChar(unsigned int c);

    // Marks every line for colouring and drops every rule pointer the lines hold; called with
    // the mutex held before the rules they point to are deleted.
    void forgetRules() override;

    // Bookmarks as "row,column,viewRow" entries joined by "'".
    void setBookmarks(const SString& text);
    SString getBookmarks() const;

    // Horizontal extent in characters: the longest line's length plus 40.
    int textWidth = 0;
    // The line that last set textWidth.
    int longestLine = 0;
    // The longest line's length in characters, kept exact at every change (textWidth follows a
    // line that grows only when it passes it).
    int longestLength = 0;

private:
    // The line that has longestLength.
    int longestLengthLine = -1;
    mutable std::recursive_mutex mutex;
    int widthHeld = 0;
    int widthStale = 0;
};
