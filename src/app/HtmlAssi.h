// The assistant pane beside the editor: recent files, the files of the current folder, code templates and hints.
#pragma once

#include "KIV_UTIL/SMapStringToNum.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SStringList.h"
#include "app/HtmlHelper.h"

class MainWnd;

// Its links run from a posted message: they may ask to save, open a dialog or reload the pane.
class HtmlAssi : public HtmlHelper {
public:
    HtmlAssi();
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "HtmlAssi"; }
    ~HtmlAssi() override = default;

    void onDocumentComplete(const SDispatch& frame, const SString& url) override;
    int onBeforeNavigate2(const SDispatch& frame, const SString& url, const SString& targetFrame,
                          const SVariant& postData, const SString& headers) override;
    void onPostedLink(const SString& url) override;

    // Rebuilds the sections whose id begins the text, every section for "".
    void refresh(const SString& section);
    void initHistory();
    void initCurrentDirectory();
    void initHelp();
    void initTreeState();
    void initTemplates();
    // [assiState]: the processor and language the filter shows.
    void saveState();
    void focusEditor();
    // The welcome page's templates: index lines of the language ("assembler" for Assembler, any
    // other text for C) marked for it; 1 when one was appended.
    int getTemplatesForLanguage(SStringList& out, const SString& language);
    // Reads the [index] sections of every template file on the search path once.
    void readTemplateIndex();
    // The folders searched for template files, in order.
    SStringList templateFolders();
    // The template file and name a template link names: the file before the first "*", the name
    // after the first " - " of the entry behind it.
    static void splitTemplateLink(const SString& link, SString& file, SString& name);

    MainWnd* mainWnd = nullptr;
    SMapStringToNum treeState;
    SMapStringToString groupTexts;
    SStringList templateIndex;
    // The lists the index's files name, each name once, in the order of first appearance.
    SStringList processors;
    SStringList languages;

private:
    void putSection(const char* element, const SString& html);
    int firstRefresh = 1;
    int indexRead = 0;
};
