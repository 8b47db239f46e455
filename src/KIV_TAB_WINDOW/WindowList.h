// The tab window's child windows in the order they were added; the windows are not owned.
#pragma once

#include "KIV_UTIL/TypedList.h"

class SWindow;

class WindowList : public TypedList<SWindow*> {
public:
    const char* className() const override;
};
