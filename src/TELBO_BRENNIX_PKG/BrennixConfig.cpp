// The programming settings: defaults, lookups, the check before a burn, loading and saving, the settings requests.
#include "TELBO_BRENNIX_PKG/BrennixConfig.h"

#include "KIV_EVENT/SEvent.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_UTIL/SRegExp.h"
#include "gui/SApplicationBasic.h"

namespace {

const char* const defaults[][2] = {
    {"chkFlash", "FALSE"},    {"dateiFlash", ""},
    {"chkEEprom", "FALSE"},   {"dateiEEprom", ""},
    {"chkFuse", "FALSE"},     {"chkFuseDontAsk", "FALSE"},
    {"chkFuseLow", "FALSE"},  {"fuseLow", ""},
    {"chkFuseHigh", "FALSE"}, {"fuseHigh", ""},
    {"chkFuseExt", "FALSE"},  {"fuseExt", ""},
    {"chkLock", "FALSE"},     {"lock", ""},
    {"board", "kelvoUsb"},    {"mcu", "ATmega8"},
};

// The fuse bytes the check looks at: check key, value key, message.
const char* const fuseChecks[][3] = {
    {"chkFuseLow", "fuseLow",
     "³³errorLowFuseFormat³³Low-Fuse hat ein ungültiges Format, bitte zwei Stellen 0-9/A-F verwenden.\r\n"},
    {"chkFuseHigh", "fuseHigh",
     "³³errorHighFuseFormat³³High-Fuse hat ein ungültiges Format, bitte zwei Stellen 0-9/A-F verwenden.\r\n"},
    {"chkFuseExt", "fuseExt",
     "³³errorExtendedFuseFormat³³Extended-Fuse hat ein ungültiges Format, bitte zwei Stellen 0-9/A-F "
     "verwenden.\r\n"},
    {"chkLock", "lock",
     "³³errorLockFormat³³Lockbits hat ein ungültiges Format, bitte zwei Stellen 0-9/A-F verwenden.\r\n"},
};

}  // namespace

BrennixConfig::BrennixConfig() : section("Data"), flagA(0), noSave(0), flagB(0), flagC(0) {}

BrennixConfig::~BrennixConfig() = default;

void BrennixConfig::setDefaults()
{
    for (const auto& pair : defaults)
        settings.setAt(pair[0], pair[1]);
}

SString BrennixConfig::get(const SString& key)
{
    return settings.get(key);
}

SString BrennixConfig::priorityKey(const SString& key)
{
    SString name = key;
    if (!name.isEmpty() && name[0] >= 'a' && name[0] <= 'z')
        name.setAt(0, static_cast<char>(name[0] - 32));
    return SString("priority") + name;
}

SString BrennixConfig::getPriority(const SString& key)
{
    SString value = settings.get(priorityKey(key));
    return value.isEmpty() ? settings.get(key) : value;
}

int BrennixConfig::set(const SString& key, const SString& value)
{
    return settings.setAt(key, value);
}

SString BrennixConfig::check()
{
    SString result;
    if (get("chkFlash") == "TRUE" && !SFileFind::exists(get("dateiFlash")))
        result +=
            SString("³³errorNoFlashFound³³Flash-Datei nicht gefunden: '") + get("dateiFlash").encodedHtml() + "'\r\n";
    if (get("chkEEprom") == "TRUE" && !SFileFind::exists(get("dateiEEprom")))
        result += SString("³³errorNoEepromFound³³EEPROM-Datei nicht gefunden: '") + get("dateiEEprom").encodedHtml() +
                  "'\r\n";
    if (get("chkFuse") == "TRUE") {
        SRegExp twoDigits;
        for (const auto& fuse : fuseChecks)
            if (get(fuse[0]) == "TRUE" && twoDigits.findOne(get(fuse[1]), "/^[a-f0-9]{2}$/iD", 0) != 0)
                result += fuse[2];
    }
    if (getPriority("board").isEmpty())
        result += "³³errorNoBoard³³Es wurde kein Board eingestellt. Bitte stellen Sie das korrekte Board ein.\r\n";
    if (getPriority("mcu").isEmpty())
        result += "³³errorNoMCU³³Es wurde kein Controller eingestellt. Bitte stellen Sie den korrekten Controller "
                  "ein.\r\n";
    return result;
}

int BrennixConfig::save()
{
    for (int i = settings.getCount() - 1; i >= 0; --i)
        if (settings.getValueAt(i).isEmpty())
            settings.removeAt(i);
    if (!noSave && applicationBasic.openUserConfigFile()) {
        applicationBasic.userConfig.writeSection(section, settings);
        applicationBasic.userConfig.save();
    }
    return 1;
}

int BrennixConfig::load()
{
    applicationBasic.openUserConfigFile();
    settings.removeAll();
    applicationBasic.userConfig.readSection(section, settings, 1);
    SString folder = settings.get("winavrPath");
    SString avrdude = SFileSystem::findTool("avrdude", folder.isEmpty() ? SString() : folder + "/bin");
    settings.setAt("dudePath", SFileSystem::getDirectory(avrdude));
    return 1;
}

SString BrennixConfig::toString(const SString& valueSeparator, const SString& entrySeparator)
{
    return settings.toString(valueSeparator, entrySeparator);
}

int BrennixConfig::isStorable(const SString& key, const SString& value)
{
    return !key.isEmpty() && key.find('\r') < 0 && key.find('\n') < 0 && value.find('\r') < 0 && value.find('\n') < 0 &&
           !key.startsWith("[") && !key.startsWith(";");
}

int BrennixConfig::onEvent(SEvent* event)
{
    if (event->eventClass != eventClass)
        return 0;
    switch (event->code) {
        case eventGet:
            event->text3 = getPriority(event->text);
            break;
        case eventSet: {
            SString value = event->text;
            SString key = value.cutToken("=");
            if (!isStorable(key, value)) {
                // A line break would add lines of its own to the configuration file.
                event->text3 =
                    SString("³³errorSettingRefused³³Fehler: Die Einstellung '") + key.left(40) +
                    "³³notStored³³' wurde nicht gespeichert: Schlüssel und Wert müssen in eine Zeile passen.";
                event->code = 0;
                return 1;
            }
            settings.setAt(key, value);
            event->text = value;
            break;
        }
        case eventClearPriorities:
            for (int i = 0; i < settings.getCount(); ++i)
                if (settings.getKeyAt(i).startsWith("priority"))
                    settings.getValueAt(i) = "";
            break;
        case eventFlagA:
            flagA = 1;
            break;
        case eventNoSave:
            noSave = 1;
            break;
        case eventFlagB:
            flagB = 1;
            break;
        case eventSetupFile:
            setupFile = event->text;
            break;
        case eventFlagC:
            flagC = 1;
            break;
        default:
            return 0;
    }
    event->code = 1;
    return 1;
}
