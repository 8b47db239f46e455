// The document record of one editor: lines, metrics, plug-in, undo, brace block, label arrow and colouring.
#pragma once

#include "KIV_COLOREDIT/SceArrow.h"
#include "KIV_COLOREDIT/SceLineList.h"
#include "KIV_COLOREDIT/SceMarkedBlock.h"
#include "KIV_COLOREDIT/SceUndoList.h"
#include "KIV_COLOREDIT_SYNTAX/SceSyntaxTread.h"
#include "KIV_UTIL/SNumList.h"
#include "KIV_UTIL/SPoint.h"
#include "KIV_UTIL/SSize.h"
#include "KIV_UTIL/SString.h"

class SceLanguage;

class SceData {
public:
    SceData();
    SceData(const SceData&) = delete;
    SceData& operator=(const SceData&) = delete;
    virtual ~SceData();
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SceData"; }

    // Class of a character for word-wise moves: 0 for NUL, ' ' for 1..32, 'A' for word
    // characters (digits, letters, '_', ä ö ü Ä Ö Ü ß), '§' (0xA7) for everything else.
    static int getCharClass(unsigned int c);

    // Absolute tab columns; empty: a stop every 4 columns.
    SNumList tabStops;
    SceLineList lines;
    // height = line height, width = character width, in logical units.
    SSize charSize;
    int fontSize = 10;
    // Logical x of the text's left edge, and the same in pixels.
    int gutterWidth = 0;
    int gutterPixels = 0;
    int visibleLines = 0;
    // The colouring thread calls its updateKeywords: change it with the line list's mutex held.
    SceLanguage* language = nullptr;
    SceArrow arrow;
    // x = column, y = row of the character under the mouse.
    SPoint hoverCell;
    int overText = 0;
    int lineNumbers = 1;
    SString fontName;
    SceUndoList undoList;
    int fontWeight = 400;
    SceMarkedBlock markedBlock;
    // Declared last, so destroyed first: its destruction ends the thread before the lines go.
    SceSyntaxTread syntaxThread;
};
