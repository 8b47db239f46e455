// The programming orchestrator: owns the output manager, the programming settings and the board catalogue, and burns and searches for every programmer type.
#pragma once

#include <functional>

#include "KIV_EVENT/SEventHandler.h"
#include "KIV_EVENT/SEventManager.h"
#include "KIV_UTIL/SString.h"
#include "TELBO_BRENNIX_PKG/BrennixConfig.h"
#include "TELBO_BRENNIX_PKG/OutputManager.h"
#include "TELBO_BRENNIX_PKG/PossibleOptions.h"
#include "device/ImageFile.h"

class Cp210x;
class DudeCommand;
class KelvoUsbPro;
class PossibleBoard;
class Programmer;
class SAvrBoard;
class SConsolenAgent;
class SEvent;
class SMapStringToMem;
class SMapStringToString;
class SMem;
class SStringList;
class SXmlFile;

// The Worker is the first handler on its own event bus, the settings the second: the Worker
// sees every event first and the settings get what it leaves. Status records (class 10000)
// stop at the Worker, which queues them in the output manager.
//
// User-interface thread only. A job (burn, search, read-out, fuse access) pumps the message
// queue while it waits, so window messages and timers arrive in the middle of it: a second
// job, or the close request, that comes meanwhile is refused with a German line (isBusy).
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
    // 1 while a job runs.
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

    // The programmer search of the settings page: the road by programmer type, the CP210x
    // driver checks before the maker's types; "" port or mcu take the stored settings. 1 found.
    int suche(const SString& type, const SString& port, const SString& mcu);
    // Ends a running search, from inside its waits: its avrdude run is ended and the search stops
    // at its next step with a line, answering 0. 1 when a search was running; a burn, read-out
    // or fuse job is never ended.
    int cancelSearch();
    // Searches through avrdude: USB programmers ("libusb" or "libusb,ID") and the parallel-port
    // board; 1 when something answered.
    int sucheLibUsb(const SString& type);
    int sucheClassic();
    // The searches of the maker's programmers over the port map (port -> device text); 1 when
    // the programmer and the target's controller were identified at the port.
    int sucheKelvoUsb2(SMapStringToString& ports, Cp210x* cp210x, const SString& port, const SString& mcu);
    int sucheKelvoUsbPro(SMapStringToString& ports, Cp210x* cp210x, const SString& port, const SString& mcu);
    int sucheKelvoControl(SMapStringToString& ports, Cp210x* cp210x, const SString& port, const SString& mcu);
    int sucheKelvoUsbMini(SMapStringToString& ports, Cp210x* cp210x, const SString& port, const SString& mcu);
    // 1 when the CP210x driver's version is 5.3 or newer.
    int checkCpVersion(Cp210x* cp210x);
    // One command letter to the KVU Mini at its stored port; 1 when acknowledged.
    int kvuCmd(const SString& type, char letter);
    // The KVU Pro's programming speeds at its stored port, with the job status.
    int setzeParSpeedPro(int speed);
    int setzeIspSpeedPro(int speed);
    int testeParSpeedPro();
    int testeIspSpeedPro();

    // Reads "flash" or "eeprom" of the chip into target through the board's programmer type.
    int auslesen(SMem* target, const SString& memory);
    int auslesenDude(const PossibleBoard& board, SMem* target, const SString& memory);
    // memories: names joined by ",".
    int auslesenKelvoUsb2(SMem& data, const SString& memories);
    int auslesenKelvoUsbPro(SMem* target, const SString& memory);
    int auslesenKelvoUsbMini(SMem* target, const SString& memory);

    // The fuse page's access: op "read" fills the map's values (keys "lfuse"/"fuse", "hfuse",
    // "efuse", "lock", "calibration"), op "write" burns them; the keys come back unchanged.
    int executeFuses(const SString& op, SMapStringToMem& fuses);
    // 0 when the board's programmer cannot reach the fuses (the bootloader board, avrdude's
    // bootloader programmers): executeFuses then refuses with its reason.
    int reachesFuses();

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
    // An avrdude run still going after this long is ended and fails; 0: a burn's or read-out's
    // limit follows its bytes (DudeCommand::timeLimitMs), a search's probe has seconds.
    int dudeTimeoutMs = 0;

protected:
    // Marks the Worker busy for one job, also when the job returns early.
    class JobScope {
    public:
        explicit JobScope(int& flag) : flag(flag) { flag = 1; }
        ~JobScope() { flag = 0; }
        JobScope(const JobScope&) = delete;
        JobScope& operator=(const JobScope&) = delete;

    private:
        int& flag;
    };

    // The end of a burn or read-out: the big OK after a success, and the job status; ok again.
    int endJob(int ok);
    // "winavrPath" + "/bin", where the tool locator looks first; "" without the setting.
    SString toolFolder();
    // A German line while a job runs, and 1: the caller must not start another.
    int refuseWhileBusy();

    int busy = 0;
    // Set while a search runs, and once it has been asked to end.
    int searching = 0;
    int searchCancelled = 0;
    // The runner of the avrdude run going on, which a cancelled search ends; null between runs.
    SConsolenAgent* dudeRun = nullptr;

private:
    // avrdude's path from the tool locator; "" after a German line.
    SString findAvrdude();
    // Runs the command, ended after limitMs (dudeTimeoutMs when set); each line of avrdude's goes
    // to the output (escaped) when shown and to collected when given. 1 when avrdude ended in
    // time with exit code 0.
    int runDude(DudeCommand& command, const SString& program, int shown, SString* collected, int limitMs);
    // Shows a command's German reasons, one escaped line each.
    void showRefusal(DudeCommand& command);
    // The status record of one memory on the Worker's bus.
    void sendStatus(const SString& record);
    // The port and processor a search tests: the arguments, or where they are "" the stored
    // port of portKey and the configured processor.
    struct SearchTarget {
        SString port, mcu;
    };
    SearchTarget searchTarget(const SString& port, const char* portKey, const SString& mcu);
    // The search's direct test: 1 with the port's device text in id when a device is there; 0
    // when the map does not hold the port, or after the lines that say it is not plugged in.
    int presentDevice(SMapStringToString& ports, const SString& port, const char* search, SString& id);
    // The possible ports of a search after its direct test: one as a link on one line, several
    // under manyLine with their device texts, in text order. 1 when any was offered.
    int offerPorts(SStringList& found, SMapStringToString& ports, const SString& manyLine, const char* search);
    // offerPorts of every port whose device text holds marker (any case), absent devices too.
    int offerMarkedPorts(SMapStringToString& ports, const char* marker, const char* search);
    // A search's answer: 0 once a more specific line has told the user (tellNotFound 0), else
    // found, after notFoundLine (when given) for a search that found nothing.
    int endSearch(int found, int tellNotFound, const char* notFoundLine);
    // The controller line of a search: a link that takes the name over when it differs from mcu.
    void outController(const SString& name, const SString& mcu);
    // The controller line of the processor with the signature; 0 after the line that the
    // database names none.
    int outSignatureController(const SString& signature, const SString& mcu);
    // The reply to 'v' on the command channel at port (19200 Bd); "" when the port did not open.
    static SString channelVersion(const SString& port, int& opened, const char* search);
    // The KVU Mini's firmware letter at port into type; 0 when it did not answer, after a line
    // when it did not connect.
    int miniFirmware(const SString& port, SString& type);
    // The search's test of the KVU Mini at port: version, firmware type (into type), supply and
    // voltage as lines; 1 when all of them were identified.
    int testMiniProgrammer(const SString& port, SString& type);
    // The KVU Mini or Pro named by the device text at port switched into its bootloader.
    void enterProgrammerBootloader(const SString& deviceText, const SString& port);
    // A driver's settings: port, port + speed as its line, and the processor unless "".
    static void configureDriver(Programmer& driver, const SString& port, const char* speed, const SString& mcu);
    // A burn file into image, the kind it was read as in kind when given; a German line and 0
    // when it is missing, does not read or is refused.
    int readBurnFile(const SString& file, SMem& image, int memory, ImageFile::Kind* kind = nullptr);
    // The memories "flash", "eeprom" (named files) and "fuses" of a driver's burn.
    int readBurnFiles(const SString& flashFile, const SString& eepromFile, const SString& fuses,
                      SMapStringToMem& memories, const char* road);
    // One memory through a configured driver into target, which keeps its bytes on failure.
    int readThroughDriver(Programmer& driver, SMem* target, const SString& memory);
    // The CP210x driver's state as one line; activeLine begins the line of a running driver.
    void reportUsbDriver(const SString& port, const char* activeLine);
    // The board connection of the AVR911 roads at port with the Worker as its output and event
    // bus; found names the target's controller in a line. 0 after the line that it did not connect.
    int connectTarget(SAvrBoard& board, const SString& port, const SString& mcu, SString& found);
    // A board connection's error text (after a failure) and info text, then its disconnect.
    void reportBoard(SAvrBoard& board, int ok);
    // The files and the fuse string's entries as one job map run through the board; "" is not
    // burnt, and nothing to burn is success.
    int runBurnJobs(SAvrBoard& board, const SString& flashFile, const SString& eepromFile, const SString& fuses);
    // The fuse map in job form run through a connected board; the keys come back as they were.
    int runFuseJobs(SAvrBoard& board, const SString& op, SMapStringToMem& fuses);
    // One of the KVU Pro's speed operations at its stored port, as a job of its own.
    int proSpeed(const std::function<int(KelvoUsbPro&)>& operation, int scan);
    // The port key by board id and programmer type, without the "boardSonst" rule.
    SString portKeyOf(const SString& boardId);
    void writeSetup();
};
