// The programmer settings record.
#include "device/SAvrBoardData.h"

SAvrBoardData::SAvrBoardData()
    : outputAgent(nullptr), outputControl(nullptr), serialPort(nullptr), mcuDatabase(nullptr), eventManager(nullptr)
{
}

SAvrBoardData::~SAvrBoardData() = default;
