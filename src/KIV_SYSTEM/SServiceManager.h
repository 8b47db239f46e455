// Kernel drivers by name: whether one is there and running, read from sysfs.
#pragma once

#include "KIV_SYSTEM/SServiceSCM.h"
#include "KIV_UTIL/SString.h"

class SStringList;

constexpr DWORD SERVICE_CHANGE_CONFIG = 0x0002;
constexpr DWORD SERVICE_QUERY_STATUS = 0x0004;
constexpr DWORD SERVICE_START = 0x0010;
constexpr DWORD SERVICE_STOP = 0x0020;
constexpr DWORD SERVICE_PAUSE_CONTINUE = 0x0040;
constexpr DWORD SERVICE_INTERROGATE = 0x0080;
constexpr DWORD SERVICE_USER_DEFINED_CONTROL = 0x0100;
constexpr DWORD STANDARD_RIGHTS_REQUIRED = 0x000F0000;
constexpr DWORD SERVICE_DELETE_ACCESS = 0x00010000;

constexpr DWORD SERVICE_CONTROL_STOP = 1;
constexpr DWORD SERVICE_CONTROL_PAUSE = 2;
constexpr DWORD SERVICE_CONTROL_CONTINUE = 3;
constexpr DWORD SERVICE_CONTROL_INTERROGATE = 4;

constexpr DWORD SERVICE_KERNEL_DRIVER = 0x01;
constexpr DWORD SERVICE_DRIVER = 0x0B;
constexpr DWORD SERVICE_WIN32_OWN_PROCESS = 0x10;
constexpr DWORD SERVICE_AUTO_START = 2;
constexpr DWORD SERVICE_DEMAND_START = 3;
constexpr DWORD SERVICE_ERROR_NORMAL = 1;

constexpr DWORD SERVICE_ACTIVE = 1;
constexpr DWORD SERVICE_INACTIVE = 2;
constexpr DWORD SERVICE_STATE_ALL = 3;

// A driver exists when the kernel knows it: a module under <sysfs>/module (a "-" in the name
// counts as "_", as the kernel writes it) or a driver under <sysfs>/bus/usb-serial/drivers.
// It runs when it is a usb-serial driver, a built-in module or a loaded module ("live").
// Installing, starting, stopping, controlling, describing and removing drivers is left to
// the system on Linux: those operations fail, errno is EOPNOTSUPP and getErrorText says why.
class SServiceManager {
public:
    SServiceManager();
    SServiceManager(const SServiceManager&) = delete;
    SServiceManager& operator=(const SServiceManager&) = delete;

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SServiceManager"; }
    virtual ~SServiceManager();

    int open(const SString& name, DWORD access);
    void close();
    int exists(const SString& name);
    int isRunning(const SString& name);
    int start(const SString& name, DWORD argc, const char** argv);
    int stop(const SString& name);
    int control(const SString& name, DWORD code);
    int setDescription(const SString& name, const SString& text);
    int deleteService(const SString& name);
    int CreateService(const SString& name, const SString& displayName, DWORD access, DWORD serviceType,
                      DWORD startType, DWORD errorControl, const SString& programPath,
                      const SString& loadOrderGroup, DWORD tag, const SString& dependencies,
                      const SString& serviceStartName, const SString& password);
    int install(const SString& name, const SString& displayName, const SString& programPath);
    // Appends the names of the drivers in that state (the type is not looked at).
    static int enumServices(SStringList& names, DWORD serviceType, DWORD serviceState);

    const SString& getErrorText() const { return errorText; }

private:
    int refuse(const SString& name, DWORD access, const char* operation);

    SC_HANDLE service = nullptr;
    SString errorText;
};
