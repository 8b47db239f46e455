// The folder browser over the platform's folder chooser.
#include "gui/SFolderDialog.h"

#include "KIV_SYSTEM/SDebug.h"
#include "gui/SWindow.h"

int SFolderDialog::browse(HWND owner, const SString& title)
{
    int result = 0;
    path = "";
    path.appendRepeated(" ", 260);
    displayName = "";
    displayName.appendRepeated(" ", 260);
    browseInfo = BROWSEINFOA{};
    browseInfo.hwndOwner = owner;
    browseInfo.pszDisplayName = displayName.getBuffer();
    browseInfo.lpszTitle = title.getBuffer();
    browseInfo.ulFlags = BIF_NEWDIALOGSTYLE;
    if (LPITEMIDLIST list = SHBrowseForFolderA(&browseInfo)) {
        if (SHGetPathFromIDListA(list, path.getBuffer())) {
            debug.print(path.getBuffer());
            result = 1;
        }
        CoTaskMemFree(list);
    }
    // Its length is taken up to the first NUL and the blanks cut: "" after a cancel.
    path.trim();
    displayName.trim();
    return result;
}

int SFolderDialog::browse(SWindow* owner, const SString& title)
{
    return browse(owner ? owner->handle : nullptr, title);
}
