// Helpers of the colouring tests: a recording editor, lines from text, cells as letters, waiting for the thread.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "KIV_COLOREDIT/SceLineList.h"
#include "KIV_COLOREDIT_SYNTAX/SceSyntaxTread.h"
#include "KIV_COLOREDIT_SYNTAX/SceSyntaxWatcher.h"

// Records repaint requests; onKeywords answers the plug-in's keyword step.
struct RecordingWatcher : SceSyntaxWatcher {
    std::mutex mutex;
    std::vector<std::pair<int, int>> repaints;
    std::function<int()> onKeywords = [] { return 0; };
    std::function<void()> onRepaint = [] {};

    void invalidateLines(int first, int count, int) override
    {
        {
            std::lock_guard<std::mutex> guard(mutex);
            repaints.emplace_back(first, count);
        }
        onRepaint();
    }
    int updateKeywords() override { return onKeywords(); }

    std::vector<std::pair<int, int>> take()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return std::exchange(repaints, {});
    }
};

inline void setLines(SceLineList& lines, const std::vector<std::string>& texts)
{
    lines.removeAll();
    for (const auto& text : texts)
        lines.add(SString::fromBytes(text.data(), static_cast<int>(text.size())));
}

// One letter per character: '.' for no rule, 'A' for rule 0, 'B' for rule 1 and so on.
inline std::string cellsOf(SceSyntaxTread& colouring, SceLineList& lines, int row)
{
    std::lock_guard<std::recursive_mutex> guard(lines.getMutex());
    SceLine& line = lines.getAt(row);
    std::string letters;
    for (int column = 0; column < line.getCharCount(); ++column) {
        SceRul* rule = line.rules.getRulAt(column);
        int index = -1;
        for (int i = 0; rule && i < colouring.rules.getCount(); ++i)
            if (&colouring.rules.getAt(i) == rule)
                index = i;
        letters += rule ? (index < 0 ? '?' : static_cast<char>('A' + index)) : '.';
    }
    return letters;
}

// Waits, within a deadline, until the colouring thread has ended; false when it did not.
inline bool waitUntilIdle(SceSyntaxTread& colouring)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (colouring.isRunning()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}
