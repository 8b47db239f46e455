// The print preview: a modal dialog that shows a document page by page, with buttons and keys for
// printing, zooming and turning pages.
#pragma once

#include <memory>
#include <vector>

#include "gui/SButton.h"
#include "gui/SDialog.h"
#include "gui/SPrintPreviewControl.h"

class SPrintDok;

class SPrintPreviewDlg : public SDialog {
public:
    SPrintPreviewDlg();
    const char* className() const override { return "SPrintPreviewDlg"; }
    ~SPrintPreviewDlg() override;
    int onKeyDown(int character, int scanCode, int virtualKey, int firstPress) override;
    void onInitWindow() override;
    void onSize(int type, int width, int height) override;
    virtual void print();
    virtual void prevPage();
    virtual void nextPage();
    virtual void updatePageInfo();
    // Subclasses add their buttons here, before the exit button.
    virtual void onAddToolButtons() {}
    virtual void firstPage();
    virtual void lastPage();

    // Shows the document modally; the dialog must have been created with its parent.
    void preview(SPrintDok* document);
    void zoomIn();
    void zoomOut();
    void zoomRealSize();
    void zoomPageWidth();
    void zoomWholePage();

    SPrintPreviewControl view;
    int zoomButton = 0;
    int pageButton = 0;

protected:
    // A button of the bar; id 0 takes the next id of the application. Returns the id.
    int addToolButton(const SString& text, const SString& toolTip, void (SWindow::*action)(), int id = 0);
    void addSeparator() { nextButtonX += 8; }
    SButton* buttonOf(int id);

    std::vector<std::unique_ptr<SButton>> buttons;

private:
    void showPage(int page);
    void zoomTo(float mode);
    // Back to the top-left corner, then the zoom.
    void zoomFixed(float mode);
    SString zoomText() const;

    int nextButtonX = 2;
};
