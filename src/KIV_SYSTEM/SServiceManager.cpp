// Kernel drivers by name: whether one is there and running, read from sysfs.
#include "KIV_SYSTEM/SServiceManager.h"

#include <cerrno>
#include <filesystem>
#include <string>

#include "KIV_SYSTEM/SFile.h"
#include "KIV_UTIL/SError.h"
#include "KIV_UTIL/SStringList.h"

namespace fs = std::filesystem;

namespace {

enum DriverState { Missing, Stopped, Running };

bool isDirectory(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

DriverState moduleState(const std::string& moduleDir)
{
    if (!isDirectory(moduleDir))
        return Missing;
    // Built-in modules have no initstate and always run; loaded ones say "live" once running.
    std::string initstate = moduleDir + "/initstate";
    std::error_code ec;
    if (!fs::exists(initstate, ec))
        return Running;
    SString state = SFile::readFile(initstate.c_str(), nullptr);
    return state.trim() == "live" ? Running : Stopped;
}

DriverState driverState(const SString& root, const SString& name)
{
    std::string driver = name.getBuffer();
    // A name is one folder entry; nothing outside the driver folders is looked at.
    if (driver.empty() || driver.find('/') != std::string::npos || driver == "." || driver == "..")
        return Missing;
    std::string base = root.getBuffer();
    if (isDirectory(base + "/bus/usb-serial/drivers/" + driver))
        return Running;
    for (char& c : driver) {
        if (c == '-')
            c = '_';
    }
    return moduleState(base + "/module/" + driver);
}

}  // namespace

SServiceManager::SServiceManager() = default;

SServiceManager::~SServiceManager()
{
    close();
}

int SServiceManager::open(const SString& name, DWORD)
{
    SServiceSCM manager(GENERIC_READ, SString(), SString());
    if (!manager.getHandle()) {
        errno = ENOENT;
        return 0;
    }
    close();
    if (name.isEmpty())
        return 0;
    if (driverState(manager.getHandle()->root, name) == Missing) {
        errno = ENOENT;
        return 0;
    }
    service = new SC_HANDLE__{manager.getHandle()->root, name};
    return 1;
}

void SServiceManager::close()
{
    delete service;
    service = nullptr;
}

int SServiceManager::exists(const SString& name)
{
    int result = open(name, GENERIC_READ);
    close();
    return result;
}

int SServiceManager::isRunning(const SString& name)
{
    if (!open(name, SERVICE_QUERY_STATUS))
        return 0;
    return driverState(service->root, service->service) == Running ? 1 : 0;
}

int SServiceManager::refuse(const SString& name, DWORD access, const char* operation)
{
    // As after a failed call on Windows, a service that could be opened stays held.
    open(name, access);
    errorText = SString("Fehler: ") + operation + " des Treibers \"" + name
                + "\" ist unter Linux nicht möglich: Kernel-Treiber verwaltet das System.";
    errno = EOPNOTSUPP;
    return 0;
}

int SServiceManager::start(const SString& name, DWORD, const char**)
{
    return refuse(name, SERVICE_START, "Das Starten");
}

int SServiceManager::stop(const SString& name)
{
    return refuse(name, SERVICE_STOP, "Das Anhalten");
}

int SServiceManager::control(const SString& name, DWORD code)
{
    DWORD access = SERVICE_USER_DEFINED_CONTROL;
    if (code == SERVICE_CONTROL_STOP)
        access = SERVICE_STOP;
    else if (code == SERVICE_CONTROL_PAUSE || code == SERVICE_CONTROL_CONTINUE)
        access = SERVICE_PAUSE_CONTINUE;
    else if (code == SERVICE_CONTROL_INTERROGATE)
        access = SERVICE_INTERROGATE;
    return refuse(name, access, "Das Steuern");
}

int SServiceManager::setDescription(const SString& name, const SString&)
{
    return refuse(name, SERVICE_CHANGE_CONFIG, "Das Beschreiben");
}

int SServiceManager::deleteService(const SString& name)
{
    return refuse(name, SERVICE_DELETE_ACCESS, "Das Entfernen");
}

int SServiceManager::CreateService(const SString& name, const SString&, DWORD, DWORD, DWORD, DWORD,
                                   const SString&, const SString&, DWORD, const SString&, const SString&,
                                   const SString&)
{
    SServiceSCM manager(SC_MANAGER_CREATE_SERVICE, SString(), SString());
    if (!manager.getHandle()) {
        errno = ENOENT;
        return 0;
    }
    close();
    errorText = SString("Fehler: Das Installieren des Treibers \"") + name
                + "\" ist unter Linux nicht möglich: Kernel-Treiber verwaltet das System.";
    errno = EOPNOTSUPP;
    error.show(SString("SServiceMansger::CreateService(...)\r\n") + errorText, EOPNOTSUPP, "Fehler !",
               int(MB_OK | MB_ICONERROR));
    return 0;
}

int SServiceManager::install(const SString& name, const SString& displayName, const SString& programPath)
{
    return CreateService(name, displayName, STANDARD_RIGHTS_REQUIRED, SERVICE_WIN32_OWN_PROCESS,
                         SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, programPath, SString(), 0, SString(),
                         SString(), SString());
}

int SServiceManager::enumServices(SStringList& names, DWORD, DWORD serviceState)
{
    SServiceSCM manager(SC_MANAGER_ENUMERATE_SERVICE, SString(), SString());
    if (!manager.getHandle())
        return names.getCount();
    std::string root = manager.getHandle()->root.getBuffer();
    auto wanted = [serviceState](DriverState state) {
        return state == Running ? (serviceState & SERVICE_ACTIVE) != 0 : (serviceState & SERVICE_INACTIVE) != 0;
    };
    std::error_code ec;
    for (fs::directory_iterator it(root + "/module", ec), end; !ec && it != end; it.increment(ec)) {
        DriverState state = moduleState(it->path().string());
        if (state != Missing && wanted(state))
            names.add(it->path().filename().string().c_str());
    }
    if (wanted(Running)) {
        for (fs::directory_iterator it(root + "/bus/usb-serial/drivers", ec), end; !ec && it != end;
             it.increment(ec))
            names.add(it->path().filename().string().c_str());
    }
    return names.getCount();
}
