// Shared by the test centre's window tests: the three view pages on a tab window in a frame, a receive buffer, real input.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "DATA_DISPLAY/InputBufferLogged.h"
#include "KIV_TAB_WINDOW/STabWindow.h"
#include "gui/SApplicationBasic.h"
#include "gui/SFrameWindow.h"
#include "platform/UiThread.h"
#include "support/BoxRecorder.h"
#include "support/McuDatabaseFolder.h"
#include "support/ReceivedBytes.h"
#include "support/ResourceFolder.h"
#include "support/TempFolder.h"
#include "testcentre/DigitPanel.h"
#include "testcentre/OsziPanel.h"
#include "testcentre/TextPanel.h"
// Last: Xlib's macros clash with names above.
#include "support/ViewInput.h"

class Testrahmen : public SFrameWindow {
public:
    Testrahmen()
    {
        showBadge = 0;
        designedRect.set(20, 20, 820, 480, 0);
        style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        device.setBackgroundColor(0xFFDDCC);
    }
    const char* className() const override { return "Testrahmen"; }
};

class PageFixture : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)";
        program = new ResourceFolder;
        std::filesystem::copy_file(generatedMcuDatabase(), program->path() + "/KIV-Resourcen/avr.cxf");
        // The user configuration is opened once for the whole program.
        static TempFolder configuration;
        setenv("XDG_CONFIG_HOME", configuration.path.c_str(), 1);
        ASSERT_TRUE(applicationBasic.openUserConfigFile());
    }
    // Saved now: at exit the configuration's folder is gone, and a failed save would show a box.
    static void TearDownTestSuite()
    {
        config().save();
        delete program;
    }
    static inline ResourceFolder* program = nullptr;

    void SetUp() override
    {
        xinput::moveTo(0, 0);
        buffer.setBufferSize(102400);
        // An empty value removes a key that is there, and would write one that is not.
        for (const char* section : {"DisplayText", "DisplayDigit", "DisplayOszi"})
            for (const char* key : {"newlineMode", "maxLineSize", "newlineChar", "hexFormat", "paintLines"})
                if (stored(section, key) != "-")
                    config().setValue(section, key, "");
    }

    static SFileIni& config() { return applicationBasic.userConfig; }
    static std::string stored(const char* section, const char* key)
    {
        return config().getValue(section, key, "-").getBuffer();
    }

    // The frame with the tab window over its whole client area and the three pages on it.
    void open()
    {
        ASSERT_TRUE(frame.create(nullptr));
        text.text.inputBuffer = &buffer;
        digits.digits.inputBuffer = &buffer;
        oszi.plot.inputBuffer = &buffer;
        tabs.add(&text, "Text");
        tabs.add(&digits, "Zahl");
        tabs.add(&oszi, "Oszi");
        const SSize client = frame.getClientSize();
        tabs.designedRect.set(0, 0, client.width, client.height, 0);
        ASSERT_TRUE(tabs.create(&frame));
        tabs.show(SW_RESTORE);
        ASSERT_TRUE(xinput::pumpUntil([&] { return text.text.isCreated() && IsWindowVisible(text.handle); }));
        xinput::focusFollowsPointer();
    }

    // Shows the page by a click on its tab button.
    void showPage(ViewPanel& page)
    {
        const int index = &page == &text ? 0 : &page == &digits ? 1 : 2;
        TBBUTTON button{};
        SendMessage(tabs.toolbar.handle, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button));
        SRect rect = tabs.toolbar.getButtonRect(button.idCommand);
        xinput::click(tabs.toolbar.handle, rect.x + rect.width / 2, rect.y + rect.height / 2);
        ASSERT_TRUE(xinput::pumpUntil([&] { return page.handle && IsWindowVisible(page.handle); }));
    }

    // Clicks the page's "Anpassen ..." and, while its dialog runs, the steps; true when every
    // step ran and the dialog has ended.
    bool inDialog(ViewPanel& page, const std::string& title, const std::vector<std::function<bool()>>& steps)
    {
        return viewinput::runDialog([&] { viewinput::click(page.settingsButton); }, title, steps);
    }

    void feed(const std::string& bytes) { testsupport::feed(buffer, bytes); }

    BoxRecorder boxes;
    InputBufferLogged buffer;
    Testrahmen frame;
    STabWindow tabs;
    TextPanel text;
    DigitPanel digits;
    OsziPanel oszi;
};
