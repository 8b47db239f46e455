// The clipboard: plain text and "HTML Format" (a header of byte offsets around an HTML fragment).
#pragma once

#include "KIV_UTIL/SString.h"

// Every operation opens and closes the clipboard itself.
class SClipboard {
public:
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SClipboard"; }
    virtual ~SClipboard() = default;

    static int isFormatAvailable(int format);
    static void registerHtmlFormat();
    static int getHtmlFormat() { return htmlFormat; }
    // Adds the bytes under the format beside what the clipboard holds; 1 when placed.
    static int setData(int format, const char* data, int length);
    static int setText(const SString& text);
    static int setHtml(const SString& fragment, const SString& head, const SString& tail);
    static SString getText();
    static int empty();

private:
    static int htmlFormat;
};
