// The open and save dialogs over the platform's file choosers.
#include "gui/SFileDialog.h"

#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "gui/SApplicationBasic.h"
#include "gui/SWindow.h"

namespace {

// Runs the platform's open and save choosers over one OPENFILENAMEA and copies the choice into
// path, fileName and extension. open and save both call prepare first, then add their own flag and
// title, and call takeResult only when the chooser reports a choice. With a dialog id, open also
// reads the last folder from the user configuration beforehand and stores the new one afterwards;
// save does neither.
constexpr int fileBufferSize = 4001;
constexpr const char* section = "SFileDialog";

}  // namespace

void SFileDialog::prepare(HWND owner)
{
    // Clearing the structure also clears Flags, which is only added to from here on, so the flags
    // of an earlier open do not reach a save.
    ofn = OPENFILENAMEA{};
    ofn.lStructSize = 88;
    ofn.hwndOwner = owner;
    ofn.nFilterIndex = static_cast<DWORD>(filterIndex);
    ofn.lpstrFilter = nullptr;
    if (!filter.isEmpty()) {
        filterBuffer.setSize(0);
        filterBuffer.append(filter);
        // The list has to end with two NULs. "alle Dateien|*.*" becomes "alle Dateien", NUL,
        // "*.*", NUL, NUL; the loop covers just the filter's own length.
        filterBuffer.append("\0\0", 2);
        for (int i = 0; i < filter.getLength(); ++i) {
            if (filterBuffer.getAt(i) == '|')
                filterBuffer.setAt(i, '\0');
        }
        ofn.lpstrFilter = reinterpret_cast<const char*>(filterBuffer.getBuffer());
    }
    fileBuffer.setSize(fileBufferSize);
    int length = initialName.getLength() < fileBufferSize - 1 ? initialName.getLength() : fileBufferSize - 1;
    // Filling the whole buffer ends the name with a NUL and removes the path of an earlier call; a
    // name of 5000 characters is cut to 4000.
    for (int i = 0; i < fileBufferSize; ++i)
        fileBuffer.setAt(i, i < length ? initialName.getBuffer()[i] : '\0');
    ofn.lpstrFile = reinterpret_cast<char*>(fileBuffer.getBuffer());
    ofn.nMaxFile = fileBufferSize - 1;
    titleBuffer.appendRepeated(" ", 1000);
    ofn.lpstrFileTitle = titleBuffer.getBuffer();
    ofn.nMaxFileTitle = 1000;
    ofn.lpstrInitialDir = nullptr;
    ofn.Flags |= OFN_HIDEREADONLY | OFN_EXPLORER | OFN_ENABLESIZING;
    ofn.lpstrDefExt = defaultExtension.isEmpty() ? nullptr : defaultExtension.getBuffer();
}

int SFileDialog::takeResult()
{
    // The chosen path is outside text: taken as it is, without the localisation step.
    path = SString::fromBytes(ofn.lpstrFile, static_cast<int>(strnlen(ofn.lpstrFile, ofn.nMaxFile)));
    // Both offsets count from the start of the path: for "C:\a\b.txt" they are 5 and 7, giving
    // "b.txt" and "txt".
    fileName = path.mid(ofn.nFileOffset);
    extension = path.mid(ofn.nFileExtension);
    return 1;
}

int SFileDialog::open(HWND owner, const SString& title)
{
    SString key = dialogId + "_lastFolder";
    // A name set by the caller wins over the remembered folder, and a folder that no longer exists
    // is dropped.
    if (!dialogId.isEmpty() && initialName.isEmpty()) {
        applicationBasic.openUserConfigFile();
        initialName = applicationBasic.userConfig.getValue(section, key, "");
        if (!SFileFind::exists(initialName))
            initialName = "";
    }
    prepare(owner);
    ofn.lpstrTitle = title.getBuffer();
    ofn.Flags |= OFN_FILEMUSTEXIST;
    if (!GetOpenFileNameA(&ofn))
        return 0;
    int result = takeResult();
    if (result == 1 && !dialogId.isEmpty()) {
        applicationBasic.openUserConfigFile();
        applicationBasic.userConfig.setValue(section, key, SFileSystem::getDirectory(path));
    }
    return result;
}

int SFileDialog::open(SWindow* owner, const SString& title)
{
    return open(owner ? owner->handle : nullptr, title);
}

int SFileDialog::save(HWND owner, const SString& title)
{
    prepare(owner);
    ofn.lpstrTitle = title.getBuffer();
    ofn.Flags |= OFN_OVERWRITEPROMPT;
    if (!GetSaveFileNameA(&ofn))
        return 0;
    return takeResult();
}

int SFileDialog::save(SWindow* owner, const SString& title)
{
    return save(owner ? owner->handle : nullptr, title);
}
