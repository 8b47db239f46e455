// Loads the MCU database on a thread of its own after the welcome page has been shown.
#pragma once

#include "KIV_SYSTEM/SThread.h"
#include "TELBO_UTILS/AvrMcuXml.h"

// One loader thread at a time: a start while one runs, or once the database is loaded, starts
// nothing. The database's own load state decides who reads the file.
class PostLoader : public SThread {
public:
    explicit PostLoader(AvrMcuXml& database = avrMcuXml) : database(database) {}
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "PostLoader"; }
    ~PostLoader() override = default;

    // 1 when a thread was started.
    int load();
    void onWorkThread() override;

private:
    AvrMcuXml& database;
};
