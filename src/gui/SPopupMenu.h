// A popup menu: items with command ids, shown at a screen point; the choice is returned and by
// default sent to the owner as WM_COMMAND.
#pragma once

#include "KIV_UTIL/SPoint.h"
#include "KIV_UTIL/SString.h"
#include "platform/Menu.h"

class SPopupMenu {
public:
    SPopupMenu();
    SPopupMenu(const SPopupMenu&) = delete;
    SPopupMenu& operator=(const SPopupMenu&) = delete;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SPopupMenu"; }
    virtual ~SPopupMenu();
    // Called just before the menu is shown.
    virtual void onInitMenu() {}

    HMENU getHandle() const { return hMenu; }
    int getItemCount();
    // id 0 takes the application's next id; item -1 appends. Returns the id, also on failure.
    int insertItem(MENUITEMINFO& info, int item, int byPosition, int id);
    int addSeparator();
    int addItem(const SString& text, int id, int state);
    // The chosen id, 0 when nothing was chosen.
    int track(HWND owner, const SPoint& screenPos);
    // A menu of the texts between the separators (an empty one is a separator line); the chosen text.
    SString trackList(HWND owner, const SPoint& screenPos, const SString& items, const SString& separator);

    unsigned trackFlags = 0;
    int sendCommand = 1;
    unsigned alignFlags = 0;
    HMENU hMenu = nullptr;
};
