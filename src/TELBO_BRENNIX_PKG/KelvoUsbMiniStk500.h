// Driver of the mini USB programmer with its STK500 version 2 firmware: connect, front ends and their jobs.
#pragma once

#include "TELBO_BRENNIX_PKG/Programmer.h"
#include "TELBO_BRENNIX_PKG/Stk500.h"

class SMapStringToMem;
class SMapStringToString;

// The front ends run on the caller's thread and wait in runJobs; the work_ handlers run on the
// job thread (and, for the signature check, on the caller's thread during connect).
class KelvoUsbMiniStk500 : public Programmer, public Stk500 {
public:
    KelvoUsbMiniStk500() = default;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "KelvoUsbMiniStk500"; }
    ~KelvoUsbMiniStk500() override;

    int config(SMapStringToString& settings) override;
    int connect() override;
    int disconnect() override;
    int readData(SMapStringToMem& data) override;
    int readSignature() override;
    // Keys "flash", "eeprom", "fuses" (a text "name=value;...").
    int writeData(SMapStringToMem& data) override;
    int readFuseLock(SMapStringToMem& fuses);
    int burnFuseLock(SMapStringToMem& fuses);
    SString readVersion();

    // Device text: shown escaped.
    void onInterimMessage(const SString& text) override;

    virtual int work_burnFuseLock(int selector, int value);
    virtual int work_enterPM();
    virtual int work_leavePM();
    virtual int work_readEeprom(SMem* block, int address, int count);
    virtual int work_readFlash(SMem* block, int address, int count);
    virtual int work_readFuseLock(SString* selection);
    virtual int work_readSignature(SString* result);
    virtual int work_readVersion(SString* result);
    virtual int work_sumEeprom(int* sum, int count);
    virtual int work_sumFlash(int* sum, int count);
    virtual int work_writeEeprom(SMem* image);
    virtual int work_writeFlash(SMem* image);
    virtual int work_readCalibration(SString* index);

protected:
    int enterProgrammingMode() override { return work_enterPM(); }
    int leaveProgrammingMode() override { return cmdLeaveProgMode(); }
    int readSignatureText(SString& text) override { return work_readSignature(&text); }
    int readVersionText(SString& text) override { return work_readVersion(&text); }
    int writeMemory(bool flash, SMem& image) override { return flash ? work_writeFlash(&image) : work_writeEeprom(&image); }
    int readMemory(bool flash, SMem* block, int start, int count) override;
    int sumMemory(bool flash, int* sum, int count) override;
    int readFuseText(SString& text) override { return work_readFuseLock(&text); }
    int readCalibrationText(SString& text) override { return work_readCalibration(&text); }
    int burnFuse(int selector, int value) override { return work_burnFuseLock(selector, value); }
    // The EEPROM is read back whole for its sum anyway: its bytes themselves are compared.
    int verifyEeprom(SMem* image) override { return verifyBytes(image, false); }
    // The mini's text keeps its own spelling ("Ermittln"), as the Pro keeps its.
    const char* checksumTimeoutText() const override
    {
        return "³³timeOutCheckSum³³Timeout beim Ermittln der Prüfsumme.";
    }

private:
    int writeBlocks(SMem* image, bool flash);
    int readBlocks(SMem* block, int address, int count, bool flash);
    int portIsOpen() { return port.isOpen(); }
};
