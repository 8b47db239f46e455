// The board catalogue: built from avrdude.conf and processor.ini, looked up by id and by input text.
#include "TELBO_BRENNIX_PKG/PossibleBoards.h"

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_UTIL/SRegExp.h"
#include "KIV_UTIL/SStringList.h"
#include "TELBO_UTILS/AvrdudeConf.h"
#include "gui/SResources.h"

int PossibleBoards::init()
{
    removeAll();
    // A missing or unreadable avrdude.conf leaves no avrdude records, without a message.
    AvrdudeConf conf;
    SStringList bootloaders;
    if (conf.load(avrdudeConfPath)) {
        for (const AvrdudeConf::Programmer& programmer : conf.getProgrammers()) {
            SString id = programmer.id.c_str();
            if (programmer.isBootloader())
                bootloaders.add(id, 0);
            PossibleBoard& record = getOrAdd(id);
            record.id = id;
            record.progType = "dude";
            record.progSubType = id;
            record.text = id + " - " + SString::fromBytes(programmer.desc.data(), int(programmer.desc.size()));
            record.inputFilter = SString("/^\\s*") + id + "\\s*$/i";
            record.bootloader = programmer.isBootloader();
        }
    }

    SFileIni ini;
    SString path = globalResources.getFile("processor.ini");
    if (path.isEmpty() || !ini.open(path, 0, 1)) {
        debug.print("PossibleBoards::init(..) FEHLER beim Lesen der processor.ini");
        return 0;
    }
    SStringList sections;
    ini.getSectionNames(sections, "Board_*");
    for (int i = 0; i < sections.getCount(); ++i) {
        const SString& section = sections.getAt(i);
        SString id = ini.getValue(section, "id", "");
        PossibleBoard& record = getOrAdd(id);
        record.id = id;
        record.progType = ini.getValue(section, "progType", "");
        record.progSubType = ini.getValue(section, "progSubType", "");
        record.text = ini.getValue(section, "text", "");
        record.inputFilter = ini.getValue(section, "inputFilter", "");
        // A board may drive one of avrdude's bootloader programmers.
        record.bootloader = bootloaders.find(record.progSubType, 0) >= 0;
    }
    return 1;
}

const PossibleBoard& PossibleBoards::findByInput(const SString& text)
{
    debug.print(SString("PossibleBoards::findByInput(..) input=") + text);
    SRegExp filter;
    for (int i = getCount() - 1; i >= 0; --i) {
        const PossibleBoard& record = getValueAt(i);
        debug.print(SString("PossibleBoards::findByInput(..) inputFilter=") + record.inputFilter);
        if (!record.inputFilter.isEmpty() && filter.findOne(text, record.inputFilter, 0) == 0) {
            debug.print("PossibleBoards::findByInput(..) GEFUNDEN !!!");
            return record;
        }
    }
    return defaultValue;
}

SString PossibleBoards::toText()
{
    SString text;
    for (int i = 0; i < getCount(); ++i) {
        const PossibleBoard& record = getValueAt(i);
        text += getKeyAt(i) + ": " + record.progType + " - " + record.progSubType + " # " + record.text + "\r\n";
    }
    return text;
}
