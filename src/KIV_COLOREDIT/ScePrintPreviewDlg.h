// The editor's print preview: the framework's preview with toggles for colour and line numbers.
#pragma once

#include "gui/SPrintPreviewDlg.h"

class ScePrintDok;

class ScePrintPreviewDlg : public SPrintPreviewDlg {
public:
    ScePrintPreviewDlg() = default;
    ~ScePrintPreviewDlg() override = default;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "ScePrintPreviewDlg"; }
    // F toggles the colour, Z the line numbers; other keys go to the preview.
    int onKeyDown(int character, int scanCode, int virtualKey, int firstPress) override;
    // Also hands the toggles' states to the printed source.
    void updatePageInfo() override;
    void onAddToolButtons() override;
    virtual void onToggleColour();
    virtual void onToggleLineNumbers();

    int colourButtonId = 0;
    int numbersButtonId = 0;

private:
    ScePrintDok* source() const;
    int pressed(int id);
    void repaintView();
};
