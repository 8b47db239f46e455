// Owner-drawn controls: the parent paints them when it hears WM_DRAWITEM.
#pragma once

#include "platform/Window.h"

// Vocabulary of an owner-drawn control's paint request: the ODT_ values number the control kinds,
// while the ODA_ and ODS_ values are bits.
constexpr UINT ODT_MENU = 1;
constexpr UINT ODT_LISTBOX = 2;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODT_STATIC = 5;

constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;

// The bits combine: an itemState of 0x0011 is a selected item with the focus.
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_GRAYED = 0x0002;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_CHECKED = 0x0008;
constexpr UINT ODS_FOCUS = 0x0010;
constexpr UINT ODS_DEFAULT = 0x0020;
constexpr UINT ODS_HOTLIGHT = 0x0040;

// Button types are numbers, not bits, so mask first and compare the whole.
constexpr DWORD BS_TYPEMASK = 0x0000000F;
constexpr DWORD BS_OWNERDRAW = 0x0000000B;

struct DRAWITEMSTRUCT {
    UINT CtlType;
    UINT CtlID;
    UINT itemID;
    UINT itemAction;
    UINT itemState;
    HWND hwndItem;
    HDC hDC;
    RECT rcItem;
    uintptr_t itemData;
};
