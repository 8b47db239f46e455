// A group box: a frame with a caption.
#pragma once

#include "gui/SButtonCtrl.h"

class SGroupBox : public SButtonCtrl {
public:
    SGroupBox();
    const char* className() const override { return "SGroupBox"; }
    ~SGroupBox() override = default;
};
