// Board record: fields and copies only; the catalogue fills it.
#include "TELBO_BRENNIX_PKG/PossibleBoard.h"
