// Test helpers for the programming workflow: resources with a processor.ini, the user configuration in a folder of its own, output drained as lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KIV_EVENT/SEvent.h"
#include "KIV_EVENT/SEventHandler.h"
#include "ProgrammerRig.h"
#include "TELBO_BRENNIX_PKG/OutputManager.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "gui/SApplicationBasic.h"
#include "platform/UiThread.h"
#include "support/McuDatabaseFolder.h"
#include "support/TempFolder.h"

// The processor.ini the program delivers.
inline std::string deliveredProcessorIni()
{
    return std::string(PENDRIX_FIXTURES) + "/../../../resources/processor.ini";
}

// The resources of this run: the generated MCU database and the given processor.ini ("": none).
inline void useWorkflowResources(const std::string& processorIni)
{
    platform::initUiThread();
    useMcuDatabase(generatedMcuDatabase());
    avrMcuXml.init();
    std::string target = resourceFolder() + "processor.ini";
    std::remove(target.c_str());
    if (!processorIni.empty())
        writeBytes(target, processorIni);
}

// The user configuration file, in a folder that lives as long as the object.
struct UserConfig {
    TempFolder folder;
    std::string path = folder / "pendrix.cfg";

    explicit UserConfig(const std::string& content = "")
    {
        writeBytes(path, content);
        reopen();
    }
    void reopen() { applicationBasic.userConfig.open(path.c_str(), 0, 0); }
    ~UserConfig() { applicationBasic.userConfig.open("", 0, 1); }
};

// The queue drained, its lines and raw texts read as the pane gets them, one after another.
struct Drained : Output {
    using Output::Output;
    std::string joined() const
    {
        std::string text;
        for (const std::string& line : lines)
            text += line;
        return text;
    }
    bool has(const std::string& piece) const { return joined().find(piece) != std::string::npos; }
    // What the pane shows: the entities our texts use read as their characters.
    std::string shown() const
    {
        std::string text = joined();
        const char* const entities[][2] = {{"&#39;", "'"},  {"&quot;", "\""}, {"&lt;", "<"},    {"&gt;", ">"},
                                           {"&auml;", "ä"}, {"&ouml;", "ö"},  {"&uuml;", "ü"},  {"&Auml;", "Ä"},
                                           {"&Ouml;", "Ö"}, {"&Uuml;", "Ü"},  {"&szlig;", "ß"}, {"&amp;", "&"}};
        for (const auto& entity : entities)
            for (size_t at; (at = text.find(entity[0])) != std::string::npos;)
                text.replace(at, std::string(entity[0]).size(), entity[1]);
        return text;
    }
    bool says(const std::string& piece) const { return shown().find(piece) != std::string::npos; }
};

// The job status events of the output manager's bus, in order, and how often it was cleared.
struct StatusEvents : SEventHandler {
    std::vector<intptr_t> seen;
    int cleared = 0;
    int onEvent(SEvent* event) override
    {
        if (event->code == OutputManager::eventStatus)
            seen.push_back(event->value2);
        if (event->code == OutputManager::eventCleared)
            ++cleared;
        return 0;
    }
};
