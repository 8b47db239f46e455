// The highlighted pair of matching braces, or everything between them.
#pragma once

class SceMarkedBlock {
public:
    virtual ~SceMarkedBlock() = default;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SceMarkedBlock"; }

    // Stores both positions, the earlier one as start.
    void set(int row1, int column1, int row2, int column2);
    int contains(int row, int column) const;

    int startRow = 0;
    int endRow = 0;
    int shown = 0;
    // Background of the marked characters (0x00BBGGRR).
    int colour = 0xF0F0F0;
    // 1: only the two end characters are marked.
    int twoPointsOnly = 0;
    int startColumn = 0;
    int endColumn = 0;
};
