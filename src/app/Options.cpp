// The settings page's reading of the programming settings.
#include "app/Options.h"

#include "KIV_EVENT/SEvent.h"
#include "TELBO_BRENNIX_PKG/BrennixConfig.h"
#include "TELBO_BRENNIX_PKG/Worker.h"

Options::Options() = default;

Options::~Options() = default;

SString Options::getSetting(const SString& key)
{
    if (!worker)
        return SString();
    SEvent event;
    event.eventClass = BrennixConfig::eventClass;
    event.code = BrennixConfig::eventGet;
    event.text = key;
    worker->sendEvent(&event);
    return event.text3;
}
