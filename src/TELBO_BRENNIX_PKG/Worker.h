// The programming orchestrator: owns the output manager, the programming settings and the board catalogue, and burns and searches for every programmer type.
#pragma once

#include "KIV_EVENT/SEventHandler.h"
#include "KIV_EVENT/SEventManager.h"
#include "KIV_UTIL/SString.h"
#include "TELBO_BRENNIX_PKG/BrennixConfig.h"
#include "TELBO_BRENNIX_PKG/OutputManager.h"
#include "TELBO_BRENNIX_PKG/PossibleOptions.h"

class DudeCommand;
class PossibleBoard;
class SEvent;
class SXmlFile;

// The Worker is the first handler on its own event bus, the settings the second: the Worker
// sees every event first and the settings get what it leaves. Status records (class 10000)
// stop at the Worker, which queues them in the output manager.
//
// User-interface thread only. A job (burn, search) pumps the message queue while it waits,
// so window messages and timers arrive in the middle of it: a second job, or the close
// request, that comes meanwhile is refused with a German line (isBusy).
class Worker : public SEventHandler, public SEventManager {
public:
    // Commands and requests of class 20000, status records of class 10000.
    static constexpr int eventClass = 20000;
    static constexpr int statusClass = 10000;
    enum {
        eventBurn = 20000,
        eventClose = 20001,
        eventSearch = 20002,
        eventProcessorDef = 20003,
        eventSetup = 20004,
        eventReadOut = 20005
    };

    Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "Worker"; }
    ~Worker() override;

    // Builds the catalogue, sets the defaults, loads the stored settings when asked, and
    // registers the Worker and the settings on the bus.
    void init(int loadSettings);
    // Saves the settings unless saving is off.
    void exit();
    int onEvent(SEvent* event) override;
    // 1 while a burn or search runs.
    int isBusy() const { return busy; }

    // The burn of the current settings' inputs through the board's programmer type: checks,
    // splits ELF files, asks before fuses change; 1 when the burn succeeded.
    int brenne();
    // One avrdude run per memory (flash, EEPROM, each fuse byte); "" means not written.
    // fuses: "lfuse=0xE1;lock=0x3F". 1 when every run needed ended with exit code 0.
    int brenneDude(const PossibleBoard& board, const SString& flashFile, const SString& eepromFile,
                   const SString& fuses);
    // The roads of the maker's programmers and the bootloader board.
    int brenneTelbo(const SString& flashFile, const SString& eepromFile, const SString& fuses);
    int brenneKelvoUsbPro(const SString& flashFile, const SString& eepromFile, const SString& fuses);
    int brenneKelvoUsbMini(const SString& flashFile, const SString& eepromFile, const SString& fuses);
    int brenneKelvoControl(const SString& flashFile, const SString& eepromFile, const SString& fuses);

    // Searches through avrdude: USB programmers ("libusb" or "libusb,ID") and the parallel-port
    // board; 1 when something answered.
    int sucheLibUsb(const SString& type);
    int sucheClassic();

    // Port selection and the settings line.
    SString getPortKey(const SString& boardId);
    // The port for a board, "??" when no setting gives one.
    SString getPort(const SString& boardId);
    // "board an port mit controller" of the current settings; "" for a board the catalogue lacks.
    SString getDisplayString(int html);
    SString setPort(const SString& boardId, const SString& port);
    void dumpSettings();

    // Loads the processor's definition file into document; messages are appended to errorText.
    int loadProcessorDef(SXmlFile* document, const SString& mcu, SString& errorText);

    OutputManager outputManager;
    BrennixConfig config;
    PossibleOptions options;
    // The error out-parameter of the ELF split during a burn.
    SString errorText;
    // Set: exit stops the parallel-port driver.
    int giveioRemoval;
    // An avrdude run still going after this long is ended and fails.
    int dudeTimeoutMs = 10 * 60 * 1000;

protected:
    // "winavrPath" + "/bin", where the tool locator looks first; "" without the setting.
    SString toolFolder();
    // A German line while a job runs, and 1: the caller must not start another.
    int refuseWhileBusy();

    int busy = 0;

private:
    // avrdude's path from the tool locator; "" after a German line.
    SString findAvrdude();
    // Runs the command; each line of avrdude's goes to the output (escaped) when shown and to
    // collected when given. 1 when avrdude ended in time with exit code 0.
    int runDude(DudeCommand& command, const SString& program, int shown, SString* collected);
    // Shows a command's German reasons, one escaped line each.
    void showRefusal(DudeCommand& command);
    // The status record of one memory on the Worker's bus.
    void sendStatus(const SString& record);
    // A road of this programmer type that this build does not have: its German line, and 0.
    int missingRoad(const char* programmer);
    // The port key by board id and programmer type, without the "boardSonst" rule.
    SString portKeyOf(const SString& boardId);
    void writeSetup();
};
