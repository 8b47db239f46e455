// What the settings dialogs of the three data views share: the fixed window, the OK and Abbruch buttons, headings, the stored keys.
#pragma once

#include <initializer_list>
#include <utility>

#include "gui/SDialog.h"
#include "gui/SRadioGroup.h"
#include "gui/SStatic.h"

// Each dialog shows its view's settings when it is shown and, on OK, writes them into the
// view and the user configuration (saved later by the configuration's owner) and repaints
// the view. Abbruch, Escape and closing change nothing.
class ViewConfigDlg : public SDialog {
public:
    ViewConfigDlg() = default;
    const char* className() const override { return "ViewConfigDlg"; }
    ~ViewConfigDlg() override = default;
    void onPreCreateWindow() override;

protected:
    void createButtons();
    void createHeading(SStatic& heading, const SString& text, int x, int y);
    // The group without caption in rect, its buttons (caption, value) one below the other, and
    // its balloon tip of at most tipWidth pixels.
    void createGroup(SRadioGroup& group, const SRect& rect, std::initializer_list<std::pair<const char*, int>> buttons,
                     const char* tip, int tipWidth);
    // The int under the key in the section of the user configuration.
    static void store(const char* section, const char* key, int value);
};
