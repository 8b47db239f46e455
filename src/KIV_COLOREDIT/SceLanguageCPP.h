// The language plug-in of C sources: brace matching, the re-indenter and the #include and declaration checks.
#pragma once

#include "KIV_COLOREDIT/SceLanguage.h"

class SceLanguageCPP : public SceLanguage {
public:
    int checkIncludeHeader(SString& lines) override;
    int formatSource(int dryRun) override;
    void onCursorMoved() override;
    void loadSetup(const SString& schemaFile) override;
    int checkDeclarations(SString& lines) override;
    const char* className() const override { return "SceLanguageCPP"; }

    // 1 when the character at (row, column) is coloured by the brace rule.
    int isBraceAt(int row, int column);
    // From (row, column), inclusive, the next brace character in direction +1 or -1.
    int findBrace(int& row, int& column, int direction);
    // The re-indented text, every line ended by "\r\n".
    SString reindent();

    // The last rule with the isBrace flag.
    SceRul* braceRule = nullptr;
};
