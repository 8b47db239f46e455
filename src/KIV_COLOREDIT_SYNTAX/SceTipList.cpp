// The tooltips of one rule.
#include "KIV_COLOREDIT_SYNTAX/SceTipList.h"

SceTipList::SceTipList() = default;

SceTipList::~SceTipList() = default;
