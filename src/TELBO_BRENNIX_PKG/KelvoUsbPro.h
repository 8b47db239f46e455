// Driver of the Pro USB programmer: its line protocol, connect, the front ends, their jobs and the speed operations.
#pragma once

#include "TELBO_BRENNIX_PKG/Programmer.h"
#include "device/SComPort.h"

class SMapStringToMem;
class SMapStringToString;

// connect, sendCmd, the speed operations and the ESC bytes of the front ends use the port on
// the caller's thread; the work_ handlers use it on the job thread while the caller waits in
// runJobs, so the two never meet on it. readReply polls the atomic abort flag.
class KelvoUsbPro : public Programmer {
public:
    KelvoUsbPro() = default;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "KelvoUsbPro"; }
    ~KelvoUsbPro() override;

    int config(SMapStringToString& settings) override;
    int connect() override;
    int disconnect() override;
    int readData(SMapStringToMem& data) override;
    int readSignature() override;
    int writeData(SMapStringToMem& data) override;
    int burnFuseLock(SMapStringToMem& fuses);
    int readFuseLock(SMapStringToMem& fuses);
    SString readVersion();
    int setParSpeed(int speed);
    int setIspSpeed(int speed);
    int scanParSpeed();
    int scanIspSpeed();

    int sendKelvoCmd(char letter);
    int sendCmd(const SString& cmd, SString* reply) override;
    // 1 when an "ok" line came; its value (after the first ",", trimmed) goes to reply.
    int readReply(SString& reply, int timeoutMs);
    // One received line: "ok" (reply = its value), an interim line (reply = the line), "error"
    // (reply unchanged) or another line, which the collector skips.
    enum class Line { ok, interim, error, other };
    static Line judgeLine(const SString& line, SString& reply);

    virtual int work_enterPM();
    virtual int work_leavePM();
    virtual int work_readFlash(SMem& out, int start, int count);
    virtual int work_readSignature(SString& out);
    virtual int work_sumFlash(int& sum, int count);
    virtual int work_writeFlash(const SMem& image);
    virtual int work_readFuseLock(SString& io);
    virtual int work_burnFuseLock(char letter, int value);
    virtual int work_writeEeprom(const SMem& image);
    virtual int work_readEeprom(SMem& out, int start, int count);
    virtual int work_sumEeprom(int& sum, int count);
    virtual int work_readVersion(SString& out);
    virtual int work_readCalibration(SString& io);

protected:
    const char* jobErrorLine(const SString& name) override;
    int enterProgrammingMode() override { return work_enterPM(); }
    int leaveProgrammingMode() override { return work_leavePM(); }
    int readSignatureText(SString& text) override { return work_readSignature(text); }
    int readVersionText(SString& text) override { return work_readVersion(text); }
    int writeMemory(bool flash, SMem& image) override { return flash ? work_writeFlash(image) : work_writeEeprom(image); }
    int readMemory(bool flash, SMem* block, int start, int count) override;
    int sumMemory(bool flash, int* sum, int count) override;
    int readFuseText(SString& text) override { return work_readFuseLock(text); }
    int readCalibrationText(SString& text) override { return work_readCalibration(text); }
    int burnFuse(int selector, int value) override { return work_burnFuseLock(char(selector), value); }

    SComPort port;

private:
    // The texts of the parallel and the ISP speed.
    struct Speed {
        const char* set;
        const char* scan;
        const char* line;
        const char* newSpeed;
        const char* setFailed;
        const char* found;
        const char* scanFailed;
    };
    static const Speed parallelSpeed, ispSpeed;
    int setSpeed(const Speed& speed, int value);
    int scanSpeed(const Speed& speed);
    // Writes the command line and collects its reply.
    int command(const SString& line, SString& reply, int timeoutMs);
    int readChunked(SMem& out, int start, int count, bool flash);
    int burn(const SMem& image, bool flash);
    int sumChunked(int& sum, int count, bool flash);

};
