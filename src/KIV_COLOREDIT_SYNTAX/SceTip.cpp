// One tooltip of a schema word.
#include "KIV_COLOREDIT_SYNTAX/SceTip.h"

SceTip::SceTip() = default;

SceTip::~SceTip() = default;

void SceTip::clear()
{
    word = "";
    text = "";
    help = "";
    title = "";
}
