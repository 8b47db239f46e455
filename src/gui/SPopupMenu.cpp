// A popup menu over the platform's menus.
#include "gui/SPopupMenu.h"

#include <cerrno>

#include "KIV_SYSTEM/SSystem.h"
#include "KIV_UTIL/SError.h"
#include "KIV_UTIL/SStringList.h"
#include "gui/SApplication.h"
#include "platform/Gdi.h"

// Builds a platform popup menu item by item, shows it at a screen point and hands back the chosen
// command id. Text items and separators both pass through insertItem, which settles their id and
// position. track then colours the menu, gives a subclass a last chance to change it and waits for
// the choice. trackList runs this sequence on one joined string and turns the id back into the
// text.
SPopupMenu::SPopupMenu()
{
    hMenu = CreatePopupMenu();
}

SPopupMenu::~SPopupMenu()
{
    if (hMenu)
        DestroyMenu(hMenu);
}

int SPopupMenu::getItemCount()
{
    return GetMenuItemCount(hMenu);
}

int SPopupMenu::insertItem(MENUITEMINFO& info, int item, int byPosition, int id)
{
    info.cbSize = sizeof(MENUITEMINFO);
    // Added to the caller's mask, not assigned, so the type, state and text flags set before
    // survive.
    info.fMask |= MIIM_ID;
    if (id == 0)
        id = application.getNextId();
    info.wID = static_cast<UINT>(id);
    // Appending uses the current count as the position. The flag is forced to 1 because the count
    // would otherwise be taken for a command id.
    if (item == -1) {
        item = getItemCount();
        byPosition = 1;
    }
    if (!InsertMenuItem(hMenu, static_cast<UINT>(item), byPosition, &info))
        error.log(SString("Fehler beim Einfügen eines Menüpunktes. (") + SSystem::getErrorText(errno) + ")",
                  0);
    return id;
}

int SPopupMenu::addSeparator()
{
    MENUITEMINFO info{};
    info.fMask = MIIM_FTYPE;
    info.fType = MFT_SEPARATOR;
    return insertItem(info, -1, 1, 0);
}

int SPopupMenu::addItem(const SString& text, int id, int state)
{
    MENUITEMINFO info{};
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
    info.fType = MFT_STRING;
    info.fState = static_cast<UINT>(state);
    info.dwTypeData = text.getBuffer();
    return insertItem(info, -1, 1, id);
}

int SPopupMenu::track(HWND owner, const SPoint& screenPos)
{
    if (!hMenu)
        return 0;
    // TPM_RETURNCMD makes the call return the id and TPM_NONOTIFY keeps it from notifying the
    // owner, so the owner hears of the choice only through the WM_COMMAND sent below.
    UINT flags = trackFlags | alignFlags | TPM_NONOTIFY | TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_VERPOSANIMATION;
    HBRUSH brush = CreateSolidBrush(0xEBB9B9);
    MENUINFO look{};
    look.cbSize = sizeof look;
    look.fMask = MIM_BACKGROUND;
    look.hbrBack = brush;
    SetMenuInfo(hMenu, &look);
    onInitMenu();
    int id = TrackPopupMenuEx(hMenu, flags, screenPos.x, screenPos.y, owner, nullptr);
    if (sendCommand && id)
        SendMessage(owner, WM_COMMAND, static_cast<WPARAM>(id), 0);
    DeleteObject(brush);
    return id;
}

SString SPopupMenu::trackList(HWND owner, const SPoint& screenPos, const SString& items, const SString& separator)
{
    // The ids of this menu are mere list positions and must not reach the owner as commands. The
    // switch stays off for later calls of track on this object.
    sendCommand = 0;
    SStringList texts;
    texts.split(items, separator);
    // An item's id is its index plus one, which leaves 0 free for "nothing chosen". Texts A,
    // empty, B give A the id 1 and B the id 3, and id 3 leads back to index 2.
    for (int i = 0; i < texts.getCount(); ++i) {
        if (texts.getAt(i).isEmpty())
            addSeparator();
        else
            addItem(texts.getAt(i), i + 1, 0);
    }
    int chosen = track(owner, screenPos);
    return chosen ? texts.getAt(chosen - 1) : SString("");
}
