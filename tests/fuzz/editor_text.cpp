// Fuzz harness: random source text through the editor model: lines, offsets, words, bookmarks, cursor, formatter and re-indenter.
#include <cstdint>
#include <cstring>
#include <string>

#include "KIV_COLOREDIT/SceCursor.h"
#include "KIV_COLOREDIT/SceData.h"
#include "KIV_COLOREDIT/SceLanguageAsm.h"
#include "KIV_COLOREDIT/SceLanguageCPP.h"

// The input is a stored bookmark string, a NUL byte and the text; without a NUL byte it is the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(bytes, 0, size);
    size_t markSize = nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes) : 0;
    size_t textStart = nul ? markSize + 1 : 0;

    SceData document;
    SceCursor cursor;
    cursor.document = &document;
    document.undoList.document = &document;
    document.undoList.cursor = &cursor;
    document.charSize.set(7, 13);
    document.tabStops.add(size % 7);
    SceLineList& lines = document.lines;
    int made = lines.setText(SString::fromBytes(bytes + textStart, static_cast<int>(size - textStart)), "\n");
    if (made != lines.getCount() || made < 1)
        __builtin_trap();
    lines.measureLongestLine();
    lines.setBookmarks(SString::fromBytes(bytes, static_cast<int>(markSize)));

    int total = lines.getTextLength();
    int row = 0, column = 0;
    lines.offsetToPosition(row, column, total / 2, 0, 0);
    cursor.restore(row, column, 1, static_cast<int>(size), -static_cast<int>(size));
    SString selected = lines.getText(cursor.anchorRow, cursor.anchorColumn, cursor.row, cursor.column);
    lines.getWordAt(cursor.row, cursor.column, nullptr, nullptr, nullptr);
    cursor.getVisualColumn(cursor.row, cursor.column);
    for (int i = 0; i < 8 && cursor.moveRight(); ++i)
        cursor.hitTest(SPoint(static_cast<int>(i * size % 300), -cursor.row * 13), row, column, i & 1, nullptr);

    SceLanguageCPP c;
    c.document = &document;
    c.cursor = &cursor;
    c.reindent();
    SceLanguageAsm assembler;
    assembler.document = &document;
    assembler.cursor = &cursor;
    assembler.formatSource(0);
    document.undoList.undo();
    if (lines.getCount() < 1)
        __builtin_trap();
    return 0;
}
