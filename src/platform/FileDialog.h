// The common file dialogs and the folder browser with the Windows calls' semantics, shown as GTK
// file choosers while window messages and timers go on. Paths are UTF-8 with "/".
#pragma once

#include "platform/Handles.h"
#include "platform/WinTypes.h"

constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;

constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;

struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    const char* lpstrFilter;  // description NUL patterns (";" between them) NUL ... NUL NUL
    char* lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;       // 1-based; set to the filter in use when the dialog ends
    char* lpstrFile;          // in: a file or a folder to start at; out: the chosen path
    DWORD nMaxFile;
    char* lpstrFileTitle;     // out: the chosen file's name
    DWORD nMaxFileTitle;
    const char* lpstrInitialDir;
    const char* lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;         // out: where the name starts in lpstrFile
    WORD nFileExtension;      // out: where the extension starts (after the dot); 0 without one
    const char* lpstrDefExt;  // appended with a dot to a name typed without extension
    LPARAM lCustData;
    void* lpfnHook;
    const char* lpTemplateName;
};

struct ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;

struct BROWSEINFOA {
    HWND hwndOwner;
    LPITEMIDLIST pidlRoot;
    char* pszDisplayName;  // out: the chosen folder's name (at least 260 bytes)
    const char* lpszTitle;
    UINT ulFlags;
    void* lpfn;
    LPARAM lParam;
    int iImage;
};

// User-interface thread only; each runs modally over its owner and returns when it is closed.
// Nonzero when a file was chosen; 0 when cancelled or when the path does not fit into lpstrFile.
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);
// The chosen folder as an item list to free with CoTaskMemFree; null when cancelled.
LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info);
// Copies the folder's path (at most 260 bytes with its NUL).
BOOL SHGetPathFromIDListA(LPITEMIDLIST list, char* path);
void CoTaskMemFree(void* memory);
