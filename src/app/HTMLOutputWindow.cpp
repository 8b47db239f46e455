// The output pane: its bar, its buttons, the link hand-over to the editor and the output bus.
#include "app/HTMLOutputWindow.h"

#include "KIV_EVENT/SEvent.h"
#include "app/AppMessages.h"
#include "app/AvrEditor.h"
#include "gui/SApplication.h"
#include "platform/Gdi.h"

namespace {

constexpr int barHeight = 20;
constexpr int closeWidth = 20;
constexpr int infoIcon = 1;
constexpr int outputEventClass = 20000;
constexpr int outputTextEvent = 30000;

}  // namespace

HTMLOutputWindow::HTMLOutputWindow()
{
    windowClassName = "HTMLOutputWindow";
}

HTMLOutputWindow::~HTMLOutputWindow() = default;

void HTMLOutputWindow::onPreCreateWindow()
{
    // Created hidden: the main window's layout shows it.
    style = WS_CHILD;
    showBadge = 0;
    device.setBackgroundColor(RGB(0xCC, 0xDD, 0xFF));
    // The plain window's hook: a pane has no icons and no stored position.
    SWindow::onPreCreateWindow();
}

void HTMLOutputWindow::onInitWindow()
{
    SFrameWindow::onInitWindow();
    SSize client = getClientSize();
    view.designedRect.set(0, barHeight, client.width, client.height - barHeight, 0);
    view.create(this);

    cancelButton.createCtrl(this, "Abbrechen", 0, 0, 100, barHeight, 1);
    cancelButton.hide();
    cancelButton.addToolTip("Abbrechen der aktuellen Verarbeitung", "", 0, 200, 1);
    messageMap.add(new SMessageMapEntry{WM_COMMAND, cancelButton.getId(), 0, this,
                                        static_cast<void (SWindow::*)()>(&HTMLOutputWindow::onCancelClicked)});

    closeButton.createCtrl(this, "X", -closeWidth, 0, closeWidth, barHeight, 1);
    messageMap.add(new SMessageMapEntry{WM_COMMAND, closeButton.getId(), 0, this,
                                        static_cast<void (SWindow::*)()>(&HTMLOutputWindow::onCloseClicked)});
    closeButton.addToolTip("Ausgabe-Fenster schließen (ESC)", "", infoIcon, 0, 1);
    layoutControls();
}

void HTMLOutputWindow::onSize(int type, int width, int height)
{
    SFrameWindow::onSize(type, width, height);
    layoutControls();
}

void HTMLOutputWindow::layoutControls()
{
    if (!isWindow())
        return;
    SSize client = getClientSize();
    if (cancelButton.isWindow())
        cancelButton.setWindowRect(0, 0, cancelButton.getWindowRect(0).width, barHeight, 1);
    if (closeButton.isWindow())
        closeButton.setWindowRect(client.width - closeWidth, 0, closeWidth, barHeight, 1);
    if (view.isWindow())
        view.setWindowRect(0, barHeight, client.width, client.height - barHeight, 1);
}

int HTMLOutputWindow::onEvent(SEvent* event)
{
    if (event->eventClass == outputEventClass && event->code == outputTextEvent) {
        view.write(view.converter.makeHtml(event->text));
        view.scrollToEnd();
    }
    return 0;
}

void HTMLOutputWindow::clearOutput()
{
    view.clearPage();
}

void HTMLOutputWindow::hideCancelButton()
{
    cancelButton.hide();
}

void HTMLOutputWindow::showCancelButton()
{
    cancelButton.show(SW_RESTORE);
}

void HTMLOutputWindow::notifyLink(const SString& text)
{
    if (notifyWindow)
        notifyWindow->sendMessage(AVR_EDITOR_GO_TO_LINE, 0, reinterpret_cast<LPARAM>(text.getBuffer()));
}

void HTMLOutputWindow::onCancelClicked()
{
    view.cancelRun();
    view.write("<b>Abbruch durch Nutzer</b><br>");
    view.scrollToEnd();
}

void HTMLOutputWindow::onCloseClicked()
{
    // While a tool runs the pane stays: its output is still coming.
    if (shown && view.getState() != 2)
        shown = 0;
    if (application.mainWindow)
        application.mainWindow->sendMessage(MAINWND_LAYOUT, 0, 0);
}
