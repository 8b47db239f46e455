// The driver base: initialisation, the do-nothing job run, and the two senders.
#include "device/SAvrProg.h"

#include "KIV_CONSOLE/SConsolenAgent.h"
#include "KIV_CONSOLE/SConsolenRunlist.h"
#include "KIV_EVENT/SEvent.h"
#include "KIV_EVENT/SEventManager.h"
#include "KIV_SYSTEM/SDebug.h"
#include "device/SAvrBoardData.h"

SAvrProg::SAvrProg() : boardData(nullptr) {}

SAvrProg::SAvrProg(SAvrBoardData* record) : boardData(nullptr)
{
    init(record);
}

SAvrProg::~SAvrProg() = default;

int SAvrProg::init(SAvrBoardData* record)
{
    debug.print("SAvrProg::init(..)");
    if (!record) {
        errorText += "³³errorInvalidPointer³³Fehler: ";
        errorText += "SAvrProg::init(..) ";
        errorText += "³³validPointerToSavrBoard³³muss ein gültiger Zeiger auf SAvrBoardData übergeben werden.\r\n";
        return 0;
    }
    boardData = record;
    return 1;
}

int SAvrProg::execute(SMapStringToMem&)
{
    debug.print("SAvrProg::execute(..)");
    return 1;
}

void SAvrProg::sendStatus(const SString& text, int code)
{
    if (!boardData || !boardData->eventManager)
        return;
    SEvent event;
    event.eventClass = eventClass;
    event.code = code;
    event.text = text;
    boardData->eventManager->sendEvent(&event);
}

void SAvrProg::sendText(const SString& text, int code)
{
    if (boardData && !text.isEmpty()) {
        if (boardData->outputControl)
            boardData->outputControl->addText(text);
        else if (boardData->outputAgent)
            boardData->outputAgent->addText(text);
    }
    sendStatus(text, code);
}

void SAvrProg::splitJobKey(const SString& key, SString& op, SString& memory, SString& rest)
{
    int first = key.find('-');
    if (first < 0) {
        op = key;
        memory = "";
        rest = "";
        return;
    }
    op = key.left(first);
    int second = key.find('-', first + 1);
    memory = second < 0 ? key.mid(first + 1) : key.mid(first + 1, second - first - 1);
    rest = second < 0 ? SString() : key.mid(second + 1);
}

namespace {

const char* memoryTitle(const SString& memory)
{
    return memory == "eeprom" ? "EEPROM" : "Flash";
}

}  // namespace

SString SAvrProg::imageTooLarge(const SString& memory, int size, int capacity)
{
    SString text;
    if (capacity > 0 && size > capacity)
        text.format("³³imageTooLarge³³Das Abbild ist %d Bytes groß, der %s des Prozessors fasst nur %d Bytes.", size,
                    memoryTitle(memory), capacity);
    return text;
}

SString SAvrProg::notIntelHex(const SString& file, const SString& reason)
{
    return "³³errorHexFile³³Fehler: Die Datei '" + file + "' ist keine gültige Intel-HEX-Datei: " + reason + "\r\n";
}

SString SAvrProg::nothingToBurn(const SString& memory)
{
    SString text;
    text.format("³³nothingToBurn³³Das Abbild für den %s enthält keine Daten: Es wird nichts gebrannt.",
                memoryTitle(memory));
    return text;
}
