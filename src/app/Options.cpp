// The settings page's reading of the programming settings.
#include "app/Options.h"

#include "KIV_EVENT/SEvent.h"
#include "KIV_EVENT/SEventManager.h"
#include "gui/SApplicationBasic.h"

namespace {

constexpr int settingsEventClass = 20000;
constexpr int readSetting = 10000;
const char storedSection[] = "Data";

}  // namespace

Options::Options() = default;

Options::~Options() = default;

SString Options::getSetting(const SString& key)
{
    if (settingsBus) {
        SEvent event;
        event.eventClass = settingsEventClass;
        event.code = readSetting;
        event.text = key;
        settingsBus->sendEvent(&event);
        return event.text3;
    }
    if (key.isEmpty() || !applicationBasic.openUserConfigFile())
        return SString();
    SString first = key.left(1);
    first.toUpper();
    SString value = applicationBasic.userConfig.getValue(storedSection, "priority" + first + key.mid(1), "");
    return value.isEmpty() ? applicationBasic.userConfig.getValue(storedSection, key, "") : value;
}
