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

    // avrdude still running after this long is ended and the run fails.
    int timeoutMs = 15 * 60 * 1000;
    // The configuration whose programmer ids are accepted.
    SString configPath = "/etc/avrdude.conf";

private:
    // Per prepared job, in job order: its temporary file, or "" for a file of the caller's.
    SStringList tempFiles;
};
