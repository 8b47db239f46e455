// An HTML view whose pages are expanded from templates in the resources before they are shown.
#pragma once

#include "KIV_UTIL/SMapStringToString.h"
#include "html/SIEControl.h"

class IntHtmView : public SIEControl {
public:
    IntHtmView() = default;

    // Reads the page file and shows it; params are name=value pairs joined by ";", each value
    // URL-encoded (parameterText) so that it keeps a ";" of its own.
    virtual void showPage(const SString& file, const SString& params);
    static SString parameterText(SMapStringToString& pairs);
    virtual void onAfterShowPage() {}
    // Expands the page text and shows it; returns when the page has loaded.
    virtual void loadHtml(const SString& pageText, const SString& params);
    virtual void onBeforeShowPage(SString&) {}
    // Replaces the localisation markers "<³³key³³default>" in place.
    static void replaceLanguageMarkers(SString& text);
    // The beginning of an HTML head whose script keeps the right mouse button's menu away.
    static SString getHeadWithoutContextMenu();
    // Expands the template tags and placeholders of a page text; false when the templates nest
    // deeper than maxDepth passes or the page would grow past maxSize bytes (a file that includes
    // itself), with failure saying why.
    static bool expand(SString& text, SMapStringToString& params, SString& failure, SString& warnings);

    const char* getClassName() const override { return className(); }
    const char* className() const override { return "IntHtmView"; }

    int noDump = 1;
    static constexpr int maxDepth = 32;
    static constexpr int maxSize = 1024 * 1024;

private:
    static SString expandTag(const SString& command, const SString& value, const SString& type,
                             SMapStringToString& params, SString& warnings);
};
