// The print preview: a modal dialog that shows a document page by page, with a tool bar and keys for
// printing, zooming and turning pages.
#pragma once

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
    // A tool button whose command calls action (none when null), with its tool tip (none when empty);
    // id 0 takes the next id of the application. Returns the id, -1 when the bitmap is missing.
    int addToolButton(const SString& text, const SString& bitmap, const SString& toolTip, void (SWindow::*action)(),
                      int buttonStyle = BTNS_AUTOSIZE | BTNS_SHOWTEXT, int id = 0);
    template <typename T>
    static void (SWindow::*action(void (T::*member)()))()
    {
        return static_cast<void (SWindow::*)()>(member);
    }

private:
    void showPage(int page);
    void zoomTo(float mode);
    // Back to the top-left corner, then the zoom.
    void zoomFixed(float mode);
    SString zoomText() const;
    void closeByButton();
};
