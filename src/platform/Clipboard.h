// The clipboard with the Windows calls' semantics over the GTK clipboard, and the global memory
// blocks its data travels in. Text is UTF-8 in CF_TEXT and CF_UNICODETEXT alike.
#pragma once

#include <cstddef>

#include "platform/WinTypes.h"

struct HGLOBAL__;
typedef HGLOBAL__* HGLOBAL;

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_DDESHARE = 0x2000;

// A block of memory, always zeroed; null when it cannot be had.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
// Null when freed.
HGLOBAL GlobalFree(HGLOBAL block);

// User-interface thread only. Formats set between OpenClipboard and CloseClipboard are offered
// together when the clipboard is closed; without EmptyClipboard they join those offered before.
// Other programs see CF_TEXT as text, "HTML Format" as itself and as text/html, and every other
// registered format under its name.
BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// The clipboard takes the block; it stays valid until the clipboard's content changes.
HGLOBAL SetClipboardData(UINT format, HGLOBAL data);
// A block the clipboard owns, valid until CloseClipboard; null when the format is not offered.
HGLOBAL GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// The same id for the same name (letter case aside), from 0xC000 on; 0 for an empty name.
UINT RegisterClipboardFormat(const char* name);
