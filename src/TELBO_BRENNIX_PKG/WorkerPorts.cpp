// The Worker's port selection, the settings line of a job, and the settings dump.
#include "KIV_SYSTEM/SDebug.h"
#include "TELBO_BRENNIX_PKG/Worker.h"

namespace {

// Programmers with a port key of their own; their ids are compared ignoring case.
const char* const keysById[][2] = {
    {"telboBoard1", "portLpt"},  {"stk500v2", "portStk500"},     {"dragon_isp", "portDragon"},
    {"jtag2isp", "portJtagice"}, {"avrispmkII", "portAvrIspII"},
};

// The maker's programmer types and their port keys.
const char* const keysByType[][2] = {
    {"kelvoUsb2", "portKVU2"},
    {"kelvoUsbPro", "portKVU3"},
    {"kelvoUsbMini", "portKVUL"},
    {"kelvoControl", "portBoot"},
};

}  // namespace

SString Worker::portKeyOf(const SString& boardId)
{
    for (const auto& pair : keysById)
        if (boardId.compare(pair[0], 1) == 0)
            return pair[1];
    const SString& type = options.boards.findById(boardId).progType;
    for (const auto& pair : keysByType)
        if (type == pair[0])
            return pair[1];
    return "portSonst";
}

SString Worker::getPortKey(const SString& boardId)
{
    if (config.get("boardSonst") == "TRUE")
        return "portSonst";
    return portKeyOf(boardId);
}

SString Worker::getPort(const SString& boardId)
{
    for (const SString& key : {SString("priorityPort"), getPortKey(boardId), SString("portSonst")}) {
        SString port = config.get(key);
        if (!port.isEmpty())
            return port;
    }
    return "??";
}

SString Worker::getDisplayString(int asHtml)
{
    const PossibleBoard& board = options.boards.findById(config.getPriority("board"));
    if (board.id.isEmpty())
        return SString();
    SString port = getPort(board.id);
    SString controller = config.getPriority("mcu");
    // Each localised word passes the table by itself, so a translation never touches the values.
    SString on = "³³on³³an";
    SString with = "³³with³³mit";
    if (asHtml)
        return SString("<b>") + board.text.encodedHtml() + "</b> " + on + " <b>" + port.encodedHtml() + "</b> " + with +
               "<b> " + controller.encodedHtml() + "</b>";
    return board.text + " " + on + " " + port + " " + with + " " + controller;
}

SString Worker::setPort(const SString& boardId, const SString& port)
{
    config.set(portKeyOf(boardId), port);
    return port;
}

void Worker::dumpSettings()
{
    debug.print(config.toString(" => ", "\r\n"));
}
