// One open key of the registry: an ini-backed store in the user's configuration folder, plus keys made from the system.
#pragma once

#include <cstdint>

#include "KIV_UTIL/SString.h"
#include "platform/WinTypes.h"

class SMapStringToString;

struct HKEY__;
typedef HKEY__* HKEY;
typedef DWORD REGSAM;

// Predefined root keys, with their Windows values.
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(uintptr_t(0x80000000));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t(0x80000001));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t(0x80000002));
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(uintptr_t(0x80000003));

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;

constexpr int ERROR_SUCCESS = 0;
constexpr int ERROR_FILE_NOT_FOUND = 2;
constexpr int ERROR_ACCESS_DENIED = 5;
constexpr int ERROR_INVALID_HANDLE = 6;
constexpr int ERROR_WRITE_FAULT = 29;
constexpr int ERROR_INVALID_PARAMETER = 87;
constexpr int ERROR_NO_MORE_ITEMS = 259;

// Every value is a string. The store is $XDG_CONFIG_HOME/pendrix/registry.ini: one section per
// key, named by its root and path ("HKEY_LOCAL_MACHINE\SOFTWARE\WinAVR"); key and value names
// match whatever their case, as in the registry. Besides the store, these keys of
// HKEY_LOCAL_MACHINE are made from the system on each read:
//   HARDWARE\DEVICEMAP\SERIALCOMM: one value per serial device, "\Device\<driver>\<device>" =
//     the device name (ttyUSB*, ttyACM*, and ttyS* with a real UART), then "\Device\extra<n>" =
//     each path of the colon-separated environment variable PENDRIX_EXTRA_PORTS; read-only.
//   SOFTWARE\Free Software Foundation\WinAVR: "GCC", "G++" and "BINUTILS" = the root folder
//     (the parent of the bin folder) of avr-gcc, avr-g++ and avr-as found on PATH;
//   SOFTWARE\WinAVR: "1" = the root folder of the first avr-gcc on PATH;
//   SOFTWARE\Atmel\AVRTools: "AVRToolsPath" = the folder of avra on PATH, ending with "/".
// The tool-chain keys exist when their tools are found or the store holds them; values written
// to them go to the store and are read in place of the found ones.
class SRegistry {
public:
    SRegistry();
    SRegistry(const SRegistry&) = delete;
    SRegistry& operator=(const SRegistry&) = delete;

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SRegistry"; }
    virtual ~SRegistry();

    int open(HKEY root, const SString& subKey, REGSAM access);
    int create(HKEY root, const SString& subKey, REGSAM access, DWORD options);
    void close();

    int getValue(const SString& name, SString& value);
    int setValue(const SString& name, const SString& value);
    int enumKeys(SMapStringToString& out);
    int enumValues(SMapStringToString& out);

    int getLastResult() const { return lastResult; }

    // Where the system keys are read from: the sysfs root ("" = /sys) and the search path for
    // the tools ("" = the environment's PATH). Tests point them at fixtures.
    static void setSystemSources(const SString& sysfsRoot, const SString& searchPath);
    // "" when the user's configuration folder cannot be made.
    static SString getStorePath();

private:
    int openKey(HKEY root, const SString& subKey, REGSAM access, int createMissing);
    int requireKey(const SString* valueName);

    int lastResult = ERROR_SUCCESS;
    HKEY key = nullptr;
};
