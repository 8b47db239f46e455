// The program's side of the registry script in a page: synchronous calls on page objects by number.
#pragma once

#include <memory>
#include <vector>

#include "KIV_UTIL/SString.h"
#include "KIV_UTIL/SVariant.h"
#include "html/SDispatch.h"

namespace platform {
class WebView;
}

// An answer of the page: nothing, a text, a truth value, a number or an object.
struct DomValue {
    char type = 'n';  // n, s, b, d, h
    SString text;     // the text, or the number as the page wrote it
    SDispatch object;
    int toInt() const;
};

// Every call is one script evaluation and a wait on the GLib context; the view belongs to the caller
// and outlives the registry. A call before the view's first document has committed waits for it.
class DomRegistry : public std::enable_shared_from_this<DomRegistry> {
public:
    explicit DomRegistry(platform::WebView& view) : view(view) {}

    // The registry script, run at the start of every document.
    static const char* script();
    // The text as the engine takes it, UTF-8 only: stray bytes are read as Windows-1252.
    static SString pageText(const SString& text);
    // A JSON string literal of the text: the only way a text enters a script.
    static SString quote(const SString& text);
    // The value as a script literal (texts quoted, an empty value as null).
    static SString literal(const SVariant& value);
    // The object as a call argument.
    static SString literal(const SDispatch& object);

    // The main frame has a new document: every older handle is stale from now on.
    void newDocument();
    bool hasDocument() const { return committed; }
    unsigned getGeneration() const { return generation; }
    SDispatch document() { return SDispatch(shared_from_this(), 0, generation, "d"); }
    SDispatch window() { return SDispatch(shared_from_this(), -1, generation, "w"); }
    // A handle the page sent in a message ("h" + id + "," + kinds).
    SDispatch handleFrom(const SString& encoded);

    // Runs op on the object; S_OK with its answer, E_FAIL when the page refused, threw or did not
    // answer in time, S_FALSE when the object is gone from the page.
    HRESULT call(const SDispatch& target, const char* op, const SString& arguments, DomValue& value);
    void release(int id, unsigned ofGeneration);
    void setTimeout(int milliseconds) { timeoutMs = milliseconds; }
    // Waits, iterating the GLib context only, until the view's first document has committed.
    bool waitForDocument();

private:
    void parse(const std::string& answer, DomValue& value, unsigned ofGeneration);

    platform::WebView& view;
    unsigned generation = 1;
    bool committed = false;
    int timeoutMs = 10000;
    std::vector<int> releases;  // entries to drop with the next call
};
