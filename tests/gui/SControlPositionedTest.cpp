// Run-time positioning of controls on a frame under Xvfb: only controls that allow it get an overlay,
// a control dragged with the pointer is stored under its requested key, takes its new place as the
// reference for anchoring, and is found there again by a control created later.
#include <gtest/gtest.h>

#include "gui/SButton.h"
#include "gui/SFrameWindow.h"
#include "gui/SPositioningWnd.h"
#include "gui/SResources.h"
#include "platform/UiThread.h"
#include "support/ResourceFolder.h"
#include "support/XInput.h"

namespace {

class Anordnung : public SFrameWindow {
public:
    Anordnung()
    {
        showBadge = 0;
        designedRect.set(40, 30, 400, 300, 0);
        style = WS_POPUP | WS_VISIBLE;
    }
    const char* className() const override { return "Anordnung"; }
};

class Gezaehlt : public SButton {
public:
    void onClick() override { ++clicks; }
    int clicks = 0;
};

class SControlPositionedTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)";
        program = new ResourceFolder;
    }
    static void TearDownTestSuite() { delete program; }
    static inline ResourceFolder* program = nullptr;
};

TEST_F(SControlPositionedTest, DraggedControlIsStoredReanchoredAndFoundAgain)
{
    SFileIni& positions = globalResources.controlPositions;
    // A repeated run starts from the designed places, not from the last run's drag.
    positions.writeSection("Anordnung", "");
    SRect dragged;
    {
        Anordnung frame;
        ASSERT_TRUE(frame.create(nullptr));
        Gezaehlt moving, fixed;
        moving.createCtrl(&frame, "Weg", -100, 20, 80, 30, 1);
        fixed.createCtrl(&frame, "Fest", 20, 200, 80, 30, 1);
        fixed.layouterAllowed = 0;
        // An entry of the control without an overlay, written over when positioning ends.
        positions.setValue("Anordnung", "SButton,20,200,80,30", "30,210,80,30");
        // The pointer is aimed once the frame shows where it is.
        ASSERT_TRUE(xinput::pumpUntil([&] { return xinput::shownWhereTold(frame.handle); }));
        xinput::settle();

        frame.startPositioning();
        ASSERT_NE(moving.layouter, nullptr);
        EXPECT_EQ(fixed.layouter, nullptr) << "a control that does not allow it gets no overlay";
        xinput::dragBy(moving.layouter->handle, 40, 15, -47, 33);
        xinput::click(fixed.handle, 40, 15);
        xinput::click(moving.handle, 40, 15);
        ASSERT_TRUE(xinput::pumpUntil([&] { return fixed.clicks == 1; }));
        EXPECT_EQ(moving.clicks, 0) << "the overlay takes the pointer";
        dragged = moving.getWindowRect(0);
        EXPECT_EQ(dragged.toString(","), SString("250,50,80,30"));

        frame.endPositioning();
        EXPECT_EQ(moving.layouter, nullptr);
        EXPECT_STREQ(positions.getValue("Anordnung", "SButton,-100,20,80,30", ""), "250,50,80,30");
        EXPECT_STREQ(positions.getValue("Anordnung", "SButton,20,200,80,30", "-"), "-")
            << "no overlay, no entry";

        // Anchored to the right edge from where it was dropped.
        frame.setWindowRect(40, 30, 460, 300, 1);
        EXPECT_TRUE(xinput::pumpUntil([&] { return moving.getWindowRect(0).x == 310; }))
            << moving.getWindowRect(0).toString(",").getBuffer();
    }
    Anordnung again;
    again.designedRect.set(40, 30, 300, 200, 0);
    ASSERT_TRUE(again.create(nullptr));
    SButton found;
    found.createCtrl(&again, "Weg", -100, 20, 80, 30, 1);
    EXPECT_EQ(found.getWindowRect(0).toString(","), SString("220,50,80,30")) << "moved into the smaller parent";
}

}  // namespace
