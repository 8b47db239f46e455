// The fuse and lock-bit page of the main window.
#pragma once

#include "KIV_UTIL/SString.h"
#include "html/SIEControl.h"

// For now the page only says what it will hold; the fuse model, reading and writing the bytes
// follow with the fuse editor.
class FuseNLockBits : public SIEControl {
public:
    FuseNLockBits();
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "FuseNLockBits"; }
    ~FuseNLockBits() override = default;

    // Loads the model of the selected processor; 1 when it could.
    int init();

    SString errorText;
    // 1 while the main window shows the page.
    int shown = 0;
};
