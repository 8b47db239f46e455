// The colouring thread of one document.
#include "KIV_COLOREDIT_SYNTAX/SceSyntaxTread.h"

#include <algorithm>

#include "KIV_COLOREDIT_SYNTAX/SceColourLines.h"
#include "KIV_COLOREDIT_SYNTAX/SceSyntaxWatcher.h"
#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_UTIL/Utf8.h"

using LineGuard = std::lock_guard<std::recursive_mutex>;

SceSyntaxTread::SceSyntaxTread() = default;

SceSyntaxTread::~SceSyntaxTread()
{
    stopped = 1;
    // The body leaves at the next line; the rules and styles go only after it has ended.
    terminate();
    endBeforeDestruction();
}

void SceSyntaxTread::setParts(SceColourLines* lineList, SceSyntaxWatcher* editorWatcher)
{
    lines = lineList;
    watcher = editorWatcher;
}

int SceSyntaxTread::loadSchema(const SString& path, SFileIni& ini)
{
    errorText = "";
    if (!ini.open(path, 0, 1)) {
        errorText = "Die Syntaxdatei '";
        errorText.append(path);
        errorText.append("' konnte nicht gelesen werden.\r\n");
        errorText.append(ini.getErrorText());
        return 0;
    }
    {
        // Before the editor wires its lines there are no cells to let go of the old rules.
        std::unique_lock<std::recursive_mutex> guard;
        if (lines) {
            guard = std::unique_lock<std::recursive_mutex>(lines->getMutex());
            lines->forgetRules();
        }
        rules.load(ini);
        styles.load(ini);
        keywordsHeld = 1;
        for (int i = 0; i < rules.getCount(); ++i) {
            SceRul& rule = rules.getAt(i);
            rule.style = styles.get(rule.styleName, 0);
            if (!rule.styleName.isEmpty() && styles.find(rule.styleName) < 0 && errorText.isEmpty()) {
                errorText = "Fehlerhafte Syntaxdatei.\r\nDer Style '";
                errorText.append(rule.styleName);
                errorText.append("' ist verwendet und nicht vorhanden.");
            }
        }
    }
    // Every line was marked when it let go of its rules.
    repeat = 1;
    if (!stopped)
        startUnlessRunning();
    return 1;
}

int SceSyntaxTread::colourLine(int index)
{
    SceColourLines::Colouring line = lines->getColouring(index);
    SceRul* open = line.startRule;
    line.dirty = 0;
    const SString& lineText = lines->getLineText(index);
    const char* text = lineText.getBuffer();
    int length = lineText.getLength();
    lineRules.clear();
    int i = 0;
    while (i < length) {
        int n = 0;
        open = rules.match(open, text, i, &n);
        // A byte that nothing matches takes its character's cell with no rule.
        int end = i + (n < 1 ? 1 : n);
        // Cells are per character: a match covers every character that begins inside it.
        while (i < end && i < length) {
            lineRules.push_back(open);
            ++i;
            while (i < length && utf8::isContinuation(static_cast<unsigned char>(text[i])))
                ++i;
        }
        // A match that reaches past the line end is a span that stays open.
        if (end <= length)
            open = nullptr;
    }
    line.endRule = open;
    return lines->setCells(index, lineRules.data(), static_cast<int>(lineRules.size()));
}

int SceSyntaxTread::colourFrom(int first, int count)
{
    int extra = 0;
    int firstChanged = -1;
    int lastChanged = -1;
    for (; count != 0 && !stopped; ++first) {
        LineGuard guard(lines->getMutex());
        // Lines may have gone while the mutex was free: the index and the open span are read anew.
        if (first < 0 || first >= lines->getLineCount())
            break;
        SceColourLines::Colouring line = lines->getColouring(first);
        line.startRule = first > 0 ? lines->getColouring(first - 1).endRule : nullptr;
        if (colourLine(first)) {
            if (firstChanged < 0)
                firstChanged = first;
            lastChanged = first;
        }
        bool spanMoved = first + 1 < lines->getLineCount() && lines->getColouring(first + 1).startRule != line.endRule;
        if (count == 1 && spanMoved)
            ++extra;
        else if (count > 0)
            --count;
    }
    // A run cut short by the stop flag leaves the lines it still owed to the next pass, which
    // would otherwise take their old colours for good.
    if (count != 0 && stopped)
        markDirty(first, count);
    if (firstChanged >= 0 && watcher)
        watcher->invalidateLines(firstChanged, lastChanged - firstChanged + 1, 0);
    return extra;
}

void SceSyntaxTread::markDirty(int first, int count)
{
    LineGuard guard(lines->getMutex());
    int total = lines->getLineCount();
    first = std::max(first, 0);
    int last = count < 0 || count > total - first ? total : first + count;
    for (int i = first; i < last; ++i)
        lines->getColouring(i).dirty = 1;
}

void SceSyntaxTread::colourLines(int first, int count)
{
    if (!lines)
        return;
    markDirty(first, count);
    keywordsHeld = 0;
    repeat = 1;
    if (!stopped)
        startUnlessRunning();
}

void SceSyntaxTread::restart()
{
    keywordsHeld = 0;
    stopped = 0;
    repeat = 1;
    startUnlessRunning();
}

void SceSyntaxTread::stop()
{
    stopped = 1;
}

void SceSyntaxTread::startUnlessRunning()
{
    std::lock_guard<std::mutex> guard(runMutex);
    if (working || !lines)
        return;
    working = true;
    if (!start())
        working = false;
}

void SceSyntaxTread::colourDirtyLines()
{
    // The search for the next dirty line asks the lines once for a batch of a few thousand and
    // lets go of the mutex between batches.
    constexpr int linesPerLock = 4096;
    for (int index = 0; !stopped;) {
        int dirty = -1;
        {
            LineGuard guard(lines->getMutex());
            int count = lines->getLineCount();
            int end = std::min(count, index + linesPerLock);
            int found = lines->findDirty(index, end);
            if (found < end)
                dirty = found;
            else if (end >= count)
                return;
            index = end;
        }
        if (dirty >= 0)
            index = dirty + 1 + colourFrom(dirty, 1);
    }
}

void SceSyntaxTread::onWorkThread()
{
    for (;;) {
        while (repeat.exchange(0) && !stopped)
            colourDirtyLines();
        if (!stopped && watcher) {
            bool wordsChanged = false;
            {
                LineGuard guard(lines->getMutex());
                if (!keywordsHeld) {
                    wordsChanged = watcher->updateKeywords() != 0;
                    if (wordsChanged)
                        for (int i = 0; i < rules.getCount(); ++i)
                            rules.getAt(i).indexWords();
                }
            }
            if (wordsChanged)
                colourFrom(0, -1);
        }
        // A request made since the last look at the repeat flag is served here, not lost.
        std::lock_guard<std::mutex> guard(runMutex);
        if (!repeat || stopped) {
            working = false;
            return;
        }
    }
}
