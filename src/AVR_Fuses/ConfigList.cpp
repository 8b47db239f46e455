// The options of one fuse or lock byte.
#include "AVR_Fuses/ConfigList.h"

ConfigList::ConfigList() = default;

ConfigList::~ConfigList() = default;
