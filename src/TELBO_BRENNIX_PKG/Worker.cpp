// The Worker's life cycle, its event protocol, the setup section and the processor definition lookup.
#include "TELBO_BRENNIX_PKG/Worker.h"

#include "KIV_EVENT/SEvent.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "device/SGiveio.h"
#include "gui/SApplication.h"
#include "gui/SApplicationBasic.h"
#include "gui/SResources.h"
#include "gui/SWindow.h"
#include "xml/SXmlFile.h"

Worker::Worker() : giveioRemoval(0) {}

Worker::~Worker() = default;

void Worker::init(int loadSettings)
{
    // A missing avrdude.conf or processor.ini leaves the catalogue smaller or empty.
    options.init();
    config.setDefaults();
    if (loadSettings)
        config.load();
    addHandler(this);
    addHandler(&config);
}

void Worker::exit()
{
    if (!config.isNoSave())
        config.save();
    if (giveioRemoval)
        SGiveio().stop();
}

SString Worker::toolFolder()
{
    SString folder = config.get("winavrPath");
    return folder.isEmpty() ? folder : folder + "/bin";
}

int Worker::refuseWhileBusy()
{
    if (!busy)
        return 0;
    outputManager.outText("³³errorBusy³³Fehler: Es läuft bereits ein Auftrag. Bitte warten Sie, bis er beendet ist.");
    return 1;
}

int Worker::onEvent(SEvent* event)
{
    if (event->eventClass == statusClass) {
        outputManager.outStatus(event->text);
        event->code = 1;
        return 1;
    }
    if (event->eventClass != eventClass)
        return 0;
    switch (event->code) {
        case eventBurn:
            event->code = 0;
            if (brenne())
                event->code = 1;
            return 1;
        case eventSearch:
            event->code = suche(event->text, "", "");
            return 1;
        case eventReadOut:
            // The caller's block travels as the second value.
            event->code = event->value2 ? auslesen(reinterpret_cast<SMem*>(event->value2), event->text) : 0;
            return 1;
        case eventClose:
            // The window's onClose is asked first; while a job runs the window stays.
            if (!refuseWhileBusy() && application.mainWindow)
                application.mainWindow->close();
            return 1;
        case eventProcessorDef:
            event->code = 0;
            if (loadProcessorDef(reinterpret_cast<SXmlFile*>(event->value2), event->text, event->text3))
                event->code = 1;
            return 1;
        case eventSetup:
            writeSetup();
            event->code = 1;
            return 1;
        default:
            return 0;
    }
}

void Worker::writeSetup()
{
    SMapStringToString setup;
    setup.setAt("board", config.getPriority("board"));
    setup.setAt("progSonst", config.getPriority("progSonst"));
    setup.setAt("port", getPort(config.getPriority("board")));
    setup.setAt("mcu", config.getPriority("mcu"));
    setup.setAt("displayString", getDisplayString(0));
    if (config.get("boardSonst") == "TRUE")
        setup.setAt("board", "sonst");
    SFileIni file;
    file.open(config.getSetupFile(), 1, 0);
    file.writeSection("setup", setup);
    file.save();
}

int Worker::loadProcessorDef(SXmlFile* document, const SString& mcu, SString& errorText)
{
    SFileIni processors;
    SString iniPath = globalResources.getFile("processor.ini");
    if (iniPath.isEmpty() || !processors.open(iniPath, 0, 1)) {
        errorText += "³³errorConfigFileMcu³³Fehler: Die Konfigurationsdatei für die Prozessoren wurde nicht gefunden.";
        errorText += "\r\n";
        return 0;
    }
    SString fileName = processors.getValue(mcu, "filename", "");
    if (fileName.isEmpty()) {
        errorText += "³³errorConfigFileNoEntry³³Fehler: Die Konfigurationsdatei enthielt keinen Eintrag für den "
                     "Prozessor '";
        errorText += mcu + "'.\r\n";
        return 0;
    }
    SString base = config.get("winavrPath");
    if (base.isEmpty())
        base = applicationBasic.programDirectory;
    const SString candidates[] = {
        base + "/avrdefs/" + fileName,
        base + "/winavr/avrdefs/" + fileName,
        base + "/Compiler/winavr/avrdefs/" + fileName,
        globalResources.getFile(fileName),
    };
    for (const SString& candidate : candidates) {
        if (candidate.isEmpty() || !SFileFind::exists(candidate))
            continue;
        int loaded = document->load(candidate) ? 1 : 0;
        errorText += document->getErrorText();
        return loaded;
    }
    errorText += SString("³³errorConfigFileNotFound³³Fehler: Die Konfigurationsdatei für den Prozessor '") + mcu +
                 "' wurde nicht gefunden.\r\n";
    return 0;
}
