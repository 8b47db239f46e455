// The page geometry of a printed source, as the editor's painter reads it.
#pragma once

// Margins and cell counts in the editor's logical units (hundredths of a millimetre).
class ScePrintDok {
public:
    virtual ~ScePrintDok() = default;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "ScePrintDok"; }

    int leftMargin = 0;
    int topMargin = 0;
    // 0 no gutter, 2 numbers with a separating rule.
    int lineNumbers = 2;
    int charsPerLine = 0;
    int linesPerPage = 0;
    int blackAndWhite = 0;
};
