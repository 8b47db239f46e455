// The connection to the service manager: on Linux, the kernel's view of its drivers in sysfs.
#pragma once

#include "KIV_UTIL/SString.h"
#include "platform/WinTypes.h"

// A handle names the sysfs root it looks at and, for a service, the driver's name.
struct SC_HANDLE__ {
    SString root;
    SString service;
};
typedef SC_HANDLE__* SC_HANDLE;

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD SC_MANAGER_CONNECT = 0x0001;
constexpr DWORD SC_MANAGER_CREATE_SERVICE = 0x0002;
constexpr DWORD SC_MANAGER_ENUMERATE_SERVICE = 0x0004;

// The handle is null when the sysfs root is missing or another machine was asked for.
class SServiceSCM {
public:
    SServiceSCM(DWORD access, const SString& machine, const SString& database);
    SServiceSCM();
    SServiceSCM(const SServiceSCM&) = delete;
    SServiceSCM& operator=(const SServiceSCM&) = delete;

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SServiceSCM"; }
    virtual ~SServiceSCM();

    SC_HANDLE getHandle() const { return handle; }
    SC_HANDLE& getHandleRef() { return handle; }

    // The sysfs root of every connection made afterwards ("" = /sys).
    static void setSysfsRoot(const SString& root);

private:
    SC_HANDLE handle = nullptr;
};
