// The language plug-in of AVR assembler sources: labels, label tips and jumps, the label arrow, the column formatter.
#pragma once

#include "KIV_COLOREDIT/SceLanguage.h"

class SceLanguageAsm : public SceLanguage {
public:
    void addContextMenuItems(SceContextMenu* menu, int row, int column, SceRul* rule) override;
    void onContextMenuCommand(int id, int row, int column, SceRul* rule) override;
    int onLButtonUp(int keyFlags, int x, int y) override;
    SceTip getTip(const SString& word, int row, int column) override;
    void onMouseMove(int keyFlags, int x, int y) override;
    // On the colouring thread, with the line list's mutex held.
    int updateKeywords() override;
    int formatSource(int dryRun) override;
    void loadSetup(const SString& schemaFile) override;
    int checkDeclarations(SString& lines) override;
    const char* className() const override { return "SceLanguageAsm"; }

    // The row of the first coloured definition "word:"; -1 when there is none.
    int findLabelLine(const SString& word);
    // The formatted form of one line: label, mnemonic, operands and comment joined by TABs.
    static SString formatLine(const SString& line);

    // The last rule with isLanguage 1; set by loadSetup and by each collection.
    SceRul* labelRule = nullptr;

private:
    // The labels of the last collection, joined with ","; written on the colouring thread with
    // the line list's mutex held, like labelRule.
    SString labelSnapshot;

    // Row, column and visual column under a client point; 0 when the row is empty.
    int hit(int x, int y, int& row, int& column, int& visual);
    SceRul* ruleAt(int row, int column);
    // The last rule with isLanguage 1 in the document's rules; with the line list's mutex held.
    SceRul* findLabelRule();
};
