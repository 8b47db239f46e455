// An open-history entry: a file's path, "=" and the editor's state, split where a path holds "=" itself.
#pragma once

#include "KIV_UTIL/SString.h"

// The state is the editor's cursor state: seven numbers each followed by ";", the bookmarks
// (three numbers joined by ",", bookmarks joined by "'") and a final ";". It holds no "=", so
// an entry is split only at its last "=" and only when what follows has that form to the end;
// any other "=" belongs to the path. The history, the command line and the file links all
// split with this, and the history list keys its entries by the path it gives.
class SHistoryEntry {
public:
    static void split(const SString& entry, SString& path, SString& state);
    static SString pathOf(const SString& entry);
};
