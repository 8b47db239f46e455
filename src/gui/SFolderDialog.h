// The folder browser: the chosen folder's path.
#pragma once

#include "KIV_UTIL/SString.h"
#include "platform/FileDialog.h"

class SWindow;

class SFolderDialog {
public:
    SFolderDialog() = default;
    SFolderDialog(const SFolderDialog&) = delete;
    SFolderDialog& operator=(const SFolderDialog&) = delete;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SFolderDialog"; }
    virtual ~SFolderDialog() = default;

    // 1 when a folder was chosen; path is "" after a cancel.
    int browse(HWND owner, const SString& title);
    int browse(SWindow* owner, const SString& title);

    SString path;
    SString displayName;
    BROWSEINFOA browseInfo{};
};
