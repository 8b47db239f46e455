// Positioned controls: negative coordinates resolved against the parent, the stored place from
// controlpos.ini, anchoring, and the layouter overlay while the frame's positioning is on.
#include "gui/SControlPositioned.h"

#include "KIV_UTIL/SError.h"
#include "KIV_UTIL/SStringList.h"
#include "gui/SPositioningWnd.h"
#include "gui/SResources.h"
#include "platform/MessageBox.h"

// Creates a control in fixed steps: resolve the rectangle, make the window hidden, move it to its
// stored place, record the anchoring, let the subclass set itself up, then show it. Anchoring
// depends on the stored place being applied first. Afterwards two private messages open and close
// a layouter over the control, and closing it works out the anchoring again.
SControlPositioned::SControlPositioned()
{
    designedRect.width = 80;
    designedRect.height = 20;
}

SControlPositioned::~SControlPositioned()
{
    delete layouter;
}

int SControlPositioned::create(SWindow*)
{
    error.show("SControl::create(): Controls können nicht mittels create(...) erzeugt werden, verwenden Sie statt "
               "dessen createCtrl(...).",
               0, "Fehler !", MB_ICONERROR);
    return 0;
}

int SControlPositioned::createCtrl(SWindow* newParent, const SString& text, int x, int y, int width, int height,
                                   int anchorFlags)
{
    designedRect.x = x;
    designedRect.y = y;
    // Negative sizes have a meaning of their own, so "not given" needs this special value; the
    // size set by the constructor then stays.
    if (width != CTRL_KEEP_SIZE)
        designedRect.width = width;
    if (height != CTRL_KEEP_SIZE)
        designedRect.height = height;
    // A copy, because the other createCtrl writes designedRect while it still holds a reference to
    // its argument.
    SRect rect = designedRect;
    return createCtrl(newParent, text, rect, anchorFlags);
}

int SControlPositioned::createCtrl(SWindow* newParent, const SString& text, const SRect& rect, int anchorFlags)
{
    controlId = id;
    anchor.flags = anchorFlags;
    // Kept before negative values are resolved, so the lookup key does not change with the
    // parent's size.
    requestedRect = rect;
    SRect resolved = rect;
    if (resolved.x < 0)
        resolved.x = newParent->getClientSize().width + resolved.x;
    if (resolved.y < 0)
        resolved.y = newParent->getClientSize().height + resolved.y;
    // Needs the resolved x. In a client area 400 wide, x = -100 becomes 300, and width -10 becomes
    // 400 - 300 - 10 = 90, leaving 10 free at the right.
    if (resolved.width < 0)
        resolved.width = newParent->getClientSize().width - resolved.x + resolved.width;
    if (resolved.height < 0)
        resolved.height = newParent->getClientSize().height - resolved.y + resolved.height;
    designedRect = resolved;
    title = text;
    onPreCreateCtrl();
    // Shown only at the end, after the stored place and the subclass's own setup.
    DWORD wanted = style;
    style &= ~WS_VISIBLE;
    createWindow(newParent);
    style = wanted;
    // No DC is open here, so this just makes the font that WM_SETFONT then hands to the control.
    device.selectFont();
    sendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(device.getFont()), 1);
    applyStoredPosition();
    if (isWindow()) {
        SRect own = getWindowRect(0);
        anchor.autoAnchor(parent->getClientRect(), own);
        anchor.record(own, parent->getClientSize());
    }
    onCreateCtrl();
    show(SW_SHOW);
    return id;
}

void SControlPositioned::applyStoredPosition()
{
    if (!parent || !isWindow())
        return;
    SString section = parent->getClassName();
    SFileIni& positions = globalResources.controlPositions;
    // The rectangle as requested is tried first, then the resolved one.
    SString value = positions.getValue(section, SString(getClassName()) + "," + requestedRect.toString(","), "");
    if (value.isEmpty())
        value = positions.getValue(section, SString(getClassName()) + "," + designedRect.toString(","), "");
    if (value.isEmpty())
        return;
    // The added commas give even a single number four fields, so the reads up to index 3 have
    // something to find.
    value += ",,,";
    SStringList items;
    items.split(value, ",");
    SRect stored(items.getAt(0).toInt(), items.getAt(1).toInt(), items.getAt(2).toInt(), items.getAt(3).toInt(), 0);
    stored.moveInto(parent->getClientRect(), 1);
    setWindowRect(stored, 1);
}

LRESULT SControlPositioned::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled,
                                    LRESULT result)
{
    if (window == handle && handle) {
        if (message == KIVM_START_POSITIONING)
            startPositioning();
        else if (message == KIVM_END_POSITIONING)
            endPositioning();
    }
    return SControl::wndProc(window, message, wParam, lParam, handled, result);
}

void SControlPositioned::startPositioning()
{
    // A second start while a layouter exists is ignored; otherwise the first one would be lost
    // without being deleted.
    if (!layouterAllowed || layouter)
        return;
    layouter = new SPositioningWnd;
    layouter->requestedRect = requestedRect;
    layouter->setTarget(this);
    layouter->create(parent);
    show(SW_SHOW);
    layouter->bringToTop();
}

void SControlPositioned::endPositioning()
{
    delete layouter;
    // Cleared so that positioning can start again and the destructor does not delete the layouter
    // twice.
    layouter = nullptr;
    // The control may have been moved, so the place recorded for the old position must not count
    // any more.
    anchor.flags &= ~ANCHOR_RECORDED;
    if (!parent || !isWindow())
        return;
    anchor.autoAnchor(parent->getWindowRect(0), getWindowRect(0));
    onParentSize(parent->getClientSize());
}

void SControlPositioned::onCreateCtrl() {}
void SControlPositioned::onPreCreateCtrl() {}
