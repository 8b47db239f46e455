// The IDE's editor: inserting a code template's end text, cursor text, include lines and declarations.
#include "KIV_COLOREDIT/SceLanguage.h"
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_UTIL/SError.h"
#include "KIV_UTIL/SRegExp.h"
#include "app/AvrEditor.h"

namespace {

// "«", the cursor marker of a template, in UTF-8.
const char* const cursorMarker = "\xc2\xab";

}  // namespace

int AvrEditor::isEmptyDocument()
{
    return document.lines.getTextLength() <= 2;
}

int AvrEditor::insertChecked(SFileIni& ini, const char* section, const SString& name, const char* debugName, int chain)
{
    debug.print(SString("AvrEditor::insertTemplate(..) getSection: ") + section + " - " + name);
    SString body = ini.getSection(SString(section) + " - " + name);
    debug.print(SString("AvrEditor::insertTemplate(..) ") + debugName + ":" + body);
    if (body.isEmpty() || !document.language)
        return 0;
    int row = SString(section) == "needInclude" ? document.language->checkIncludeHeader(body)
                                                 : document.language->checkDeclarations(body);
    if (row < 0)
        return 0;
    cursor.setPosition(row, 0);
    body.trimRight();
    if (body.isEmpty())
        return 0;
    int before = document.lines.getCount();
    insertText(body + "\r\n", chain);
    return document.lines.getCount() - before;
}

void AvrEditor::insertTemplate(const SString& templateFile, const SString& templateName)
{
    int ok = 1, endAllowed = 1, chain = 1;
    SFileIni ini;
    if (!ini.open(templateFile, 0, 1)) {
        error.show("Fehler beim lesen der Datei \r\n" + templateFile + "\r\nDas Template konnte nicht geladen werden.", 0,
                   "Fehler !", MB_ICONERROR);
        ok = 0;
    }
    SString settings = "template - " + templateName;
    if (ok && ini.getValue(settings, "msgWhenNotEmpty", 0) && !isEmptyDocument() &&
        messageBox("Diese Vorlage ist als 'ganze Datei' konzipiert, aber die aktuelle Datei ist nicht leer.\r\nSoll die "
                   "Vorlage dennoch an Cursorposition eingefügt werden?",
                   "Datei ist nicht leer", MB_YESNO | MB_ICONQUESTION) != IDYES)
        ok = 0;
    if (ok) {
        // "BAS" marks a BASCOM template, which would otherwise count as assembler.
        SString key = ini.getValue(settings, "language", "");
        SString wanted = key == "C" ? "c" : key == "BAS" ? "bas" : "s";
        if (wanted != language) {
            if (fileOpen || !isEmptyDocument()) {
                if (messageBox("Diese Vorlage ist für einen anderen Dateityp konzipiert, soll sie dennoch eingefügt werden?",
                               "Unterschiedlicher Dateityp", MB_YESNO | MB_ICONQUESTION) != IDYES)
                    ok = 0;
            } else {
                SString extension = SFileSystem::getExtension(filePath);
                filePath = filePath.left(filePath.getLength() - extension.getLength()) +
                           (wanted == "c" ? "cc" : wanted == "bas" ? "bas" : "s");
                loadLanguageScheme();
            }
        }
    }
    if (ok) {
        SString condition = ini.getValue(settings, "insertAtEnd_WhenNot", "");
        if (!condition.isEmpty()) {
            SRegExp expression;
            // A match at the very first character does not count.
            if (expression.setPattern(condition) && expression.findOne(document.lines.join("\r\n"), 0) > 0)
                endAllowed = 0;
        }
    }
    if (!ok)
        return;
    deleteSelection(0);
    if (endAllowed) {
        int row = cursor.row, column = cursor.column;
        SString text = ini.getSection("insertAtEnd - " + templateName);
        if (!text.isEmpty()) {
            int last = document.lines.getCount() - 1;
            if (!document.lines.getAt(last).isEmpty())
                text = "\r\n" + text;
            cursor.setPosition(last, document.lines.getAt(last).getCharCount());
            insertText(text, chain);
            chain = 2;
            cursor.setPosition(row, column);
        }
    }
    cursor.setPosition(cursor.row, 0);
    SString text = ini.getSection("insertAtCursor - " + templateName);
    if (!text.isEmpty()) {
        if (text.find(cursorMarker) < 0) {
            insertText(text, chain);
            chain = 2;
        } else {
            int startRow = cursor.row, markRow = -1, markColumn = 0;
            SString rest = text;
            rest.replace("\r\n", "\n");
            for (int i = 0;; ++i) {
                int end = rest.find('\n');
                SString piece = end < 0 ? rest : rest.left(end);
                insertText(piece + "\r\n", chain);
                chain = 2;
                int mark = piece.find(cursorMarker);
                if (mark >= 0 && markRow < 0) {
                    markRow = startRow + i;
                    markColumn = document.lines.getAt(markRow).columnAt(mark);
                }
                if (end < 0)
                    break;
                rest = rest.mid(end + 1);
            }
            cursor.setPosition(markRow, markColumn);
        }
    }
    int finalRow = cursor.row, finalColumn = cursor.column;
    if (endAllowed) {
        finalRow += insertChecked(ini, "needInclude", templateName, "include", chain);
        finalRow += insertChecked(ini, "insertDeclaration", templateName, "prototype", chain);
    }
    cursor.setPosition(finalRow, finalColumn);
    scrollToCursor();
}
