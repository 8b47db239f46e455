// The test page of the main window: its stored settings, the programming settings at every show, the release at every hide.
#include "testcentre/Page_AvrRun.h"

#include "KIV_SYSTEM/SDebug.h"
#include "gui/SApplicationBasic.h"
#include "gui/SResources.h"

void Page_AvrRun::onPreCreateWindow()
{
    style = WS_CHILD;
    exStyle |= WS_EX_CLIENTEDGE;
    device.setBackgroundColor(0xFFDDCC);
    // The layouter's badge only where the resources come from folders, not from the archive.
    showBadge = globalResources.tempDirectory.isEmpty() ? 1 : 0;
}

void Page_AvrRun::onInitWindow()
{
    AvrRunWnd::onInitWindow();
    applicationBasic.openUserConfigFile();
    SFileIni& configuration = applicationBasic.userConfig;
    setProg(configuration.getValue("AvrRun", "prog", ""));
    setComm(configuration.getValue("AvrRun", "comm", ""));
    setPower(configuration.getValue("AvrRun", "powerControl", 1), configuration.getValue("AvrRun", "powerOnLeave", 1));
}

SString Page_AvrRun::progFor(const SString& board, const SString& port)
{
    if (board == "kelvoUsbPro")
        return board;
    // Serial ports are device names: their case stays.
    if (board == "kelvoUsb" || board == "kelvoUsb2")
        return port;
    if (board == "telboBoard2") {
        SString lpt = port;
        lpt.toUpper();
        return lpt;
    }
    return "";
}

SString Page_AvrRun::commFor(const SString& board, const SString& port)
{
    if (board == "kelvoUsbPro" || board == "kelvoUsb" || board == "kelvoUsb2")
        return port + ",9600,N,8,1";
    if (board == "kelvoControl")
        return SAvrBoard::findCp210xPort() + ",9600,N,8,1";
    SStringList ports;
    SAvrBoard::getComPorts(ports);
    return (ports.getCount() ? ports.getAt(0) : SString("ttyUSB0")) + ",9600,N,8,1";
}

void Page_AvrRun::onShow()
{
    // Shown again before a start or stop was over: the page stays.
    leavePending = 0;
    // The processor, port and board that the edited source names take priority.
    owner->takeSourcePriorities();
    const SString board = owner->getProgrammingSetting("board");
    const SString port = owner->getProgrammingSetting("port");
    const SString comm = commLabel.getWindowText();
    debug.print("Page_AvrRun::onShow(..) board=" + board + ", port=" + port + " comm=" + comm + "#");
    setProg(progFor(board, port));
    if (comm.isEmpty())
        setComm(commFor(board, port));
}

void Page_AvrRun::onHide()
{
    AvrRunWnd::onHide();
    if (busy) {
        leavePending = 1;
        return;
    }
    leave();
}

void Page_AvrRun::afterStartStop()
{
    if (!leavePending || busy)
        return;
    leavePending = 0;
    leave();
}

void Page_AvrRun::leave()
{
    if (running)
        onBtnStartStop();
    if (powerControl == 1) {
        // The stop's release forgot the programmer type: the last start's settings are given again,
        // or the supply command would find no programmer.
        if (!receiveBuffer.isConnectedProg()) {
            const SAvrBoardData& last = receiveBuffer.boardData;
            if (!last.programmerName.isEmpty())
                receiveBuffer.initProg(last.portSettings, last.mcuName, last.programmerName, "");
            receiveBuffer.connectProg();
        }
        receiveBuffer.powerOnOff(powerOnLeave ? 1 : 0);
    }
    receiveBuffer.SAvrBoard::disconnect();
}
