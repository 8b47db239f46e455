// The colouring thread of one document: works the schema's rules over the dirty lines.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "KIV_COLOREDIT_SYNTAX/SceRulList.h"
#include "KIV_COLOREDIT_SYNTAX/SceStyleList.h"
#include "KIV_SYSTEM/SThread.h"
#include "KIV_UTIL/SString.h"

class SFileIni;
class SceColourLines;
class SceSyntaxWatcher;

// Threads: the lines, their colouring fields and the rules with their words and styles are
// guarded by the line list's mutex. The thread holds it for one line at a time and takes the
// open span from the previous line anew each time, so an edit, a line removal or a schema load
// on the user-interface thread waits at most for one line and never leaves it a stale rule.
// The stop and repeat flags are atomics; whether a thread runs is decided under runMutex, so a
// request that comes while the body is ending is served by a new pass.
class SceSyntaxTread : public SThread {
public:
    SceSyntaxTread();
    ~SceSyntaxTread() override;

    const char* className() const override { return "SceSyntaxTread"; }
    void onWorkThread() override;

    // Set by the editor's wiring; until then requests colour nothing.
    void setParts(SceColourLines* lines, SceSyntaxWatcher* watcher);

    // Replaces rules and styles by those of the schema file; ini is left open on it for the
    // caller's [setup] keys. Every line loses its rules and is coloured again. 0 with the error
    // text when the file cannot be read; a rule naming a style that [styles] lacks loads (with
    // the default style) and leaves its note in the error text. The plug-in's keyword step
    // waits for the next colourLines or restart: until the editor has given its plug-in the
    // new rules, the plug-in's rule pointers are those of the deleted schema.
    int loadSchema(const SString& path, SFileIni& ini);
    const SString& getErrorText() const { return errorText; }

    // With the line list's mutex held: 1 when a rule cell of the line changed.
    int colourLine(int index);
    // Colours count lines from first (-1: to the last) and on while the open span changes;
    // the number of lines coloured beyond count.
    int colourFrom(int first, int count);
    // Marks count lines from first dirty (-1: to the last) and starts the thread unless stopped.
    void colourLines(int first, int count);
    void restart();
    void stop();

    SceRulList rules;
    SceStyleList styles;

private:
    // Marks count lines from first (-1: to the last) for colouring; lines past the end are ignored.
    void markDirty(int first, int count);
    // One pass over the dirty lines.
    void colourDirtyLines();
    void startUnlessRunning();

    SceColourLines* lines = nullptr;
    // The rules of the line being coloured, one per character; under the line list's mutex.
    std::vector<SceRul*> lineRules;
    SceSyntaxWatcher* watcher = nullptr;
    std::atomic<int> repeat{1};
    std::atomic<int> stopped{0};
    // Set by a schema load, cleared by the editor's next request.
    std::atomic<int> keywordsHeld{0};
    std::mutex runMutex;
    bool working = false;  // under runMutex: a body runs or is about to
    SString errorText;
};
