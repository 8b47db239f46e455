// The open and save dialogs: the caller fills filter, initial name and default extension and reads
// the chosen path; with a dialog id the open dialog remembers its last folder.
#pragma once

#include "KIV_SYSTEM/SMem.h"
#include "KIV_UTIL/SString.h"
#include "platform/FileDialog.h"

class SWindow;

class SFileDialog {
public:
    SFileDialog() = default;
    SFileDialog(const SFileDialog&) = delete;
    SFileDialog& operator=(const SFileDialog&) = delete;

    // 1 when a file was chosen.
    virtual int open(HWND owner, const SString& title);
    virtual int open(SWindow* owner, const SString& title);
    virtual int save(HWND owner, const SString& title);
    virtual int save(SWindow* owner, const SString& title);
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SFileDialog"; }
    virtual ~SFileDialog() = default;
    virtual void prepare(HWND owner);
    virtual int takeResult();

    SString path;
    // Description and patterns (";" between them), each separated from the next by "|".
    SString filter = "alle Dateien|*.*";
    int filterIndex = 1;
    SString initialName;
    SString titleBuffer;
    SString defaultExtension;
    SString fileName;
    SString extension;
    // The name under which the open dialog remembers its folder; empty = none.
    SString dialogId;
    OPENFILENAMEA ofn{};
    SMem filterBuffer;
    SMem fileBuffer;
};
