// The connection to the service manager: on Linux, the kernel's view of its drivers in sysfs.
#include "KIV_SYSTEM/SServiceSCM.h"

#include <sys/stat.h>

#include <mutex>
#include <string>

namespace {

std::mutex rootMutex;
std::string sysfsRoot;

}  // namespace

SServiceSCM::SServiceSCM(DWORD, const SString& machine, const SString&)
{
    std::string root;
    {
        std::lock_guard<std::mutex> lock(rootMutex);
        root = sysfsRoot.empty() ? std::string("/sys") : sysfsRoot;
    }
    struct stat info;
    if (machine.isEmpty() && stat(root.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        handle = new SC_HANDLE__{root.c_str(), SString()};
}

SServiceSCM::SServiceSCM() : SServiceSCM(GENERIC_READ, SString(), SString())
{
}

SServiceSCM::~SServiceSCM()
{
    delete handle;
}

void SServiceSCM::setSysfsRoot(const SString& root)
{
    std::lock_guard<std::mutex> lock(rootMutex);
    sysfsRoot = root.getBuffer();
}
