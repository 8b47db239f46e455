// What the colouring thread asks of its editor: repaints and the language plug-in's keyword update.
#pragma once

// Implemented by the editor that wires the colouring thread to its document. Both calls come
// from the colouring thread.
class SceSyntaxWatcher {
public:
    virtual ~SceSyntaxWatcher() = default;

    // Repaint count lines from first; the thread passes recolour 0. Called without the line
    // list's mutex.
    virtual void invalidateLines(int first, int count, int recolour) = 0;
    // The plug-in's update of its rule's words after a pass; non-zero when words changed.
    // Called with the line list's mutex held, so the rules cannot be replaced meanwhile; it
    // must not wait for the user-interface thread, which may be waiting for that mutex.
    virtual int updateKeywords() = 0;
};
