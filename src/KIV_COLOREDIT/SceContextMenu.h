// The editor's context menu as the language plug-ins fill it.
#pragma once

#include "KIV_UTIL/SString.h"

// Menu item states with their system values.
constexpr int sceMenuEnabled = 0;
constexpr int sceMenuGrayed = 3;

// The editor control implements this over its pop-up menu.
class SceContextMenu {
public:
    virtual ~SceContextMenu() = default;
    virtual void appendItem(const SString& text, int id, int state) = 0;
    virtual void appendSeparator() = 0;
};
