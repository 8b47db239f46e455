// Test helpers for the USB programmer drivers: a peer on a pseudo-terminal, the MCU database, output drained as lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KIV_SYSTEM/SMapStringToMem.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "TELBO_BRENNIX_PKG/OutputManager.h"
#include "TELBO_BRENNIX_PKG/Programmer.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "rig/SimBoard.h"
#include "support/Bytes.h"
#include "support/McuDatabaseFolder.h"

using testsupport::bytesOf;
using testsupport::memOf;
using testsupport::randomBytes;

// A programmer peer with an ATmega328P behind the command channel.
inline rig::SimBoard::Config peerConfig(const std::string& protocol, std::vector<std::string> extra = {})
{
    rig::SimBoard::Config config;
    config.peer = {rig::SimBoard::programmerPeer(), "--protocol", protocol, "--chip", "atmega328p", "--channel"};
    config.peer.insert(config.peer.end(), extra.begin(), extra.end());
    return config;
}

// The generated MCU database, loaded once, with the ATmega328P as the current part.
inline void loadMcuDatabase()
{
    static const bool loaded = [] {
        useMcuDatabase(generatedMcuDatabase());
        return avrMcuXml.init() == 1;
    }();
    (void)loaded;
    avrMcuXml.setMcu("ATmega328P");
}

inline void configure(Programmer& driver, const std::string& port, const std::string& baud,
                      const std::string& mcu = "")
{
    SMapStringToString settings;
    settings["port"] = port.c_str();
    settings["comConfig"] = (port + "," + baud).c_str();
    if (!mcu.empty())
        settings["mcu"] = mcu.c_str();
    driver.config(settings);
}

// What a run put into the queue: the lines (kind:text) and the status records.
struct Output {
    std::vector<std::string> lines, records;

    explicit Output(OutputManager& manager)
    {
        SString text;
        while (manager.getNext(text, 0)) {
            lines.emplace_back(text.getBuffer());
            text = "";
        }
        while (manager.getNextStatus(text))
            records.emplace_back(text.getBuffer());
    }
    bool hasLine(const std::string& part) const
    {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
    bool hasRecord(const std::string& record) const
    {
        for (const auto& r : records)
            if (r == record)
                return true;
        return false;
    }
    std::string all() const
    {
        std::string text;
        for (const auto& l : lines)
            text += l + "\n";
        for (const auto& r : records)
            text += "[" + r + "]\n";
        return text;
    }
};

// Writes 4000 bytes of flash; at the first write record action 1 aborts, 2 kills the peer. The
// run must fail with status and the line "Fehler: " + line and release the port; returns its output.
template <class Driver>
Output failFlashWrite(Driver& driver, rig::SimBoard& board, OutputManager& manager, int action, int status,
                      const std::string& line)
{
    bool acted = false;
    driver.onRecord = [&](const SString& record) {
        if (acted || !SString(record).startsWith("flash|write|"))
            return;
        acted = true;
        if (action == 1)
            driver.abort();
        else if (action == 2)
            board.stop();
    };
    SMapStringToMem data;
    data.setAt("flash", memOf(randomBytes(4000, 5)));
    EXPECT_EQ(driver.writeData(data), 0);
    EXPECT_EQ(driver.getStatus(), status);
    driver.onRecord = nullptr;
    driver.disconnect();
    EXPECT_FALSE(driver.portOpen());
    Output out(manager);
    EXPECT_TRUE(out.hasLine("Fehler: " + line)) << out.all();
    return out;
}
