// Menus with the Windows calls' semantics: items, their states, popup menus shown as GTK menus,
// and the message-filter hook through which a menu bar sees the pointer while a menu is open.
#pragma once

#include "platform/Handles.h"
#include "platform/MessageQueue.h"

typedef uintptr_t ULONG_PTR;

// Item flags of AppendMenu, CheckMenuItem and EnableMenuItem
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;

// MENUITEMINFO
constexpr UINT MIIM_STATE = 0x0001;
constexpr UINT MIIM_ID = 0x0002;
constexpr UINT MIIM_SUBMENU = 0x0004;
constexpr UINT MIIM_TYPE = 0x0010;
constexpr UINT MIIM_DATA = 0x0020;
constexpr UINT MIIM_STRING = 0x0040;
constexpr UINT MIIM_FTYPE = 0x0100;
constexpr UINT MFT_STRING = 0x0000;
constexpr UINT MFT_SEPARATOR = 0x0800;
constexpr UINT MFS_ENABLED = 0x0000;
constexpr UINT MFS_UNCHECKED = 0x0000;
constexpr UINT MFS_GRAYED = 0x0003;
constexpr UINT MFS_DISABLED = MFS_GRAYED;
constexpr UINT MFS_CHECKED = 0x0008;

// MENUINFO
constexpr UINT MIM_BACKGROUND = 0x0002;

// TrackPopupMenuEx
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;
constexpr UINT TPM_VERPOSANIMATION = 0x1000;

// Hooks
struct HHOOK__;
typedef HHOOK__* HHOOK;
typedef LRESULT (*HOOKPROC)(int code, WPARAM wParam, LPARAM lParam);
constexpr int WH_MSGFILTER = -1;
constexpr int MSGF_MENU = 2;

struct MENUITEMINFO {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    char* dwTypeData;  // UTF-8; "&" marks the mnemonic, a tab starts the shortcut text
    UINT cch;
    HBITMAP hbmpItem;
};

struct MENUINFO {
    DWORD cbSize;
    DWORD fMask;
    DWORD dwStyle;
    UINT cyMax;
    HBRUSH hbrBack;
    DWORD dwContextHelpID;
    ULONG_PTR dwMenuData;
};

struct TPMPARAMS {
    UINT cbSize;
    RECT rcExclude;
};

// User-interface thread only.
HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its submenus.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
int GetMenuItemCount(HMENU menu);
// byPosition: item is a position (past the end appends), else the id of the item to insert before.
BOOL InsertMenuItem(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFO* info);
// MF_POPUP: newItem is the submenu's HMENU.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR newItem, const char* text);
// The previous MF_CHECKED or MF_UNCHECKED; 0xFFFFFFFF for a missing item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// The previous MF_GRAYED, MF_DISABLED or MF_ENABLED; -1 for a missing item.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
// The background brush's colour is taken when the call is made.
BOOL SetMenuInfo(HMENU menu, const MENUINFO* info);

// Shows the menu at the screen point and returns once it is closed. Window messages and timers
// go on meanwhile. With TPM_RETURNCMD the chosen id (0: none) is returned; without it, WM_COMMAND
// with the id is posted to the owner and the result is TRUE when the menu was shown.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);
// Closes the open menu without a choice.
BOOL EndMenu();

// WH_MSGFILTER hooks of this thread hear, with code MSGF_MENU, each pointer move while a menu is
// open: a WM_MOUSEMOVE whose lParam holds the screen position. A hook's nonzero answer keeps the
// move from the menu.
HHOOK SetWindowsHookEx(int type, HOOKPROC proc, HINSTANCE module, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);
