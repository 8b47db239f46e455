// The top-level window of the framework.
#include "gui/SFrameWindow.h"

#include "gui/PrivateMessages.h"
#include "gui/SApplication.h"
#include "gui/SApplicationBasic.h"
#include "gui/SPopupMenu.h"
#include "gui/SResources.h"
#include "platform/ImageList.h"
#include "platform/OwnerDraw.h"
#include "platform/WindowFrame.h"

namespace {

// Routes the messages of a top-level window to registered handlers and back to the controls they
// concern, and keeps its bars, stored position and layout mode up to date. wndProc runs the
// message map first, then its own cases, and passes every message on to SWindow::wndProc. A size
// change goes through resized, which tells the children, lays out the bars and saves the position.
// onPreCreateWindow reads that position back before the window exists, so both sides must use the
// same section and keys.
constexpr int noSize = -2000000000;

// One drag at a time for all frame windows.
struct DragState {
    // Client coordinates of the pointer when the drag began.
    SPoint press;
    // The window's origin plus the pointer's client coordinates at the last move handled.
    SPoint last;
    int dragging = 0;
    // Set while a move is being handled, so that a nested mouse message returns at once.
    int busy = 0;
} drag;

bool isControlColour(UINT message)
{
    return message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX || message == WM_CTLCOLORBTN ||
           message == WM_CTLCOLORSCROLLBAR || message == WM_CTLCOLORSTATIC;
}

}  // namespace

SFrameWindow::SFrameWindow() = default;

SFrameWindow::~SFrameWindow()
{
    // The window owns both icons; loadIcon replaces them during its life.
    if (bigIcon)
        DestroyIcon(bigIcon);
    if (smallIcon)
        DestroyIcon(smallIcon);
}

int SFrameWindow::onStatusBarClick(int)
{
    return 0;
}

int SFrameWindow::onStatusBarRClick(int)
{
    return 0;
}

int SFrameWindow::onStatusBarDblClk(int)
{
    return 0;
}

// Calls every entry that fits, not just the first. Control id 0 accepts any sender and skips the
// code test; otherwise the id must match, and code 0 accepts any notification. For WM_COMMAND an
// entry with a non-zero code passes the first test whatever message it names.
void SFrameWindow::callMessageMap(UINT message, WPARAM wParam, LPARAM lParam)
{
    int id = LOWORD(wParam);
    for (int i = 0; i < messageMap.getCount(); ++i) {
        auto* entry = static_cast<SMessageMapEntry*>(messageMap.getAt(i));
        bool kind = entry->message == message || (message == WM_COMMAND && entry->code != 0);
        bool sender = entry->controlId == 0 ||
                      (entry->controlId == id &&
                       (entry->code == 0 || (message == WM_COMMAND && static_cast<int>(HIWORD(wParam)) == entry->code) ||
                        (message == WM_NOTIFY && lParam &&
                         static_cast<int>(reinterpret_cast<NMHDR*>(lParam)->code) == entry->code)));
        if (kind && sender)
            (entry->object->*entry->member)();
    }
}

LRESULT SFrameWindow::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result)
{
    // Messages of another window skip the message map and the frame's own cases.
    if (window != handle && window != nullptr)
        return SWindow::wndProc(window, message, wParam, lParam, handled, result);
    callMessageMap(message, wParam, lParam);
    if (message == WM_NOTIFY && lParam && statusBar.handle &&
        reinterpret_cast<NMHDR*>(lParam)->hwndFrom == statusBar.handle) {
        auto* mouse = reinterpret_cast<NMMOUSE*>(lParam);
        int part = static_cast<int>(mouse->dwItemSpec);
        UINT code = mouse->hdr.code;
        // The hooks' answers are cut to their low byte before they become the result.
        if (code == NM_CLICK)
            result = onStatusBarClick(part) & 0xFF;
        else if (code == NM_DBLCLK)
            result = onStatusBarDblClk(part) & 0xFF;
        else if (code == NM_RCLICK)
            result = onStatusBarRClick(part) & 0xFF;
    } else if (isControlColour(message)) {
        // The control itself is asked for its brush. Without one, result and handled stay as they
        // came in, and the base class decides.
        LRESULT brush = SendMessage(reinterpret_cast<HWND>(lParam), KIVM_CTLCOLOR, wParam, lParam);
        if (brush) {
            result = brush;
            handled = 1;
        }
    } else if (message == WM_DRAWITEM && lParam) {
        // The drawing request goes back to the control it is about, which knows how it looks.
        SendMessage(reinterpret_cast<DRAWITEMSTRUCT*>(lParam)->hwndItem, KIVM_DRAWITEM, wParam, lParam);
        result = 1;
    } else if (message == WM_KEYDOWN && globalResources.layouterAllowed && ((lParam >> 16) & 0x7F) == 70) {
        // The same key starts and ends the layout mode; the mask leaves the low seven bits of the
        // scan code.
        if (positioningActive)
            endPositioning();
        else
            startPositioning();
    } else if (message == WM_GETMINMAXINFO && lParam) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = POINT{minTrackSize.width, minTrackSize.height};
    } else if (message == WM_MOVE) {
        saveWindowPosition();
    } else if (message == WM_SIZE ||
               (message == WM_WINDOWPOSCHANGED && lParam && !(reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_NOSIZE))) {
        // A position change flagged SWP_NOSIZE, such as a plain move, does not lay out the window
        // again.
        resized();
    }
    return SWindow::wndProc(window, message, wParam, lParam, handled, result);
}

void SFrameWindow::resized()
{
    // The children hear of the new size before the bars are placed. Child windows without a
    // framework object are passed over.
    SSize client = getClientSize();
    for (HWND child = GetWindow(handle, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindow(child))
            continue;
        if (SWindow* object = application.getWindow(child))
            object->onParentSize(client);
    }
    layoutBars();
    saveWindowPosition();
    // The badge is made at the first size change after it was asked for; its handle prevents a
    // second one.
    if (showBadge && !badge.handle)
        createBadge();
}

void SFrameWindow::createBadge()
{
    badge.createCtrl(this, "", 0, -35, 70, 35, 1);
    badge.loadImage("kiv.bmp");
    badge.setTransparentColor(-2);
    badge.clickable = 1;
    badge.layouterAllowed = 0;
    SString text = globalResources.layouterAllowed ? "Klicken Sie hier für den Laufzeit-Layouter.\r\n\r\n" : "";
    text += "Diese Anwendung wurde mit der \r\nKIV-Bibliothek erstellt.";
    badge.addToolTip(text, "", 1, 200, 1);
    // Code 0 lets any command notification with the badge's id reach onBadgeClick. The cast is
    // valid because the entry's object is this frame window.
    messageMap.add(new SMessageMapEntry{WM_COMMAND, badge.id, 0, this,
                                        static_cast<void (SWindow::*)()>(&SFrameWindow::onBadgeClick)});
}

// No web address belongs to the library: without the layouter a click does nothing.
void SFrameWindow::onBadgeClick()
{
    if (!globalResources.layouterAllowed)
        return;
    SPopupMenu menu;
    // The choice is handled here, not sent as a command the frame might take for one of its own.
    menu.sendCommand = 0;
    // The item's id carries the action: 80 starts the layout mode, 112 ends it, so the switch need
    // not look at the state again.
    menu.addItem("Positionierung", positioningActive ? 112 : 80, positioningActive ? MFS_CHECKED : 0);
    menu.addItem("Info...", 63, 0);
    // The click point is relative to the badge, while the menu is placed in screen coordinates.
    POINT click{badge.clickPoint.x, badge.clickPoint.y};
    ClientToScreen(badge.handle, &click);
    switch (menu.track(handle, SPoint(click.x, click.y))) {
    case 63:
        messageBox("Bevor Sie Ihre Anwendung weitergeben, sollten Sie die \r\n"
                   "benutzten Ressourcen und Einstellungen in das fertige Programm binden.\r\n"
                   "Wählen Sie dazu 'Ressourcen einbinden' im Menü des Entwicklungswerkzeugs.",
                   "Info", MB_ICONINFORMATION);
        break;
    case 80:
        startPositioning();
        break;
    case 112:
        endPositioning();
        break;
    default:
        break;
    }
}

void SFrameWindow::saveWindowPosition()
{
    // A minimised or maximised window is not stored, so the last normal place stays in the
    // configuration. onClose records the maximised state under its own key.
    if (!savePosition || !IsWindow(handle) || IsIconic(handle) || IsZoomed(handle))
        return;
    if (!applicationBasic.openUserConfigFile())
        return;
    // The section is the class name, so windows that return the same name share one entry.
    applicationBasic.userConfig.setValue(getClassName(), "winpos", getWindowRect(0).toString(","));
    applicationBasic.userConfig.save();
}

// Without a file the previous icon is returned untouched. Otherwise it is destroyed before the new
// one is loaded, so the caller must store the returned handle in place of the old one.
HICON SFrameWindow::loadIcon(const SString& name, HICON previous)
{
    SString path = globalResources.getFile(name);
    if (path.isEmpty())
        return previous;
    if (previous)
        DestroyIcon(previous);
    return ExtractIcon(nullptr, path, 0);
}

void SFrameWindow::onPreCreateWindow()
{
    bigIcon = loadIcon(bigIconName, bigIcon);
    if (bigIcon)
        classDescription.hIcon = bigIcon;
    smallIcon = loadIcon(smallIconName, smallIcon);
    if (smallIcon)
        classDescription.hIconSm = smallIcon;
    if (!savePosition || !applicationBasic.openUserConfigFile())
        return;
    SString stored = applicationBasic.userConfig.getValue(getClassName(), "winpos", "");
    if (!stored.isEmpty()) {
        SRect rect;
        rect.parse(stored, ",");
        // A place on a screen unplugged since is not used: the window opens where it would without one.
        RECT area{rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
        if (MonitorFromRect(&area, MONITOR_DEFAULTTONULL)) {
            // An unset minimum (-1) is taken from the designed size before the stored rectangle
            // replaces it. With a design of 800 x 600 and a minimum of -1 x 400, the minimum
            // becomes 800 x 400.
            if (minTrackSize.width == -1)
                minTrackSize.width = designedRect.width;
            if (minTrackSize.height == -1)
                minTrackSize.height = designedRect.height;
            designedRect = rect;
        }
    }
    // Read apart from the position: a window last closed maximised opens so even when no stored
    // place could be used.
    if (applicationBasic.userConfig.getValue(getClassName(), "winpostype", "") == "max")
        style |= WS_MAXIMIZE;
}

// Returns 1 whether or not the state could be stored.
int SFrameWindow::onClose()
{
    if (savePosition && applicationBasic.openUserConfigFile()) {
        applicationBasic.userConfig.setValue(getClassName(), "winpostype", (getStyle() & WS_MAXIMIZE) ? "max" : "std");
        applicationBasic.userConfig.save();
    }
    return 1;
}

void SFrameWindow::onMouseMove(int keys, int x, int y)
{
    // Bit 0 of frameFlags lets the user drag the window by its client area; the layout mode
    // suspends this.
    if (!(frameFlags & 1) || drag.busy || positioningActive)
        return;
    drag.busy = 1;
    SRect rect = getWindowRect(0);
    if (!drag.dragging && (keys & MK_LBUTTON)) {
        // Capture keeps the moves coming when the pointer gets ahead of the window.
        SetCapture(handle);
        drag.dragging = 1;
        drag.press = SPoint(x, y);
        drag.last = SPoint(x + rect.x, y + rect.y);
        setCursor(IDC_SIZEALL);
    } else if (drag.dragging && (keys & MK_LBUTTON)) {
        SPoint position(x + rect.x, y + rect.y);
        // The window follows by the distance from the press. With its left edge at 100, a press at
        // x 20 and the pointer now at 25, position is 125 and the new edge 105.
        rect.x = position.x - drag.press.x;
        rect.y = position.y - drag.press.y;
        // After the window has moved, the pointer is back at client x 20 and 105 + 20 is 125
        // again; an equal position causes no further move.
        if (position.x != drag.last.x || position.y != drag.last.y)
            setWindowRect(rect, 1);
        drag.last = position;
    } else if (drag.dragging) {
        // The end of a drag is noticed at the first move without the left button.
        ReleaseCapture();
        drag.dragging = 0;
        setCursor(0);
    }
    drag.busy = 0;
}

void SFrameWindow::layoutBars()
{
    // The margins are rebuilt from zero because the bars below add to them: y is the space at the
    // top, height the space at the bottom, width the space at the right. A status bar of 20 and a
    // horizontal scroll bar of 17 give a height of 37.
    barMargins.set(0, 0, 0, 0, 0);
    if (coolbar.handle) {
        SRect bar = coolbar.getWindowRect(0);
        int width = getClientSize().width;
        if (bar.width != width)
            coolbar.setWindowRect(bar.x, bar.y, width, bar.height, 1);
        // Read again, since a new width can change the coolbar's height.
        bar = coolbar.getWindowRect(0);
        barMargins.y = bar.y + bar.height;
    }
    if (statusBar.handle)
        barMargins.height += statusBar.getWindowRect(0).height;
    if (hScrollBar.handle)
        barMargins.height += hScrollBar.getWindowRect(0).height;
    if (vScrollBar.handle)
        barMargins.width += vScrollBar.getWindowRect(0).width;
    // Read only once the margins are complete; the scroll bars go along its bottom and right
    // edges.
    SRect inner = getInnerClientRect();
    if (hScrollBar.handle)
        hScrollBar.setWindowRect(inner.x, inner.getBottom(), inner.width, hScrollBar.getWindowRect(0).height, 1);
    if (vScrollBar.handle)
        vScrollBar.setWindowRect(inner.getRight(), inner.y, vScrollBar.getWindowRect(0).width, inner.height, 1);
    invalidate();
}

// Returns 1 only when this call made the bar; the layout is refreshed either way.
int SFrameWindow::createStatusBar()
{
    int created = 0;
    if (!statusBar.handle) {
        statusBar.createCtrl(this, "Status", 0, 0, noSize, noSize, 0);
        created = 1;
    }
    layoutBars();
    return created;
}

void SFrameWindow::createCoolbar()
{
    if (!coolbar.handle)
        coolbar.createCtrl(this, "coolbar", 0, 0, getClientRect().width, noSize, 0);
}

int SFrameWindow::createToolbar(int large)
{
    if (toolbar.handle)
        return 0;
    // The coolbar must exist before the toolbar can become one of its bands, and the band is added
    // only if the toolbar was made.
    createCoolbar();
    int made = large ? toolbar.createLarge(this) : toolbar.create(this);
    if (made)
        coolbar.addBand(&toolbar, "");
    return made;
}

int SFrameWindow::createMenubar()
{
    int made = 0;
    if (!menubar.handle) {
        createCoolbar();
        made = menubar.create(this);
        if (made)
            coolbar.addBand(&menubar, "");
    }
    // Runs even when the menu bar already existed or could not be made.
    layoutBars();
    return made;
}

int SFrameWindow::createScrollBars(int horizontal, int vertical)
{
    int cy = GetSystemMetrics(SM_CYHSCROLL), cx = GetSystemMetrics(SM_CXVSCROLL);
    if (horizontal == 1 && !hScrollBar.handle) {
        SRect inner = getInnerClientRect();
        // Leaves the corner free for a vertical bar asked for in the same call: 400 wide with a
        // bar of 17 gives 383.
        int width = inner.width - (vertical == 1 ? cx : 0);
        scroll.horizontalBar = &hScrollBar;
        // The new bar is not yet in the margins, so it is placed cy above the bottom; layoutBars
        // later counts it and puts it at the inner bottom edge.
        hScrollBar.createCtrl(this, "hScroll", inner.x, inner.getBottom() - cy, width, cy, 0);
        scroll.showBarHor(1);
    }
    if (vertical == 1 && !vScrollBar.handle) {
        SRect inner = getInnerClientRect();
        scroll.verticalBar = &vScrollBar;
        // The orientation is a creation style and has to be set before createCtrl.
        vScrollBar.style |= SBS_VERT;
        vScrollBar.createCtrl(this, "vScroll", inner.getRight() - cx, inner.y, cx, inner.height, 0);
        scroll.showBarVer(1);
    }
    layoutBars();
    // Taken after the layout, so the scroll sizes leave out the space of the bars.
    SRect inner = getInnerClientRect();
    scroll.setSizeHor(inner.width);
    scroll.setSizeVer(inner.height);
    scroll.update();
    return 1;
}

void SFrameWindow::startPositioning()
{
    if (controlFlag)
        return;
    SRect rect = getWindowRect(0);
    // Control positions belong to the designed size, so a different window size needs the user's
    // consent; No is the default button.
    if (rect.width != designedRect.width || rect.height != designedRect.height) {
        SString text = "Die aktuelle Größe einspricht nicht der Größe bei Erzeugung des Fensters.\r\n";
        text += "Die Positionierung der Controls erfolgt bei Erzeugung des Fensters in der aktuellen Größe,";
        text += " somit kann es zur Zerstörung Ihrer Anordnung kommen.\r\n";
        text += "Wollen Sie trotzdem mit der Anordnung beginnen?";
        if (messageBox(text, "veränderte Fenstergröße", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
    }
    positioningActive = 1;
    sendToChildren(KIVM_START_POSITIONING, 0, 0);
}

void SFrameWindow::endPositioning()
{
    SString section = getClassName();
    // The order matters: the section is emptied so that old entries do not linger, the children
    // write their positions into it, and only then is it saved and the mode ended.
    globalResources.controlPositions.writeSection(section, "");
    // The children get a pointer into the local string, valid only until this method returns.
    sendToChildren(KIVM_STORE_POSITIONS, 0, reinterpret_cast<LPARAM>(section.getBuffer()));
    globalResources.controlPositions.save();
    sendToChildren(KIVM_END_POSITIONING, 0, 0);
    positioningActive = 0;
    invalidate();
}
