// The editor control's side of the model for tests: records repaints and boxes, maps coordinates 1:1 with y flipped.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "KIV_COLOREDIT/SceContextMenu.h"
#include "KIV_COLOREDIT/SceEditorView.h"

struct FakeEditorView : SceEditorView {
    struct Band {
        int first, count, recolour;
    };
    std::vector<Band> bands;
    std::vector<SRect> rects;
    int wholeRepaints = 0;
    int modified = 0;
    SPoint caret;
    int scroll[2] = {0, 0};
    int scrollMax = 100000;
    std::set<int> keysDown;
    int focus = 1;
    int mouseCursor = 0;
    int highlighted = -2;
    std::vector<std::string> boxes;
    int pumps = 0;
    std::vector<Band> colourRequests;

    void invalidateLines(int first, int count, int recolour) override { bands.push_back({first, count, recolour}); }
    void invalidateAll() override { ++wholeRepaints; }
    void invalidateRect(const SRect& rect) override { rects.push_back(rect); }
    void colourLines(int first, int count) override { colourRequests.push_back({first, count, 1}); }
    SPoint logicalToDevice(const SPoint& p) override { return SPoint(p.x, -p.y); }
    SPoint deviceToLogical(const SPoint& p) override { return SPoint(p.x, -p.y); }
    void setCaret(const SPoint& logical) override { caret = logical; }
    void scrollToCaret() override {}
    int getScrollPos(int vertical) override { return scroll[vertical ? 1 : 0]; }
    int getScrollMax(int) override { return scrollMax; }
    void setScrollPos(int vertical, int position, int) override { scroll[vertical ? 1 : 0] = position; }
    void highlightLine(int row, int) override { highlighted = row; }
    void setModified(int value) override { modified = value; }
    int isKeyDown(int key) override { return keysDown.count(key) ? 1 : 0; }
    int hasFocus() override { return focus; }
    void setMouseCursor(int cursor) override { mouseCursor = cursor; }
    int messageBox(const SString& text, const SString& caption, int type) override
    {
        boxes.push_back(std::string(text.getBuffer()) + "|" + caption.getBuffer() + "|" + std::to_string(type));
        return 1;
    }
    void pumpMessages(int) override { ++pumps; }
};

struct FakeMenu : SceContextMenu {
    struct Item {
        std::string text;
        int id;
        int state;
    };
    std::vector<Item> items;
    void appendItem(const SString& text, int id, int state) override { items.push_back({text.getBuffer(), id, state}); }
    void appendSeparator() override { items.push_back({"-", 0, 0}); }
};
