// The settings page's option lists.
#include "TELBO_BRENNIX_PKG/PossibleOptions.h"

#include "KIV_UTIL/SMapStringToString.h"
#include "TELBO_UTILS/AvrMcuXml.h"

int PossibleOptions::getMcus(SMapStringToString& list)
{
    return avrMcuXml.getMcuList(list);
}

int PossibleOptions::getProgrammers(SMapStringToString& list)
{
    for (int i = 0; i < boards.getCount(); ++i) {
        const PossibleBoard& record = boards.getValueAt(i);
        if (record.progType == "dude")
            list.setAt(boards.getKeyAt(i), record.text);
    }
    return 1;
}
