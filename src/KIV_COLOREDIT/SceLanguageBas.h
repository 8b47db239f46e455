// The language plug-in of BASIC sources: the base behaviour under its own name.
#pragma once

#include "KIV_COLOREDIT/SceLanguage.h"

class SceLanguageBas : public SceLanguage {
public:
    int checkDeclarations(SString& lines) override;
    const char* className() const override { return "SceLanguageBas"; }
};
