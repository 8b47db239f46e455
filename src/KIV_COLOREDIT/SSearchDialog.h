// The modeless search and replace window of one editor: collects the request and sends it to the editor.
#pragma once

#include "gui/SButton.h"
#include "gui/SCheckBox.h"
#include "gui/SDialog.h"
#include "gui/SEdit.h"
#include "gui/SRadioGroup.h"
#include "gui/SToolbar.h"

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
    // 's' find, 'r' replace, 0 when neither page button is pressed.
    char mode = 's';
    HWND target = nullptr;
    // The window that owns the dialog's window, made on the first command.
    SWindow* owner = nullptr;
    int caseSensitive = 0;
    int backColour = 0xFFDCCC;
    // Tool-bar id of the "Ersetzen" page button.
    int replacePageButton = 0;
    SEdit searchEdit;
    SRadioGroup directionGroup;
    SEdit replaceEdit;
    // Tool-bar id of the "Suchen" page button.
    int searchPageButton = 0;
    SButton replaceButton;
    SCheckBox caseBox;
    SButton findNextButton;
    // Tool-bar id of "Schließen".
    int closeButton = 0;

private:
    bool pagePressed(int button);
    // Shows or hides the replacement controls after the page buttons' states.
    void switchPage();
    void readValues();
    void request(char requestMode);
};
