// A combo box (drop-down with an edit field unless styleNoEdit) that can carry one label.
#pragma once

#include "gui/SControlPredefined.h"

// Declares a combo box whose items each pair a text with an int. Calls that add items return the
// index used, or -1 when the box refuses; deleting and selecting return 1 or 0.
class SLabel;

class SComboBox : public SControlPredefined {
public:
    SComboBox();
    const char* className() const override { return "SComboBox"; }
    ~SComboBox() override;
    void onCreateCtrl() override;

    int addString(const SString& text, int data);
    int insertString(const SString& text, int index, int data);
    int deleteString(int index);
    int resetContent();
    int getCount();
    int getCurSel();
    int setCurSel(int index);
    int findString(const SString& text, int exact, int start);
    int selectString(const SString& text, int start);
    int getItemData(int index);
    int setItemData(int index, int data);
    SString getItemText(int index);
    int setDroppedWidth(int width);
    // Changes the style the window will be made with; once created, it shows an error and changes
    // nothing.
    void styleNoEdit();
    void addLabel(const SString& text, int dx, int dy);

    static LRESULT subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Shared by the combo boxes, as it belongs to the window class.
    static WNDPROC savedProc;

    SLabel* label = nullptr;  // owned
};
