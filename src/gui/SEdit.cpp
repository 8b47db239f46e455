// Edit fields: coloured background, selection and replacement, one attached label.
#include "gui/SEdit.h"

#include "KIV_UTIL/SError.h"
#include "gui/SLabel.h"
#include "platform/MessageBox.h"

// Wraps the platform's edit control: onCreateCtrl routes its messages through subclassProc, which
// forwards them with this one saved procedure, shared by the edit fields.
WNDPROC SEdit::savedProc = nullptr;

SEdit::SEdit()
{
    windowClassName = "EDIT";
    exStyle = WS_EX_CLIENTEDGE;
    // Fill and text background get the same colour, so no differing cells show behind the
    // characters; setBackgroundColor changes both for the same reason.
    device.setFillColor(0xDCD2D2);
    device.setTextColor(0, 0xDCD2D2);
}

SEdit::~SEdit()
{
    delete label;
}

void SEdit::onCreateCtrl()
{
    subclass(&savedProc, subclassProc);
}

LRESULT SEdit::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return forward(savedProc, window, message, wParam, lParam, false);
}

int mayAddLabel(SLabel* existing)
{
    if (!existing)
        return 1;
    error.show("Ein Label kann nur einmal zu einem Control hinzugefügt werden. ", 0, "Fehler !", MB_ICONERROR);
    return 0;
}

void SEdit::addLabel(const SString& text, int dx, int dy, int width, int height)
{
    if (!mayAddLabel(label))
        return;
    // The destructor deletes this label; a second one would overwrite the pointer and leak the
    // first.
    label = new SLabel;
    label->attach(this, text, dx, dy, width, height);
}

void SEdit::setSel(int start, int end)
{
    sendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
}

void SEdit::replaceSel(const SString& text)
{
    // The 1 makes the replacement undoable.
    sendMessage(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(static_cast<const char*>(text)));
}

void SEdit::setBackgroundColor(int colour)
{
    device.setFillColor(colour);
    device.setTextColor(-2, colour);
}
