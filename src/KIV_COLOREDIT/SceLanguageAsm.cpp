// The assembler plug-in.
#include "KIV_COLOREDIT/SceLanguageAsm.h"

#include <mutex>

#include "KIV_COLOREDIT/SceContextMenu.h"
#include "KIV_COLOREDIT/SceCursor.h"
#include "KIV_COLOREDIT/SceData.h"
#include "KIV_COLOREDIT/SceEditorView.h"
#include "KIV_COLOREDIT_SYNTAX/SceRul.h"
#include "KIV_UTIL/SRegExp.h"
#include "KIV_UTIL/SStringList.h"

using Guard = std::lock_guard<std::recursive_mutex>;

namespace {

// The template's caret marker "«".
const char caretMarker[] = "\xC2\xAB";

int isBlank(int c)
{
    return c >= 0 && c <= 32;
}

int isAsciiWordChar(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

int nextChar(const SString& text, int pos)
{
    ++pos;
    while (pos < text.getLength() && !SceLine::isCharStart(text.getBuffer(), pos))
        ++pos;
    return pos;
}

// Cuts the leading word (up to the first byte 0..32) off text.
SString cutWord(SString& text)
{
    int end = 0;
    while (end < text.getLength() && !isBlank(text.getAt(end)))
        ++end;
    SString word = SString::fromBytes(text.getBuffer(), end);
    text.remove(0, end);
    return word;
}

// Operands up to the comment with blanks and TABs removed; character literals and double-quoted
// strings keep theirs. The rest (the comment or nothing) stays in text.
SString cutOperands(SString& text)
{
    int i = 0;
    while (i < text.getLength() && text.getAt(i) != ';') {
        int c = text.getAt(i);
        if (c == '\'') {
            i = nextChar(text, nextChar(text, nextChar(text, i)));
        } else if (c == '"') {
            ++i;
            while (i < text.getLength() && text.getAt(i) != '"')
                i += text.getAt(i) == '\\' && i + 1 < text.getLength() ? 2 : 1;
            if (i < text.getLength())
                ++i;
        } else if (c == ' ' || c == '\t') {
            text.remove(i, 1);
        } else {
            ++i;
        }
    }
    if (i > text.getLength())
        i = text.getLength();
    SString operands = SString::fromBytes(text.getBuffer(), i);
    operands.trim();
    text.remove(0, i);
    return operands;
}

}  // namespace

void SceLanguageAsm::loadSetup(const SString& schemaFile)
{
    SceLanguage::loadSetup(schemaFile);
    if (!document)
        return;
    Guard guard(document->lines.getMutex());
    labelRule = findLabelRule();
}

SceRul* SceLanguageAsm::findLabelRule()
{
    SceRul* found = nullptr;
    SceRulList& rules = document->syntaxThread.rules;
    for (int i = 0; i < rules.getCount(); ++i)
        if (rules.getAt(i).isLanguage == 1)
            found = &rules.getAt(i);
    return found;
}

SceRul* SceLanguageAsm::ruleAt(int row, int column)
{
    SceLineList& lines = document->lines;
    Guard guard(lines.getMutex());
    if (row < 0 || row >= lines.getCount())
        return nullptr;
    return lines.getAt(row).rules.getRulAt(column);
}

int SceLanguageAsm::updateKeywords()
{
    if (!document)
        return 0;
    SceLineList& lines = document->lines;
    Guard guard(lines.getMutex());
    // A schema load may have replaced the rules since loadSetup: the rule is looked up anew.
    labelRule = findLabelRule();
    if (!labelRule)
        return 0;
    SStringList found;
    SRegExp expression;
    if (expression.setPattern("%\\n([\\w]+?):%"))
        expression.findAll(lines.join("\r\n"), found);
    SStringList names;
    for (int i = 1; i < found.getCount(); i += 2)
        names.getAt(names.add()).append(found.getAt(i));
    SString joined = names.join(",");
    // Unchanged when the labels are those of the last collection and the rule still holds them
    // (a freshly loaded rule holds the schema's words); a text that never had labels keeps them.
    SStringList& words = labelRule->words;
    int holdsLabels = words.getCount() == 2 * names.getCount();
    for (int i = 0; holdsLabels && i < names.getCount(); ++i)
        holdsLabels = words.getAt(2 * i + 1) == names.getAt(i);
    if (joined == labelSnapshot && (holdsLabels || names.getCount() == 0))
        return 0;
    labelSnapshot = SString();
    labelSnapshot.append(joined);
    words.removeAll();
    for (int i = 0; i < names.getCount(); ++i) {
        words.getAt(words.add()).append(names.getAt(i) + ":");
        words.getAt(words.add()).append(names.getAt(i));
    }
    labelRule->indexWords();
    return 1;
}

int SceLanguageAsm::findLabelLine(const SString& word)
{
    if (!document || !labelRule || word.isEmpty())
        return -1;
    SceLineList& lines = document->lines;
    Guard guard(lines.getMutex());
    SString definition;
    definition.append(word);
    definition.append(":");
    for (int row = 0; row < lines.getCount(); ++row) {
        const SceLine& line = lines.getAt(row);
        if (line.getLength() > 0 && line.rules.getRulAt(0) == labelRule && line.startsWith(definition))
            return row;
    }
    return -1;
}

SceTip SceLanguageAsm::getTip(const SString& word, int, int)
{
    SceTip tip;
    int row = findLabelLine(word);
    if (row < 0)
        return tip;
    SceLineList& lines = document->lines;
    SString text;
    SRegExp marks;
    for (int above = row - 1; above > 0; --above) {
        const SceLine& line = lines.getAt(above);
        if (line.getLength() == 0 || line.getAt(0) != ';')
            break;
        SString rest = marks.replace(line, "%;[-=/#._]*%", "");
        rest.trim();
        if (rest.isEmpty())
            continue;
        if (!text.isEmpty())
            rest.append("\r\n");
        text.insert(0, rest);
    }
    // The definition line begins with the word and its colon.
    const SceLine& line = lines.getAt(row);
    SString definition = SString::fromBytes(line.getBuffer() + word.getLength() + 1, line.getLength() - word.getLength() - 1);
    definition.trim();
    if (definition.startsWith(";")) {
        text.append("\r\n");
        text.append(definition.mid(1));
    }
    text.appendFormat("\r\n\r\nZeile: %d (Strg+Klick zum hinspringen)", row + 1);
    tip.word.append(word);
    tip.title.append(word);
    tip.text = SString();
    tip.text.append(text);
    return tip;
}

int SceLanguageAsm::hit(int x, int y, int& row, int& column, int& visual)
{
    if (!cursor || !document || !editor)
        return 0;
    SPoint logical = editor->deviceToLogical(SPoint(x, y));
    int lineHeight = document->charSize.height;
    if (lineHeight > 0 && logical.y <= 0 && -logical.y / lineHeight >= document->lines.getCount())
        return 0;
    cursor->hitTest(SPoint(x, y), row, column, 0, &visual);
    return document->lines.getAt(row).getLength() > 0 ? 1 : 0;
}

void SceLanguageAsm::onMouseMove(int, int x, int y)
{
    int row, column, visual;
    if (!hit(x, y, row, column, visual)) {
        if (editor)
            editor->setMouseCursor(sceCursorIBeam);
        return;
    }
    SceRul* rule = ruleAt(row, column);
    int charWidth = document->charSize.width;
    int lineHeight = document->charSize.height;
    SPoint logical = editor->deviceToLogical(SPoint(x, y));
    if (!rule || rule->isLanguage != 1 || logical.x >= (visual + 1) * charWidth + document->gutterWidth) {
        editor->setMouseCursor(sceCursorIBeam);
        document->arrow.hide(1);
        return;
    }
    editor->setMouseCursor(sceCursorHand);
    SString word;
    document->lines.getWordAt(row, column, nullptr, nullptr, &word);
    int definition = findLabelLine(word);
    if (definition < 0) {
        document->arrow.hide(1);
        return;
    }
    if (definition == row || !editor->hasFocus())
        return;
    SPoint from(charWidth * visual, -row * lineHeight);
    SPoint to(0, -definition * lineHeight);
    SPoint& upper = from.y > to.y ? from : to;
    upper.y -= lineHeight;
    document->arrow.show(from, to);
}

int SceLanguageAsm::onLButtonUp(int keyFlags, int x, int y)
{
    int row, column, visual;
    if (!hit(x, y, row, column, visual))
        return 0;
    SceRul* rule = ruleAt(row, column);
    if (!rule || rule->isLanguage != 1 || !(keyFlags & sceMouseControl))
        return 0;
    SString word;
    document->lines.getWordAt(row, column, nullptr, nullptr, &word);
    int definition = findLabelLine(word);
    if (definition < 0)
        return 0;
    editor->highlightLine(definition, 1);
    return 1;
}

void SceLanguageAsm::addContextMenuItems(SceContextMenu* menu, int row, int column, SceRul* rule)
{
    SceLanguage::addContextMenuItems(menu, row, column, rule);
    if (!menu)
        return;
    SString word;
    int state = sceMenuGrayed;
    if (rule && rule->isLanguage == 1 && document) {
        document->lines.getWordAt(row, column, nullptr, nullptr, &word);
        state = sceMenuEnabled;
    }
    menu->appendSeparator();
    SString text = "Gehe zur Marke ";
    text.append(word);
    text.append("\tStrg+Klick");
    menu->appendItem(text, sceMenuGotoLabel, state);
}

void SceLanguageAsm::onContextMenuCommand(int id, int row, int column, SceRul* rule)
{
    SceLanguage::onContextMenuCommand(id, row, column, rule);
    if ((id & 0x7FFFFFFF) != 'G' || !document)
        return;
    SString word;
    document->lines.getWordAt(row, column, nullptr, nullptr, &word);
    int definition = findLabelLine(word);
    if (definition < 0) {
        if (editor) {
            SString text = "Die Marke '";
            text.append(word);
            text.append("' konnte nicht gefunden werden.");
            editor->messageBox(text, "Gehe zu Marke", 48);
        }
    } else if (cursor && editor) {
        editor->highlightLine(definition, 1);
    }
}

SString SceLanguageAsm::formatLine(const SString& line)
{
    SString text;
    text.append(line);
    if (text.isEmpty() || text.startsWith("\t;"))
        return text;
    text.trim();
    if (text.isEmpty() || text.startsWith(";"))
        return text;

    SStringList fields;
    auto addField = [&fields](const SString& field) { fields.getAt(fields.add()).append(field); };
    if (text.startsWith(".") || text.startsWith("#")) {
        addField(cutWord(text));
        text.trim();
        addField(text);
        text = SString();
    } else {
        int end = 0;
        while (end < text.getLength() && isAsciiWordChar(text.getAt(end)))
            ++end;
        if (end < text.getLength() && text.getAt(end) == ':') {
            addField(SString::fromBytes(text.getBuffer(), end + 1));
            text.remove(0, end + 1);
        } else {
            addField(SString());
        }
    }
    // Mnemonic, then operands: an empty field, the rest whole after a caret marker, or the piece.
    for (int part = 0; part < 2; ++part) {
        text.trim();
        if (text.isEmpty()) {
            addField(SString());
        } else if (text.startsWith(caretMarker)) {
            addField(text);
            text = SString();
        } else {
            addField(part == 0 ? cutWord(text) : cutOperands(text));
        }
    }
    addField(text);
    SString result = fields.join("\t");
    result.trimRight();
    return result;
}

int SceLanguageAsm::formatSource(int dryRun)
{
    if (!document)
        return 0;
    SceLineList& lines = document->lines;
    int changed = 0;
    lines.holdWidth(1);
    for (int row = 0; row < lines.getCount(); ++row) {
        SString formatted = formatLine(lines.getAt(row));
        if (formatted == lines.getAt(row))
            continue;
        ++changed;
        if (dryRun)
            continue;
        document->undoList.record(row, 1, 1, changed == 1 ? 1 : 2);
        lines.setAt(row, formatted);
        if (editor)
            editor->invalidateLines(row, 1, 1);
    }
    lines.holdWidth(0);
    return changed;
}

int SceLanguageAsm::checkDeclarations(SString& lines)
{
    return checkLines(lines, ".include");
}
