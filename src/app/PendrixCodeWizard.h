// The code wizard page: a page of the main window that writes start-up code into a new source file.
#pragma once

#include "html/IntHtmView.h"

class MainWnd;

// For now the page only says what it will hold and leads back to the new-file page.
class PendrixCodeWizard : public IntHtmView {
public:
    PendrixCodeWizard();
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "PendrixCodeWizard"; }
    ~PendrixCodeWizard() override = default;
    int onBeforeNavigate2(const SDispatch& frame, const SString& url, const SString& targetFrame,
                          const SVariant& postData, const SString& headers) override;
    void onPostedLink(const SString& url) override;

    // 1 while the code wizard is the pane to show.
    int shown = 0;
    MainWnd* owner = nullptr;
};
