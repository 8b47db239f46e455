// A view page whose view lays out lines: besides the highlight field, "Scroll" to follow the newest line and "CLS" to clear.
#pragma once

#include "gui/SCheckBox.h"
#include "testcentre/ViewPanel.h"

class ScrollingPanel : public ViewPanel {
public:
    explicit ScrollingPanel(Display& view) : ViewPanel(view) {}
    const char* className() const override { return "ScrollingPanel"; }
    ~ScrollingPanel() override = default;

    void onScroll();
    void onClear();

    SCheckBox scrollBox;
    SButton clearButton;

protected:
    void createMoreControls() override;
    // The highlight field also takes the width the buttons leave.
    void layout(int width, int height) override;
    // Newline mode, line width and newline code of the section, or their defaults 0, 0 and 10.
    void readLineSettings(SFileIni& configuration, const char* section);

private:
    // As wide as "Scroll" needs in its font.
    void widenScrollBox();
    int widened = 0;  // pixels the scroll box grew beyond its designed width
};
