// The target board as reached through a programmer: connection, probing, modes, jobs, search, read-out and the data connection.
#pragma once

#include "KIV_UTIL/SString.h"
#include "KIV_UTIL/SStringList.h"
#include "device/SAvrBoardData.h"
#include "device/SComPortSplitter.h"

class Receiver;
class SAvrProg;
class SConsolenAgent;
class SConsolenRunlist;
class SEventManager;
class SMapStringToMem;
class SMem;

// User-interface thread only; serial reads pump messages while they wait. Port names keep
// their case and are compared whole; the rest of a settings text is kept in capitals.
class SAvrBoard {
public:
    // Programmer types.
    enum { ProgNone = 0, ProgDude = 1, ProgAvr910 = 2, ProgAvr911 = 3, ProgControl = 4 };
    // Channel kinds: plain, the USB programmer's command channel, the bootloader board.
    enum { ChannelPlain = 0, ChannelKelvoUsb = 1, ChannelControl = 2 };

    SAvrBoard();
    SAvrBoard(const SAvrBoard&) = delete;
    SAvrBoard& operator=(const SAvrBoard&) = delete;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SAvrBoard"; }
    virtual ~SAvrBoard();

    void setOutput(SConsolenAgent* agent, SConsolenRunlist* control);
    void setEventManager(SEventManager* events);
    void clearTexts();
    int isConnectedProg();

    int initProg(const SString& port, const SString& mcu, const SString& programmer, const SString& dudePath);
    int connectProg();
    int connectProgCom();
    void disconnect();
    int disconnectProg();

    int sendKelvoCmd(const SString& command);
    int modeProg();
    int modeQuiet();
    int modeRS232();
    void powerOnOff(int on);
    int executeJobs(SMapStringToMem& jobs);
    int readSignature(SString& signature);
    int getMcuBySignature(const SString& signature, SString& mcu);
    int checkGiveio();
    // avrdude 7.1 has no programmer for the parallel-port board: the German line that says so.
    static SString sp12Unsupported();

    int connectReceiver(Receiver* receiver, int user);
    int disconnectReceiver(Receiver* receiver, int user);
    SString getInfo();
    SString getVersion();
    int isKelvoUsbChannel();
    void enterBootloader();
    int getSettings(SString& port, SString& programmer, SString& mcu);
    int resetTarget();
    int burnFlashFile(const SString& file);
    int burnHex(const SString& file);
    SString getSwVersion();
    int checkConnection();

    // Programmer search and read-out.
    static int isCp210xInstalled();
    static SString getCp210xDriverVersion();
    static int isCp210xActive();
    static SString findCp210xPort();
    static int getComPorts(SStringList& ports);
    int readMem(const SString& memories, SMem& data);
    int getMcuName(SString& mcu);
    int getDeviceSignature(SString& signature);
    int searchAndConnect(const SString& onlyPort, const SString& onlyProgrammer);

    // The data connection on the programmer's port.
    int isConnectedData();
    int isPortConnected(const SString& port);
    int connectData(const SString& settings, int withoutProg);
    int disconnectData();
    int sendData(const SString& text);
    int sendData(const char& byte);

    SComPortSplitter serialPort;
    SString errorText;
    SString infoText;
    SAvrBoardData boardData;
    SAvrProg* prog = nullptr;
    int progType = ProgNone;
    int channelKind = ChannelPlain;
    // "prog,<settings>", "prog,unknown" or "data,<settings>"; the last entry is the top.
    SStringList connectStack;
    // Set once this board has tried to start the parallel-port access itself.
    int giveioFlag = 0;

private:
    // Sends a command-channel letter in raw mode and reads its line within timeoutMs.
    int channelCommand(char letter, int timeoutMs, SString& answer);
    int modeCommand(char letter, const char* debugName);
    // Asks the programmer on the open channel for its AVR910 identifier: ProgNone for another
    // answer or none, ProgAvr910, or ProgAvr911 when it also has block mode; -1 when the
    // command could not be written.
    int probeAvr910();
    int connectParallel();
    int connectUsb();
    // Gives the port to the nearest remaining entry that names it, or closes it.
    int givePortBack(const SString& port);
    // initProg and connectProg, then the processor found replaces mcu when it differs.
    int connectAndName(const SString& port, SString& mcu, const SString& programmer, const SString& folder);
    int notConnectedBox(const char* operation);
    void setDriver(SAvrProg* driver);
};
