// A document, its cursor and a recording view wired as the editor control wires them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeEditorView.h"
#include "KIV_COLOREDIT/SceCursor.h"
#include "KIV_COLOREDIT/SceData.h"

struct ModelFixture : ::testing::Test {
    SceData data;
    SceCursor cursor;
    FakeEditorView view;

    ModelFixture()
    {
        cursor.editor = &view;
        cursor.document = &data;
        data.undoList.document = &data;
        data.undoList.editor = &view;
        data.undoList.cursor = &cursor;
        data.arrow.editor = &view;
        data.arrow.document = &data;
        data.charSize.set(10, 20);
        data.gutterWidth = 50;
        data.visibleLines = 20;
    }

    void setText(const std::string& text)
    {
        data.lines.setText(SString::fromBytes(text.data(), static_cast<int>(text.size())), "\n");
        data.lines.measureLongestLine();
        cursor.setPosition(0, 0);
    }

    std::string text() { return str(data.lines.join("\n")); }

    static std::string str(const SString& s) { return std::string(s.getBuffer(), static_cast<size_t>(s.getLength())); }

    // Presses key with the given modifiers held.
    int press(int key, std::vector<int> held = {})
    {
        view.keysDown = {held.begin(), held.end()};
        int handled = cursor.onKeyDown(key);
        view.keysDown.clear();
        return handled;
    }
};
