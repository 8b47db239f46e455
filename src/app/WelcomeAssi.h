// The welcome page: recent files, new files of each language, the code wizard's start and the template list.
#pragma once

#include "KIV_UTIL/SStringList.h"
#include "html/SIEControl.h"

class MainWnd;

// A completed page load posted to the page: its content is filled outside the engine's callback.
constexpr UINT KIVM_PAGE_LOADED = 0x44B1;

class WelcomeAssi : public SIEControl {
public:
    WelcomeAssi();
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "WelcomeAssi"; }
    ~WelcomeAssi() override = default;

    int onBeforeNavigate2(const SDispatch& frame, const SString& url, const SString& targetFrame,
                          const SVariant& postData, const SString& headers) override;
    void onDocumentComplete(const SDispatch& frame, const SString& url) override;
    void onPostedLink(const SString& url) override;
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override;

    // Fills the loaded page: the recent files and the build, or the template list.
    void reloadContent(const SString& url);
    void onOpenFile(const SString& text);
    void showTemplateList();
    // The table rows of the recent files; entries whose file is gone leave the list for good.
    SString historyTable();
    // The chooser and the table of the templates for the template kind; mcu is preselected.
    SString templateTable(const SString& mcu);

    MainWnd* owner = nullptr;
    // 1 while the welcome page is the pane to show.
    int shown = 1;
    SString templateKind;

private:
    void openNewFile(const SString& kind);
    void startCodeWizard(const SString& text);
    void listTemplates(const SString& text);
    SString loadedUrl;
};
