// The code wizard page: a page of the main window that writes start-up code into a new source file.
#pragma once

#include "html/IntHtmView.h"

class MainWnd;

// The page's script produces the source; the program rewrites the page's form fields so that the
// script sees every click, shows the page again with the parameters it asks for, and puts the
// produced source into the new file the wizard was started on.
class PendrixCodeWizard : public IntHtmView {
public:
    PendrixCodeWizard();
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "PendrixCodeWizard"; }
    ~PendrixCodeWizard() override = default;
    void onBeforeShowPage(SString& page) override;
    int onBeforeNavigate2(const SDispatch& frame, const SString& url, const SString& targetFrame,
                          const SVariant& postData, const SString& headers) override;
    void onPostedLink(const SString& url) override;

    // Shows the wizard over the new file just opened by newFile ("<new>", "<new>c", ...).
    void start(const SString& newFile, const SString& parameters);
    // Shows "CodeWizard.htm" again with the editor's language, the author and pairs ("key=value;...").
    void reloadPage(const SString& pairs);
    // Takes the produced source into the editor and the author into the configuration, and closes.
    void transferCode();
    // Every input and select tag gets the script's click hook and its three state attributes.
    static void rewriteFormFields(SString& page);

    // 1 while the code wizard is the pane to show.
    int shown = 0;
    MainWnd* owner = nullptr;

private:
    // The new file the wizard writes into: how it was opened and the editor's path for it.
    SString newFileKind;
    SString documentPath;
};
