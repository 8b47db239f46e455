// What the test page asks of the main window that holds it.
#pragma once

#include "KIV_UTIL/SString.h"

// The main window implements this, so the test centre needs nothing of the IDE's.
class TestPageOwner {
public:
    // The edited source's directives (processor, port, board) take priority in the programming settings.
    virtual void takeSourcePriorities() = 0;
    // A programming setting ("board", "port") as it stands.
    virtual SString getProgrammingSetting(const SString& key) = 0;

protected:
    ~TestPageOwner() = default;
};
