// The programming settings: defaults, the priority overlay, the check before a burn, the section "Data" of the user configuration, and the settings requests.
#pragma once

#include "KIV_EVENT/SEventHandler.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SString.h"

class SEvent;

// Values are texts; booleans are "TRUE" and "FALSE". A value under "priority" + the key with
// its first letter in capitals ("priorityBoard") overrides the key for getPriority.
// User-interface thread only.
class BrennixConfig : public SEventHandler {
public:
    // The requests of class 20000 it answers.
    static constexpr int eventClass = 20000;
    enum {
        eventGet = 10000,
        eventSet = 10001,
        eventClearPriorities = 10002,
        eventFlagA = 10003,
        eventNoSave = 10004,
        eventFlagB = 10005,
        eventSetupFile = 10006,
        eventFlagC = 10007
    };

    BrennixConfig();
    BrennixConfig(const BrennixConfig&) = delete;
    BrennixConfig& operator=(const BrennixConfig&) = delete;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "BrennixConfig"; }
    ~BrennixConfig() override;

    // Inserts or replaces the sixteen defaults; other keys stay.
    void setDefaults();
    // The plain value; "" when missing.
    SString get(const SString& key);
    // The value of the priority key when it is not empty, else the plain value.
    SString getPriority(const SString& key);
    // 1 when the key was new.
    int set(const SString& key, const SString& value);
    // German HTML lines (CR LF) for every input that keeps a burn from starting; "" when all is valid.
    SString check();
    // Drops the empty values and, unless saving is off, writes the section and saves the file.
    int save();
    // Replaces the settings by the stored section and sets "dudePath".
    int load();
    SString toString(const SString& valueSeparator, const SString& entrySeparator);
    int onEvent(SEvent* event) override;

    int isNoSave() const { return noSave; }
    const SString& getSetupFile() const { return setupFile; }
    // "priority" + key with its first letter in capitals.
    static SString priorityKey(const SString& key);

private:
    // 1 when key and value can stand as one key=value line of the configuration file.
    static int isStorable(const SString& key, const SString& value);

    SString section;
    int flagA;
    int noSave;
    int flagB;
    SString setupFile;
    int flagC;
    SMapStringToString settings;
};
