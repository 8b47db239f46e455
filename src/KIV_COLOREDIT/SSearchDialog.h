// The modeless search and replace window of one editor: collects the request and sends it to the editor.
#pragma once

#include "gui/SButton.h"
#include "gui/SCheckBox.h"
#include "gui/SDialog.h"
#include "gui/SEdit.h"
#include "gui/SRadioGroup.h"

// Sent synchronously to the target with lParam = the dialog; the target reads the request's fields.
constexpr UINT KIVM_SEARCH_REQUEST = 0x44A0;
// Sent to the target once the dialog's window is made, before it shows.
constexpr UINT KIVM_SEARCH_DIALOG_MADE = 0x44A1;

class SSearchDialog : public SDialog {
public:
    SSearchDialog();
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "SSearchDialog"; }
    ~SSearchDialog() override = default;
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override;
    int onKeyDown(int character, int scanCode, int virtualKey, int firstPress) override;
    void onInitWindow() override;
    int onClose() override;
    void onPreCreateWindow() override;
    void onCommand(int id, HWND control, int notifyCode) override;
    // A search key with the current Ctrl and Shift state; 0 when it is none.
    virtual int handleKey(int virtualKey);
    // 1 search page, 2 replace page, 10 find upwards, 11 downwards, 12 from the top; 0 when unknown.
    virtual int runCommand(int command);
    // Hides the window and gives the focus back to the editor.
    void hideDialog();

    // 0 down from the caret, 1 up from the caret, 2 the whole text from the top.
    int direction = 0;
    SString searchText;
    SString replaceText;
    // 's' find, 'r' replace, 0 when neither page is shown.
    char mode = 's';
    HWND target = nullptr;
    // The window that owns the dialog's window, made on the first command.
    SWindow* owner = nullptr;
    int caseSensitive = 0;
    int backColour = 0xFFDCCC;
    // The page shown: 1 search, 2 replace.
    int page = 1;
    SButton searchPageButton;
    SButton replacePageButton;
    SButton closeButton;
    SEdit searchEdit;
    SRadioGroup directionGroup;
    SEdit replaceEdit;
    SButton replaceButton;
    SCheckBox caseBox;
    SButton findNextButton;

private:
    void showPage(int newPage);
    void readValues();
    void request(char requestMode);
};
