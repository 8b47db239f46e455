// Base of the USB programmer drivers: a queue of named jobs run in order on a worker thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "KIV_SYSTEM/SThread.h"
#include "TELBO_BRENNIX_PKG/OutputSender.h"

class SComPort;
class SComPortSettings;
class SMapStringToString;
class SMapStringToMem;
class SMem;

// Threads: a front end queues jobs on the caller's thread and waits in runJobs; the job loop
// (onWorkThread) reads the queue and writes the data objects and the status. The end of the
// thread orders those writes before the caller reads them; only the abort flag is shared while
// both run, so it is atomic.
//
// The drivers share the job vocabulary: the loop here dispatches each job to the driver's
// handlers (the protected hooks below), so a driver only says how its device does each step.
class Programmer : public OutputSender, public SThread {
public:
    // Status codes of a run.
    static constexpr int statusOk = 0;
    static constexpr int statusNoThread = 5;
    static constexpr int statusTimeout = 7;
    static constexpr int statusDeviceError = 8;
    static constexpr int statusChecksum = 9;
    static constexpr int statusBlockFailed = 10;
    static constexpr int statusAborted = 11;

    Programmer() = default;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "Programmer"; }
    ~Programmer() override;

    virtual int config(SMapStringToString& settings);
    virtual int connect();
    virtual int disconnect();
    virtual int readData(SMapStringToMem& mems);
    virtual int readEEprom(SMem& block);
    virtual int readFlash(SMem& block);
    virtual int readSignature();
    virtual int sendCmd(const SString& cmd, SString* reply);
    virtual int setMode(int mode);
    virtual int testConnection();
    virtual int writeData(SMapStringToMem& mems);
    virtual int writeEeprom(SMem& block);
    virtual int writeFile(const SString& path);
    virtual int writeFlash(SMem& block);
    // Runs the queued jobs on the worker thread, dispatching messages until it has ended.
    virtual int runJobs();

    // What a job works on: the image or the text its name says, or the byte to burn; argument
    // is an image's size, a count to read, or the fuse selector ('1', '2', '3', 'L').
    struct JobData {
        SMem* image = nullptr;
        SString* text = nullptr;
        int byte = 0;
        int argument = -1;
    };
    void addJob(const SString& name, const JobData& data);
    // A job without data (enterPM, leavePM).
    void addJob(const SString& name);
    void clearJobs();
    // Asks the job loop to stop before its next job (or block); any thread.
    void abort();

    // The job loop: stops at the first failed job, tells an abort from a failure, and takes the
    // target out of programming mode after a failure.
    void onWorkThread() override;
    void onThreadEnd() override {}

    int getStatus() const { return status; }
    int getJobCount() const { return int(jobs.size()); }

protected:
    // config of the USB programmer drivers: "port", "mcu" (emptied first) and "comConfig".
    void takeSettings(SMapStringToString& settings, SComPortSettings& portSettings);
    // Opens the port for connect; 0 with an error line without a port name or when it fails.
    int openPort(SComPort& port);
    // '1', '2', '3' or 'L' for "lfuse"/"fuse", "hfuse", "efuse", "lock"; 0 for another name.
    static int selectorOf(const SString& name);
    // "lfuse", "hfuse", "efuse", "lock", or "" for another selector.
    static const char* fuseNameOf(int selector);
    static SString record(const char* prefix, int done, int all);

    // The front ends' common steps. queueWriteJobs queues enterPM, per image its write and
    // verification job (flashVerify names the flash's), the fuse
    // burns and leavePM. The flash comes first whatever the map's order: its write erases the
    // chip. 0 with an error line, nothing queued, for an image larger than the target's memory
    // or a fuse value that is not "0x" and two hexadecimal digits.
    int queueWriteJobs(SMapStringToMem& data, const char* flashVerify);
    void queueReadJobs(SMapStringToMem& data);
    void queueFuseBurn(const SString& name, int value);
    // runJobs; 1 only when it ran and the status is 0; the lists are emptied either way.
    int runAndClear();
    // The fuse front ends: the keys "lfuse"/"fuse", "hfuse", "efuse", "lock" and, for reading,
    // "calibration". fixedOrder: the device answers low, high, extended, lock whatever the
    // order asked; else in the order of the letters sent. 1 only when the run succeeded.
    int fuseReadRun(SMapStringToMem& fuses, bool fixedOrder);
    int fuseBurnRun(SMapStringToMem& fuses, const char* okLine);
    // Runs "readVersion" alone; the driver has sent what the device needs first.
    SString versionRun();
    // Runs "readSignature", in programming mode or alone: the signature "0x" and six hex digits
    // as a number, 0 for any other answer.
    int signatureRun(bool programmingMode);

    // Runs one job by its name with the driver's handlers; known 0 for a name no job has.
    virtual int runJob(const SString& name, const JobData& data, int& known);
    // The error line of a failed job; null for none.
    virtual const char* jobErrorLine(const SString& name);
    // The driver's handlers (the base has none: each fails).
    virtual int enterProgrammingMode() { return 0; }
    virtual int leaveProgrammingMode() { return 0; }
    virtual int readSignatureText(SString&) { return 0; }
    virtual int readVersionText(SString&) { return 0; }
    virtual int writeMemory(bool, SMem&) { return 0; }
    virtual int readMemory(bool, SMem*, int, int) { return 0; }
    virtual int sumMemory(bool, int*, int) { return 0; }
    // Replace the selector letters or index digits by the values read.
    virtual int readFuseText(SString&) { return 0; }
    virtual int readCalibrationText(SString&) { return 0; }
    virtual int burnFuse(int, int) { return 0; }
    // verifyEepromSum: by the device's sum unless the driver compares otherwise.
    virtual int verifyEeprom(SMem* image) { return verifySum(image, false); }
    // The error line of a checksum that did not come. The two drivers spell it differently,
    // and each keeps its own spelling.
    virtual const char* checksumTimeoutText() const
    {
        return "³³timeOutCheckSum³³Timeout beim Ermitteln der Prüfsumme.";
    }
    // verifyFlashSum, verifyEepromSum and verifyFlashRead over the handlers above; verifyBytes
    // reads the memory back and compares it byte by byte, with the records of verifySum.
    int verifySum(SMem* image, bool flash);
    int verifyRead(SMem* image);
    int verifyBytes(SMem* image, bool flash);
    // The end of a fuse or lock burn: ok says whether the write and the read-back went through;
    // the byte counts as burnt only when it reads back as written, in the bits the chip has
    // (it reads the others as 1; the bits were taken from the MCU database when the burn was
    // queued, as the job thread may not ask it). Sends the byte's status record.
    int fuseBurnt(int selector, int value, int ok, int readBack);

    // The error line of a connect that found another chip than configured; the signature is the
    // device's text, shown escaped.
    void reportWrongChip(const SString& expected, const SString& signature);

    // 1 when an abort was asked for; the flag is cleared.
    int takeAbort() { return abortFlag.exchange(0) ? 1 : 0; }
    int isAbortSet() const { return abortFlag.load(); }
    // The job loop's progress after job i of count succeeded.
    void reportJobDone(int i, int count);
    // Reports the user abort and sets its status.
    void reportAbort();

    int status = statusOk;
    SString portName;
    // The target's processor; "" means the MCU database's current one, and no signature check.
    SString mcuName;

private:
    int todo(const char* operation);
    // Error lines for the bytes where back differs from image (at most 21), or for a length
    // that differs; 1 when they are equal.
    int compareImages(const SMem& image, const SMem& back);
    // Index of a selector in fuseBits.
    static int fuseIndex(int selector);

    uint8_t fuseBits[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<std::pair<SString, JobData>> jobs;

    std::atomic<int> abortFlag{0};
};
