// The settings page: filling and storing the page's fields, and the programming settings' requests.
#include "app/Options.h"

#include "KIV_EVENT/SEvent.h"
#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SRegistry.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SStringList.h"
#include "TELBO_BRENNIX_PKG/BrennixConfig.h"
#include "TELBO_BRENNIX_PKG/Worker.h"
#include "app/AppMessages.h"
#include "app/MainWnd.h"
#include "gui/SApplicationBasic.h"
#include "html/DomRegistry.h"

namespace {

// The port settings as the page fills them; saving keeps the other order below.
const char* const fillPorts[] = {"portLpt",      "portKVU2",   "portKVU3",    "portKVUL",  "portBoot",
                                 "portStk500",   "portAvrIspII", "portDragon", "portJtagice", "portSonst"};
const char* const savePorts[] = {"portKVU2",   "portKVU3",     "portKVUL",   "portBoot",    "portLpt",
                                 "portStk500", "portAvrIspII", "portDragon", "portJtagice", "portSonst"};

SFileIni& userConfig()
{
    applicationBasic.openUserConfigFile();
    return applicationBasic.userConfig;
}

}  // namespace

Options::Options()
{
    windowClassName = "Options";
}

Options::~Options() = default;

void Options::init(Worker* newWorker, MainWnd* newMainWnd)
{
    worker = newWorker;
    mainWnd = newMainWnd;
    if (worker) {
        worker->outputManager.addHandler(this);
        worker->addHandler(this);
    }
    if (getSetting("winavrPath").isEmpty())
        setSetting("winavrPath", findWinavr());
}

SString Options::getSetting(const SString& key, const SString& defaultValue)
{
    if (!worker)
        return defaultValue;
    SEvent event;
    event.eventClass = BrennixConfig::eventClass;
    event.code = BrennixConfig::eventGet;
    event.text = key;
    int took = worker->sendEvent(&event);
    return took && !event.text3.isEmpty() ? event.text3 : defaultValue;
}

int Options::setSetting(const SString& key, const SString& value)
{
    if (!worker)
        return 0;
    SEvent event;
    event.eventClass = BrennixConfig::eventClass;
    event.code = BrennixConfig::eventSet;
    event.text = key + "=" + value;
    return worker->sendEvent(&event) ? 1 : 0;
}

SString Options::findWinavr()
{
    SStringList candidates;
    const SString& program = applicationBasic.programDirectory;
    candidates.add("99999999-" + program + "/winavr");
    candidates.add("88888888-" + program + "/Compiler/winavr");
    SRegistry registry;
    SMapStringToString installs;
    if (registry.open(HKEY_LOCAL_MACHINE, "SOFTWARE\\WinAVR", KEY_READ) && registry.enumValues(installs))
        for (int i = 0; i < installs.getCount(); ++i)
            candidates.add(installs.getKeyAt(i) + "-" + installs.getValueAt(i));
    candidates.sort(1);
    SString found;
    for (int i = candidates.getCount() - 1; i >= 0 && found.isEmpty(); --i) {
        SString folder = candidates[i];
        folder.cutToken("-");
        if (SFileFind::exists(folder + "/bin/avr-gcc"))
            found = folder;
    }
    debug.print("Options::findWinavr(..) winavrPath=" + found);
    return found;
}

SString Options::listScript(const char* id, SMapStringToString& choices, int textIsKey, const SString& selected)
{
    SString items = "[";
    for (int i = 0; i < choices.getCount(); ++i) {
        const SString& text = textIsKey ? choices.getKeyAt(i) : choices.getValueAt(i);
        items += (i ? ",[" : "[") + DomRegistry::quote(text) + "," + DomRegistry::quote(choices.getKeyAt(i)) + "]";
    }
    items += "]";
    // The choices go ahead of what the list holds; the stored one is selected, else the first.
    return "(function(list, items, stored) {"
           "  if (!list) return;"
           "  var found = -1;"
           "  for (var i = 0; i < items.length; i++) {"
           "    var option = document.createElement('option');"
           "    option.text = items[i][0]; option.value = items[i][1];"
           "    if (items[i][1] === stored) { option.selected = option.defaultSelected = true; found = i; }"
           "    list.insertBefore(option, list.options[i] || null);"
           "  }"
           "  list.selectedIndex = found >= 0 ? found : 0;"
           "})(document.getElementById(" +
           DomRegistry::quote(id) + "), " + items + ", " + DomRegistry::quote(selected) + ");";
}

int Options::onFillOptionPage()
{
    if (worker) {
        SEvent event;
        event.eventClass = BrennixConfig::eventClass;
        event.code = BrennixConfig::eventClearPriorities;
        worker->sendEvent(&event);
    }
    // The whole page is filled by one script: every call into the page waits for the web process.
    auto set = [](const char* id, const SString& value) {
        return "set(" + DomRegistry::quote(id) + ", " + DomRegistry::quote(value) + ");";
    };
    // A setting without a value leaves the field's own.
    auto keep = [this](const char* id) {
        return "set(" + DomRegistry::quote(id) + ", " + DomRegistry::quote(getSetting(id)) + " || get(" +
               DomRegistry::quote(id) + "));";
    };
    SString script = set("historyMaxEntries", userConfig().getValue("openHistory", "maxEntries", "10"));
    if (mainWnd) {
        script += set("fontSize", SString::fromInt(mainWnd->editor.getFontSize(), 1));
        script += set("fontWeight", SString::fromInt(mainWnd->editor.getFontWeight(), 1));
    }
    script += set("winavrPath", getSetting("winavrPath"));
    script += set("atmelasmPath", getSetting("atmelasmPath"));
    script += keep("board");
    // A board none of the page's choices offers is an avrdude programmer.
    script += "if (get('board') === '') set('board', 'sonst');";
    for (const char* port : fillPorts)
        script += keep(port);

    SString mcu = getSetting("mcu", "ATmega8");
    debug.print("Options::onFillOptionPage(..) mcu=" + mcu);
    if (worker) {
        SMapStringToString choices;
        worker->options.getMcus(choices);
        script += listScript("mcu", choices, 1, mcu);
        choices.removeAll();
        worker->options.getProgrammers(choices);
        script += listScript("progSonst", choices, 0, getSetting("progSonst", "sp12"));
    }
    evaluate(withFields(script));
    return 1;
}

void Options::apply()
{
    SFileIni& config = userConfig();
    config.setValue("openHistory", "maxEntries", getValue("historyMaxEntries"));
    SString fontSize = getValue("fontSize"), fontWeight = getValue("fontWeight");
    config.setValue("setup", "fontSize", fontSize);
    config.setValue("setup", "fontWeight", fontWeight);
    if (mainWnd)
        mainWnd->editor.setFont(fontSize.toInt(), "", fontWeight.toInt());
    setSetting("winavrPath", getValue("winavrPath"));
    setSetting("atmelasmPath", getValue("atmelasmPath"));
    SString board = getValue("board");
    setSetting("board", board == "sonst" ? getValue("progSonst") : board);
    setSetting("progSonst", getValue("progSonst"));
    for (const char* port : savePorts)
        setSetting(port, getValue(port));
    setSetting("mcu", getValue("mcu"));
}

int Options::onSearch(const SString& what)
{
    debug.print("Options::onSearch(..) search=" + what);
    bool programmer = what.startsWith("libusb") || what == "kelvoUsbPro" || what == "kelvoUsb2" ||
                      what == "kelvoUsbMini" || what == "kelvoControl" || what == "telboBoard1";
    if (!programmer || !worker)
        return SHtmlOptions::onSearch(what);
    SString key = worker->getPortKey(getValue("board"));
    worker->suche(what, getValue(key), getValue("mcu"));
    return 1;
}

void Options::onSetPort(const SString& port)
{
    if (!worker)
        return;
    SString board = getValue("board");
    SString key = worker->getPortKey(board);
    debug.print("Options::onSetPort(..) board=" + board + ", port=" + port + ", boardId=" + key);
    sendJS("$('outputFrame').style.display='none';Combos('visible');$(" + DomRegistry::quote(key) +
           ").value=" + DomRegistry::quote(port) + ";");
}

void Options::onStopSearch()
{
    debug.print("Options::onStopSearch(..)");
    if (worker)
        worker->cancelSearch();
}

void Options::onTimer(int)
{
    if (!shown || !worker)
        return;
    SString text;
    while (worker->outputManager.getNext(text, 0)) {
        appendOutput(text);
        text = "";
    }
}

void Options::appendOutput(const SString& text)
{
    // The report's values come escaped; the piece goes into the script as one quoted value.
    sendJS("(function(html) {"
           "  var frame = document.getElementById('outputFrame');"
           "  var output = document.getElementById('output');"
           "  if (!frame || frame.style.display !== 'block' || !output) return;"
           "  output.insertAdjacentHTML('beforeEnd', html);"
           "  output.scrollIntoView();"
           "})(" +
           DomRegistry::quote(MainWnd::outputTextToHtml(text)) + ")");
}

int Options::onEvent(SEvent* event)
{
    if (shown != 1 || event->eventClass != OutputManager::eventClass || event->code != OutputManager::eventStatus)
        return 0;
    int status = static_cast<int>(event->value2);
    debug.printf("Options::onEvent(..) status=%d", status);
    sendJS(SString().format("outputFertig(%d);", status));
    return 1;
}

void Options::closePage()
{
    shown = 0;
    if (mainWnd)
        mainWnd->sendMessage(MAINWND_LAYOUT, 0, 0);
}
