// The language plug-in base.
#include "KIV_COLOREDIT/SceLanguage.h"

#include <cstring>
#include <mutex>

#include "KIV_COLOREDIT/SceContextMenu.h"
#include "KIV_COLOREDIT/SceCursor.h"
#include "KIV_COLOREDIT/SceData.h"
#include "KIV_COLOREDIT/SceEditorView.h"
#include "KIV_COLOREDIT_SYNTAX/SceRul.h"
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_UTIL/SStringList.h"
#include "gui/SResources.h"

SceLanguage::SceLanguage() = default;

SceLanguage::~SceLanguage() = default;

void SceLanguage::noOp() {}

int SceLanguage::checkIncludeHeader(SString&)
{
    return -1;
}

void SceLanguage::addContextMenuItems(SceContextMenu* menu, int, int, SceRul*)
{
    if (menu && !commentString.isEmpty())
        menu->appendItem("Blockkommentar umschalten\tStrg+K", sceMenuBlockComment, sceMenuEnabled);
}

void SceLanguage::onContextMenuCommand(int id, int, int, SceRul*)
{
    if ((id & 0x7FFFFFFF) == 'K')
        toggleBlockComment();
}

int SceLanguage::onLButtonUp(int, int, int)
{
    return 0;
}

SceTip SceLanguage::getTip(const SString&, int, int)
{
    return SceTip();
}

void SceLanguage::onMouseMove(int, int, int)
{
    if (editor)
        editor->setMouseCursor(sceCursorIBeam);
}

int SceLanguage::updateKeywords()
{
    return 0;
}

int SceLanguage::formatSource(int dryRun)
{
    if (!dryRun && editor)
        editor->messageBox("Leider steht für dieses Dateiformat keine Ausrichtfunktion zur Verfügung.",
                           "Quelltext ausrichten", 64);
    return 0;
}

void SceLanguage::onCursorMoved() {}

SString SceLanguage::schemaPath(const SString& schemaFile)
{
    return globalResources.getFile(schemaFile);
}

void SceLanguage::loadSetup(const SString& schemaFile)
{
    commentString = SString();
    SString path = schemaPath(schemaFile);
    SFileIni ini;
    if (path.isEmpty() || !ini.open(path, 0, 1))
        return;
    commentString = ini.getValue("setup", "commentMarkedBlockString", "");
}

int SceLanguage::checkDeclarations(SString&)
{
    return -1;
}

void SceLanguage::toggleBlockComment()
{
    if (commentString.isEmpty() || !document || !cursor)
        return;
    SceLineList& lines = document->lines;
    int first = cursor->row;
    int count = 1;
    if (cursor->hasSelection) {
        int fromColumn, last, toColumn;
        cursor->getSelection(first, fromColumn, last, toColumn);
        if (toColumn == 0)
            --last;
        count = last - first + 1;
    }
    if (first < 0 || count < 1 || first + count > lines.getCount())
        return;
    debug.printf("Kommentar: row1=%d, zeilen=%d", first, count);

    int commented = 1;
    for (int i = first; i < first + count; ++i)
        if (!lines.getAt(i).startsWith(commentString))
            commented = 0;
    document->undoList.record(first, count, count, 0);
    for (int i = first; i < first + count; ++i) {
        SString text;
        const SceLine& line = lines.getAt(i);
        if (commented) {
            int from = commentString.getLength();
            if (line.getAt(from) == ' ')
                ++from;
            text.append(SString::fromBytes(line.getBuffer() + from, line.getLength() - from));
        } else {
            text.append(commentString);
            text.append(" ");
            text.append(line);
        }
        lines.setAt(i, text);
    }
    if (editor)
        editor->invalidateLines(first, count, 1);
}

SString SceLanguage::literalPattern(const SString& text)
{
    static const char special[] = "\\^$.|?*+()[]{}";
    SString body;
    for (int i = 0; i < text.getLength(); ++i) {
        char c = static_cast<char>(text.getAt(i));
        if (c && std::strchr(special, c))
            body.append("\\");
        body.append(SString(c));
    }
    return body;
}

int SceLanguage::headEnd()
{
    SceLineList& lines = document->lines;
    std::lock_guard<std::recursive_mutex> guard(lines.getMutex());
    int row = 0;
    while (row < lines.getCount()) {
        const SceLine& line = lines.getAt(row);
        if (line.getLength() == 0)
            break;
        SceRul* rule = line.rules.getCount() > 0 ? line.rules.getBuffer()[0] : nullptr;
        if (rule && !rule->isComment)
            break;
        ++row;
    }
    return row >= lines.getCount() ? 0 : row;
}

int SceLanguage::checkLines(SString& text, const SString& includeWord)
{
    if (!document)
        return -1;
    dropPresentLines(text);
    return insertionRow(includeWord);
}

void SceLanguage::dropPresentLines(SString& text)
{
    SceLineList& lines = document->lines;
    SStringList wanted;
    SString trimmed = text;
    trimmed.trim();
    wanted.split(trimmed, "\r\n");
    for (int i = 0; i < wanted.getCount();) {
        SString copy = wanted.getAt(i);
        copy.trim();
        int row = 0, column = 0;
        if (!copy.isEmpty() && lines.find("%" + literalPattern(copy) + "%", row, column, 1))
            wanted.removeAt(i);
        else
            ++i;
    }
    text = wanted.join("\r\n");
}

int SceLanguage::insertionRow(const SString& includeWord)
{
    SceLineList& lines = document->lines;
    int result = headEnd();
    int row = result, column = 0;
    if (lines.find("%^" + literalPattern(includeWord) + "%", row, column, 1)) {
        result = -1;
        for (; row < lines.getCount(); ++row) {
            SString line = lines.getAt(row);
            line.trim();
            if (!line.startsWith(includeWord)) {
                result = row;
                break;
            }
        }
    }
    return result;
}
