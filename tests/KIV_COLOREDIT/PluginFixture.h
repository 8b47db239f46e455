// A document coloured by its real colouring thread from a schema file, with a language plug-in wired as the editor wires it.
#pragma once

#include <chrono>
#include <thread>

#include "EmptyResources.h"
#include "KIV_COLOREDIT/SceLanguage.h"
#include "KIV_COLOREDIT_SYNTAX/SceSyntaxWatcher.h"
#include "KIV_SYSTEM/SFileIni.h"
#include "ModelFixture.h"
#include "support/TempFolder.h"

struct PluginFixture : ModelFixture, SceSyntaxWatcher {
    TempFolder folder;
    std::string schema;

    static void SetUpTestSuite() { readEmptyResources(); }

    void invalidateLines(int, int, int) override {}
    int updateKeywords() override { return data.language ? data.language->updateKeywords() : 0; }

    // Writes the schema, loads it into the colouring thread and the plug-in.
    void load(const std::string& text, SceLanguage& plugin)
    {
        schema = folder / "test.syn";
        writeBytes(schema, text);
        data.syntaxThread.setParts(&data.lines, this);
        plugin.cursor = &cursor;
        plugin.editor = &view;
        plugin.document = &data;
        {
            std::lock_guard<std::recursive_mutex> guard(data.lines.getMutex());
            data.language = &plugin;
        }
        SFileIni ini;
        ASSERT_EQ(1, data.syntaxThread.loadSchema(schema.c_str(), ini));
        plugin.loadSetup(schema.c_str());
        waitForColouring();
    }

    void show(const std::string& text)
    {
        data.lines.setText(SString::fromBytes(text.data(), static_cast<int>(text.size())), "\n");
        data.lines.measureLongestLine();
        cursor.setPosition(0, 0);
        data.syntaxThread.colourLines(0, -1);
        waitForColouring();
    }

    void waitForColouring()
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (data.syntaxThread.isRunning() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_FALSE(data.syntaxThread.isRunning());
    }

    ~PluginFixture() override
    {
        data.syntaxThread.stop();
        waitForColouring();
        data.language = nullptr;
    }
};
