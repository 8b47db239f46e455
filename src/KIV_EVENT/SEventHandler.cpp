// The receiver base: takes nothing.
#include "KIV_EVENT/SEventHandler.h"

SEventHandler::SEventHandler() = default;

int SEventHandler::noOp()
{
    return 0;
}

const char* SEventHandler::getClassName() const
{
    return className();
}

const char* SEventHandler::className() const
{
    return "SEventHandler";
}

SEventHandler::~SEventHandler() = default;

int SEventHandler::onEvent(SEvent*)
{
    return 0;
}
