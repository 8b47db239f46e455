// The avrdude runner: one avrdude run for a whole job map, with data through temporary files.
#pragma once

#include "KIV_UTIL/SStringList.h"
#include "device/SAvrProg.h"

class SConsolenAgent;
class SMem;

// Runs on the user-interface thread and keeps the message loop turning while avrdude runs.
// avrdude gets an argument vector whose values DudeCommand has checked; a refused value is a
// German line in the error text, and avrdude is then not started.
class SAvrProgDude : public SAvrProg {
public:
    explicit SAvrProgDude(SAvrBoardData* record);
    int execute(SMapStringToMem& jobs) override;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "SAvrProgDude"; }
    ~SAvrProgDude() override;

    // The value of one "-U" option ("flash:w:/path:i"), empty on failure.
    SString prepareJob(const SString& key, SMem& value);
    // Fetches a read result after the run into value; 1 for every other job.
    int analyseJob(const SString& key, SMem& value, int index);
    // Empties the error text and deletes the temporary files.
    void clearOutput();
    void deinit();

    // avrdude still running after this long is ended and the run fails; 0: the limit follows
    // the bytes the job moves and the port's rate (DudeCommand::timeLimitMs).
    int timeoutMs = 0;
    // avrdude that writes nothing for this long is ended (a port that vanished mid-burn).
    int silenceMs = 30000;
    // The configuration whose programmer ids are accepted.
    SString configPath = "/etc/avrdude.conf";

private:
    // A flash or EEPROM image to write is read as avrdude would, before avrdude may erase the
    // chip for it: 1 good, 0 refused (the reason in the error text), -1 nothing to burn.
    // bytes grows by the bytes the job moves.
    int checkedImage(const SString& key, const SMem& value, int& bytes);

    // Per prepared job, in job order: its temporary file, or "" for a file of the caller's.
    SStringList tempFiles;
};
