// The settings page; so far the way by which the main window reads the programming settings.
#pragma once

#include "KIV_UTIL/SString.h"

class Worker;

// The programming settings belong to the workflow's settings store, reached only through the
// workflow's event bus (class 20000; 10000 reads a key).
class Options {
public:
    Options();
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "Options"; }
    virtual ~Options();

    // The key's priority value ("priority" + the key with its first letter upper-cased) when
    // that is not empty, else the key's own value; "" when the key is missing or no workflow
    // answers.
    SString getSetting(const SString& key);

    // The programming workflow, whose bus carries the settings requests; set by the main window.
    Worker* worker = nullptr;
};
