// The language plug-in of an editor: the base behaviour, the block-comment toggle and the interface the subclasses fill.
#pragma once

#include "KIV_COLOREDIT_SYNTAX/SceTip.h"
#include "KIV_UTIL/SString.h"

class SceContextMenu;
class SceCursor;
class SceData;
class SceEditorView;
class SceRul;

// Context-menu identifiers of plug-in items: a letter with bit 31 set.
constexpr int sceMenuBlockComment = static_cast<int>(0x8000004B);
constexpr int sceMenuGotoLabel = static_cast<int>(0x80000047);

// Every operation runs on the user-interface thread except updateKeywords, which the colouring
// thread calls with the line list's mutex held.
class SceLanguage {
public:
    SceLanguage();
    SceLanguage(const SceLanguage&) = delete;
    SceLanguage& operator=(const SceLanguage&) = delete;

    virtual void noOp();
    // Template checks: drop the lines the document holds already and return the row at which
    // the rest goes; -1: not supported.
    virtual int checkIncludeHeader(SString& lines);
    virtual void addContextMenuItems(SceContextMenu* menu, int row, int column, SceRul* rule);
    virtual void onContextMenuCommand(int id, int row, int column, SceRul* rule);
    virtual int onLButtonUp(int keyFlags, int x, int y);
    virtual SceTip getTip(const SString& word, int row, int column);
    virtual void onMouseMove(int keyFlags, int x, int y);
    virtual int updateKeywords();
    virtual int formatSource(int dryRun);
    virtual void onCursorMoved();
    virtual void loadSetup(const SString& schemaFile);
    virtual int checkDeclarations(SString& lines);
    virtual void toggleBlockComment();
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SceLanguage"; }
    virtual ~SceLanguage();

    SceCursor* cursor = nullptr;
    SceEditorView* editor = nullptr;
    SceData* document = nullptr;
    SString commentString;

protected:
    // The declaration check shared by the plug-ins: dropPresentLines, then insertionRow.
    int checkLines(SString& lines, const SString& includeWord);
    // Drops the lines the document holds already, outside comments, matched as literal text.
    void dropPresentLines(SString& lines);
    // The row after the block of lines beginning with includeWord, or after the head comment
    // when there is none; -1 when that block runs to the end of the text.
    int insertionRow(const SString& includeWord);
    // The row after the comment lines at the head of the text (0 when the head is all comment).
    int headEnd();
    // A regular-expression body that matches text literally.
    static SString literalPattern(const SString& text);
    // The path of a schema resource; "" when there is none.
    static SString schemaPath(const SString& schemaFile);
};
