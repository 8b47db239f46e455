// The tab window: buttons for the children, the child shown below the rebar, following the size.
#include "KIV_TAB_WINDOW/STabWindow.h"

#include "KIV_SYSTEM/SDebug.h"

STabWindow::~STabWindow()
{
    children.removeAll();
}

void STabWindow::add(SWindow* child, const SString& title)
{
    debug.printf("STabWindow::add(..)");
    if (!child)
        return;
    child->title = title;
    child->style = WS_CHILD;
    children.add(child);
}

void STabWindow::onPreCreateWindow()
{
    SFrameWindow::onPreCreateWindow();
    showBadge = 0;
    style = WS_CHILD;
}

void STabWindow::onInitWindow()
{
    debug.printf("STabWindow::onInitWindow(..)");
    anchor.flags = ANCHOR_EDGES;
    if (parent)
        anchor.record(designedRect, parent->getClientSize());
    createToolbar(0);
    int first = 0;
    for (int i = 0; i < children.getCount(); ++i) {
        SWindow* child = children.getAt(i);
        if (!child->title.isEmpty()) {
            // The button carries its child's index: untitled children have none.
            int id = toolbar.addButton(child->title, "", 0, 0x56, i);
            messageMap.add(new SMessageMapEntry{WM_COMMAND, id, 0, this, static_cast<void (SWindow::*)()>(&STabWindow::onTabButton)});
            if (!first)
                first = id;
        }
        if (!createOnShow)
            child->create(this);
    }
    if (first)
        toolbar.checkButton(first, -1);
}

void STabWindow::onTabButton()
{
    int count = toolbar.getButtonCount();
    for (int i = 0; i < count; ++i) {
        TBBUTTON button{};
        if (SendMessage(toolbar.handle, TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&button)) &&
            (button.fsState & TBSTATE_CHECKED))
            onToolBtn(static_cast<int>(button.dwData));
    }
}

void STabWindow::onToolBtn(int index)
{
    debug.printf("STabWindow::onToolBtn(..)");
    showWindow(index);
}

void STabWindow::showWindow(int index)
{
    debug.printf("STabWindow::showWindow(..) %d", index);
    if (index < 0 || index >= children.getCount())
        return;
    if (current)
        current->hide();
    current = children.getAt(index);
    if (!current->handle) {
        SRect bar = coolbar.getWindowRect(0);
        current->designedRect.x = 0;
        current->designedRect.y = bar.y + bar.height;
        current->create(this);
    }
    placeCurrent();
    current->show(SW_RESTORE);
}

void STabWindow::placeCurrent()
{
    SRect bar = coolbar.getWindowRect(0);
    int top = bar.y + bar.height;
    SRect client = getClientRect();
    current->setWindowRect(0, top, client.width, client.height - top, 1);
}

void STabWindow::onSize(int type, int width, int height)
{
    SFrameWindow::onSize(type, width, height);
    if (current)
        placeCurrent();
}
