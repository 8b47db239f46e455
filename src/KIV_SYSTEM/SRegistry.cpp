// One open key of the registry: an ini-backed store in the user's configuration folder, plus keys made from the system.
#include "KIV_SYSTEM/SRegistry.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "KIV_SYSTEM/SFile.h"
#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_SYSTEM/SSystem.h"
#include "KIV_UTIL/SError.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SStringList.h"

namespace fs = std::filesystem;

// The open key: the section that holds it and the system key it is, if any.
struct HKEY__ {
    SString section;
    REGSAM access;
    int system;
};

namespace {

enum SystemKey { NoSystemKey, SerialPorts, GnuToolChain, WinAvrInstalls, AtmelTools };

const struct {
    const char* path;
    SystemKey kind;
} systemKeys[] = {
    {"HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM", SerialPorts},
    {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Free Software Foundation\\WinAVR", GnuToolChain},
    {"HKEY_LOCAL_MACHINE\\SOFTWARE\\WinAVR", WinAvrInstalls},
    {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Atmel\\AVRTools", AtmelTools},
};

// Threads share the store (read, changed and written back as a whole) and the sources of the
// system keys, which tests point at fixtures.
std::mutex storeMutex;
std::mutex sourcesMutex;
std::string sysfsRootSetting;
std::string searchPathSetting;
bool searchPathSet = false;

bool sameText(const SString& a, const SString& b)
{
    return a.compare(b, 1) == 0;
}

const char* rootName(HKEY root)
{
    if (root == HKEY_CLASSES_ROOT)
        return "HKEY_CLASSES_ROOT";
    if (root == HKEY_CURRENT_USER)
        return "HKEY_CURRENT_USER";
    if (root == HKEY_LOCAL_MACHINE)
        return "HKEY_LOCAL_MACHINE";
    if (root == HKEY_USERS)
        return "HKEY_USERS";
    return nullptr;
}

std::string sysfsRoot()
{
    std::lock_guard<std::mutex> lock(sourcesMutex);
    return sysfsRootSetting.empty() ? std::string("/sys") : sysfsRootSetting;
}

std::string searchPath()
{
    {
        std::lock_guard<std::mutex> lock(sourcesMutex);
        if (searchPathSet)
            return searchPathSetting;
    }
    SString path = SSystem::getEnvironmentVariable("PATH");
    return path.getBuffer();
}

// The folder on the search path that holds an executable file of that name, "" when none.
std::string findTool(const char* tool)
{
    return SFileSystem::findOnPath(tool, searchPath().c_str()).getBuffer();
}

// The tool chain's root: the parent of the folder that holds the tool ("/usr" for /usr/bin).
std::string toolRoot(const char* tool)
{
    std::string dir = findTool(tool);
    if (dir.empty())
        return dir;
    return fs::path(dir).parent_path().string();
}

// ttyS2 before ttyS10: by name stem, then by number.
bool portOrder(const std::string& a, const std::string& b)
{
    size_t da = a.find_first_of("0123456789");
    size_t db = b.find_first_of("0123456789");
    std::string sa = a.substr(0, da), sb = b.substr(0, db);
    if (sa != sb)
        return sa < sb;
    long na = da == std::string::npos ? -1 : std::atol(a.c_str() + da);
    long nb = db == std::string::npos ? -1 : std::atol(b.c_str() + db);
    return na != nb ? na < nb : a < b;
}

void addSerialPorts(SMapStringToString& out)
{
    std::string ttyDir = sysfsRoot() + "/class/tty";
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(ttyDir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0) {
            names.push_back(name);
        } else if (name.rfind("ttyS", 0) == 0) {
            // The kernel lists every possible 8250 port; type 0 means no UART answers there.
            SString type = SFile::readFile((ttyDir + "/" + name + "/type").c_str(), nullptr);
            if (type.trim().toInt() != 0)
                names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end(), portOrder);
    for (const std::string& name : names) {
        std::error_code linkError;
        fs::path driver = fs::read_symlink(ttyDir + "/" + name + "/device/driver", linkError);
        std::string driverName = linkError ? std::string("serial") : driver.filename().string();
        out.set(("\\Device\\" + driverName + "\\" + name).c_str(), name.c_str());
    }

    SString extra = SSystem::getEnvironmentVariable("PENDRIX_EXTRA_PORTS");
    int n = 0;
    while (!extra.isEmpty()) {
        SString port = extra.cutToken(":");
        port.trim();
        if (port.isEmpty())
            continue;
        SString valueName = "\\Device\\extra";
        valueName += n++;
        out.set(valueName, port);
    }
}

void addSystemValues(int kind, SMapStringToString& out)
{
    switch (kind) {
    case SerialPorts:
        addSerialPorts(out);
        break;
    case GnuToolChain: {
        const struct {
            const char* value;
            const char* tool;
        } tools[] = {{"BINUTILS", "avr-as"}, {"G++", "avr-g++"}, {"GCC", "avr-gcc"}};
        for (const auto& t : tools) {
            std::string root = toolRoot(t.tool);
            if (!root.empty())
                out.set(t.value, root.c_str());
        }
        break;
    }
    case WinAvrInstalls: {
        // The value name only sorts the installations: a number, below those of the folders
        // that the program keeps beside itself.
        std::string root = toolRoot("avr-gcc");
        if (!root.empty())
            out.set("1", root.c_str());
        break;
    }
    case AtmelTools: {
        std::string dir = findTool("avra");
        if (!dir.empty())
            out.set("AVRToolsPath", (dir == "/" ? dir : dir + "/").c_str());
        break;
    }
    default:
        break;
    }
}

int systemKeyExists(int kind)
{
    if (kind == SerialPorts)
        return 1;
    SMapStringToString values;
    addSystemValues(kind, values);
    return values.getCount() > 0 ? 1 : 0;
}

// The store's contents, read fresh for every operation so that objects and processes see
// each other's writes.
struct Store {
    SFileIni ini;
    SStringList sections;

    explicit Store(int forWriting)
    {
        SString path = SRegistry::getStorePath();
        if (forWriting)
            SFileSystem::createDirectory(SFileSystem::getDirectory(path), 1);
        ini.open(path, forWriting, forWriting ? 0 : 1);
        ini.getSectionNames(sections, "*", nullptr);
    }

    // The section's name as stored, found whatever its case; "" when there is none.
    SString findSection(const SString& section)
    {
        for (int i = 0; i < sections.getCount(); ++i) {
            if (sameText(sections.getAt(i), section))
                return sections.getAt(i);
        }
        return SString();
    }

    // Whether a stored section lies below the key.
    int hasSubKeys(const SString& section)
    {
        SString prefix = section + "\\";
        for (int i = 0; i < sections.getCount(); ++i) {
            if (sections.getAt(i).startsWith(prefix, 1))
                return 1;
        }
        return 0;
    }

    // The value names of a section as stored.
    void valueNames(const SString& section, SStringList& names)
    {
        SStringList values;
        ini.readSection(section, names, &values, 1);
    }
};

int isValidValueName(const SString& name)
{
    return !name.isEmpty() && name.find('=') < 0 && name.find('\r') < 0 && name.find('\n') < 0
           && name.getAt(0) != ';' && name.getAt(0) != '[';
}

// The key's values: the ones made from the system, then the stored ones, which replace
// made values of the same name.
void readValues(const HKEY__& key, SMapStringToString& out)
{
    addSystemValues(key.system, out);
    if (key.system == SerialPorts)
        return;
    Store store(0);
    SStringList names;
    store.valueNames(key.section, names);
    for (int i = 0; i < names.getCount(); ++i) {
        SString value = store.ini.getValue(key.section, names.getAt(i), SString());
        int replaced = 0;
        for (int j = 0; j < out.getCount() && !replaced; ++j) {
            if (sameText(out.getKeyAt(j), names.getAt(i))) {
                out.getValueAt(j) = value;
                replaced = 1;
            }
        }
        if (!replaced)
            out.set(names.getAt(i), value);
    }
}

}  // namespace

SRegistry::SRegistry() = default;

SRegistry::~SRegistry()
{
    close();
}

void SRegistry::setSystemSources(const SString& sysfsRoot, const SString& searchPath)
{
    std::lock_guard<std::mutex> lock(sourcesMutex);
    sysfsRootSetting = sysfsRoot.getBuffer();
    searchPathSetting = searchPath.getBuffer();
    searchPathSet = !searchPath.isEmpty();
}

SString SRegistry::getStorePath()
{
    SString folder = SSystem::getSpecialFolder(CSIDL_APPDATA, 1);
    if (folder.isEmpty())
        return folder;
    return folder + "/pendrix/registry.ini";
}

int SRegistry::open(HKEY root, const SString& subKey, REGSAM access)
{
    return openKey(root, subKey, access, 0);
}

int SRegistry::create(HKEY root, const SString& subKey, REGSAM access, DWORD)
{
    return openKey(root, subKey, access, 1);
}

int SRegistry::openKey(HKEY root, const SString& subKey, REGSAM access, int createMissing)
{
    close();
    const char* rootText = rootName(root);
    if (!rootText) {
        lastResult = ERROR_INVALID_HANDLE;
        return 0;
    }
    SString path = subKey;
    while (path.startsWith("\\"))
        path.remove(0, 1);
    while (path.endsWith("\\") && !path.isEmpty())
        path.remove(path.getLength() - 1, 1);
    SString section = rootText;
    if (!path.isEmpty())
        section = section + "\\" + path;
    if (section.find(']') >= 0 || section.find('\r') >= 0 || section.find('\n') >= 0) {
        lastResult = ERROR_INVALID_PARAMETER;
        return 0;
    }

    int system = NoSystemKey;
    int exists = path.isEmpty() ? 1 : 0;
    for (const auto& k : systemKeys) {
        SString keyPath = k.path;
        if (sameText(keyPath, section)) {
            system = k.kind;
            section = keyPath;
            exists = exists || systemKeyExists(k.kind);
        } else if (keyPath.startsWith(section + "\\", 1) && systemKeyExists(k.kind)) {
            exists = 1;
        }
    }

    std::lock_guard<std::mutex> lock(storeMutex);
    Store store(0);
    SString stored = store.findSection(section);
    if (!stored.isEmpty()) {
        section = stored;
        exists = 1;
    } else if (store.hasSubKeys(section)) {
        exists = 1;
    }
    if (!exists && createMissing) {
        Store writer(1);
        writer.ini.writeSection(section, SString());
        exists = writer.ini.save();
        if (!exists) {
            lastResult = ERROR_WRITE_FAULT;
            return 0;
        }
    }
    if (!exists) {
        lastResult = ERROR_FILE_NOT_FOUND;
        return 0;
    }
    key = new HKEY__{section, access, system};
    lastResult = ERROR_SUCCESS;
    return 1;
}

void SRegistry::close()
{
    delete key;
    key = nullptr;
}

int SRegistry::requireKey(const SString* valueName)
{
    if (key)
        return 1;
    SString text = "Fehler: Zugriff auf nicht geöffneten RegistryKey";
    if (valueName)
        text = text + " (valueName=" + *valueName + ")";
    error.show(text, 0, "Fehler !", int(MB_OK | MB_ICONERROR));
    return 0;
}

int SRegistry::getValue(const SString& name, SString& value)
{
    if (!requireKey(&name))
        return 0;
    SMapStringToString values;
    {
        std::lock_guard<std::mutex> lock(storeMutex);
        readValues(*key, values);
    }
    for (int i = 0; i < values.getCount(); ++i) {
        if (sameText(values.getKeyAt(i), name)) {
            value = values.getValueAt(i);
            lastResult = ERROR_SUCCESS;
            return 1;
        }
    }
    lastResult = ERROR_FILE_NOT_FOUND;
    return 0;
}

int SRegistry::setValue(const SString& name, const SString& value)
{
    if (!requireKey(&name))
        return 0;
    if (!(key->access & KEY_SET_VALUE) || key->system == SerialPorts) {
        lastResult = ERROR_ACCESS_DENIED;
        return 0;
    }
    if (!isValidValueName(name) || value.find('\r') >= 0 || value.find('\n') >= 0) {
        lastResult = ERROR_INVALID_PARAMETER;
        return 0;
    }

    std::lock_guard<std::mutex> lock(storeMutex);
    Store store(1);
    SStringList names;
    store.valueNames(key->section, names);
    SString storedName = name;
    int exists = 0;
    for (int i = 0; i < names.getCount() && !exists; ++i) {
        if (sameText(names.getAt(i), name)) {
            storedName = names.getAt(i);
            exists = 1;
        }
    }
    // The ini store drops a line that is set to "" and adds "name=" for a missing one.
    if (exists && value.isEmpty())
        store.ini.setValue(key->section, storedName, SString());
    store.ini.setValue(key->section, storedName, value);
    lastResult = store.ini.save() ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
    return lastResult == ERROR_SUCCESS ? 1 : 0;
}

int SRegistry::enumKeys(SMapStringToString& out)
{
    out.removeAll();
    if (!requireKey(nullptr))
        return 0;

    SStringList candidates;
    for (const auto& k : systemKeys) {
        if (systemKeyExists(k.kind))
            candidates.add(k.path);
    }
    {
        std::lock_guard<std::mutex> lock(storeMutex);
        Store store(0);
        for (int i = 0; i < store.sections.getCount(); ++i)
            candidates.add(store.sections.getAt(i));
    }

    SString prefix = key->section + "\\";
    for (int i = 0; i < candidates.getCount(); ++i) {
        const SString& candidate = candidates.getAt(i);
        if (!candidate.startsWith(prefix, 1))
            continue;
        SString child = candidate.mid(prefix.getLength());
        child = child.cutToken("\\");
        int known = 0;
        for (int j = 0; j < out.getCount() && !known; ++j)
            known = sameText(out.getKeyAt(j), child);
        if (!known && !child.isEmpty())
            out.set(child, SString());
    }
    lastResult = ERROR_SUCCESS;
    return out.getCount();
}

int SRegistry::enumValues(SMapStringToString& out)
{
    if (!requireKey(nullptr))
        return 0;
    int before = out.getCount();
    SMapStringToString values;
    {
        std::lock_guard<std::mutex> lock(storeMutex);
        readValues(*key, values);
    }
    for (int i = 0; i < values.getCount(); ++i)
        out.set(values.getKeyAt(i), values.getValueAt(i));
    lastResult = ERROR_SUCCESS;
    return out.getCount() - before;
}
