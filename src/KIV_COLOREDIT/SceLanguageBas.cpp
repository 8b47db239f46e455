// The BASIC plug-in.
#include "KIV_COLOREDIT/SceLanguageBas.h"

int SceLanguageBas::checkDeclarations(SString&)
{
    return -1;
}
