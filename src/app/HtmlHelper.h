// Base of the assistant pane: collapsible tree entries rendered from the fragments of "assi_tml.htm".
#pragma once

#include "html/SIEControl.h"

class HtmlHelper : public SIEControl {
public:
    HtmlHelper() = default;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "HtmlHelper"; }
    ~HtmlHelper() override = default;

    // Reads the fragments [treeEntry] and [entryFilter]; a missing file or section leaves them empty.
    virtual void loadTemplates();
    // The tree entry fragment filled for one entry; the content is put in before the id and the
    // title, so placeholders inside the content that name them are filled too.
    SString renderEntry(const SString& id, const SString& title, const SString& content, int expanded) const;

    SString treeEntryTemplate;
    SString entryFilterTemplate;
};
