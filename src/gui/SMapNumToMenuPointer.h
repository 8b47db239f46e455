// The menu bar's button ids to their menus; the menus are not owned.
#pragma once

#include "KIV_UTIL/SMap.h"

class SPopupMenu;

class SMapNumToMenuPointer : public SMap<int, SPopupMenu*> {
public:
    SMapNumToMenuPointer() = default;
    const char* className() const override { return "SMapNumToMenuPointer"; }
};
