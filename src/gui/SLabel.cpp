// Labels: created beside their owner and observing its moves, sizes, visibility and closing.
#include "gui/SLabel.h"

#include "KIV_UTIL/SError.h"
#include "gui/SApplication.h"
#include "platform/MessageBox.h"

// Keeps a text control placed beside an owner control. attach creates the label under the owner's
// parent and registers it as observer of four of the owner's messages; onObservedMessage then
// repeats a move, size, show, hide or close on the label. The owner must have its window before
// attach is called.
void SLabel::attach(SWindow* newOwner, const SString& newText, int dx, int dy, int newWidth, int newHeight)
{
    if (!newOwner || !newOwner->isWindow()) {
        error.show("Das SLabel kann nicht erstellt werden, da der Eigentümer noch nicht erzeugt wurde.\r\n"
                   "Bitte fügen Sie das SLabel nach dem .createCtrl(..) des Eigentümers ein.",
                   0, "Fehler !", MB_ICONERROR);
        return;
    }
    owner = newOwner;
    text = newText;
    offsetX = dx;
    offsetY = dy;
    width = newWidth;
    height = newHeight;
    // The label's own handle must exist before it can be registered as observer; the position 10,
    // 10 is replaced by updatePosition.
    createCtrl(owner->parent, text, 10, 10, CTRL_KEEP_SIZE, CTRL_KEEP_SIZE, 1);
    for (UINT message : {WM_MOVE, WM_SIZE, WM_CLOSE, WM_SHOWWINDOW})
        application.addMessageObserver(handle, owner->handle, static_cast<int>(message), 0);
    updatePosition();
}

void SLabel::updatePosition()
{
    if (!owner || !owner->isWindow())
        return;
    // An owner at 100, 50 with offsets 0 and -20 puts the label at 100, 30.
    SRect r = owner->getWindowRect(0);
    setWindowRect(r.x + offsetX, r.y + offsetY, width == -1 ? r.width : width, height == -1 ? r.height : height, 1);
}

void SLabel::onObservedMessage(HWND, int message, int wParam, int, int)
{
    switch (message) {
    case WM_MOVE:
    case WM_SIZE:
        updatePosition();
        break;
    case WM_CLOSE:
        close();
        break;
    case WM_SHOWWINDOW:
        if (wParam)
            show(SW_RESTORE);
        else
            hide();
        break;
    default:
        break;
    }
}
