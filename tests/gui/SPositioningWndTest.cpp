// The run-time layouter's overlay under Xvfb: handles, moving and resizing on the grid with the real
// pointer, the left Shift key for free placement, and the stored rectangle in controlpos.ini.
#include <gtest/gtest.h>

#include "gui/PrivateMessages.h"
#include "gui/SButton.h"
#include "gui/SPositioningWnd.h"
#include "gui/SResources.h"
#include "platform/UiThread.h"
#include "support/ResourceFolder.h"
#include "support/XInput.h"

namespace {

class Knopf : public SWindow {
public:
    Knopf()
    {
        style = WS_CHILD | WS_VISIBLE;
        designedRect.set(40, 40, 80, 30, 0);
    }
    const char* className() const override { return "Knopf"; }
    void onPaint(SDevice* device) override { device->fillRectangle(SRect(0, 0, 200, 200, 0), RGB(255, 0, 0)); }
};

class SPositioningWndTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)";
        program = new ResourceFolder;  // buttons take their style from it
    }
    static void TearDownTestSuite() { delete program; }
    static inline ResourceFolder* program = nullptr;
    void SetUp() override
    {
        parent.designedRect.set(0, 0, 400, 300, 0);
        parent.style = WS_POPUP | WS_VISIBLE;
        ASSERT_TRUE(parent.create(nullptr));
        ASSERT_TRUE(target.create(&parent));
        overlay.requestedRect.set(-90, -30, 80, 22, 0);
        overlay.setTarget(&target);
        ASSERT_TRUE(overlay.create(&parent));
        overlay.bringToTop();
        // On screen, with the control showing through the overlay.
        ASSERT_TRUE(xinput::pumpUntil([&] { return xinput::pixel(overlay.handle, 40, 15) == RGB(255, 0, 0); }));
    }
    // Puts control and overlay back to (x, y, 80, 30).
    void place(int x, int y)
    {
        target.setWindowRect(x, y, 80, 30, 1);
        overlay.setWindowRect(x, y, 80, 30, 1);
        xinput::settle();
    }
    SRect targetRect() { return target.getWindowRect(0); }

    SWindow parent;
    Knopf target;
    SPositioningWnd overlay;
};

TEST_F(SPositioningWndTest, HandlesShrinkToAThirdOfASmallControl)
{
    EXPECT_EQ(overlay.handleWidth, 12);
    EXPECT_EQ(overlay.handleHeight, 10) << "30 / 3";
    Knopf small;
    small.designedRect.set(0, 0, 30, 20, 0);
    ASSERT_TRUE(small.create(&parent));
    SPositioningWnd smallOverlay;
    smallOverlay.setTarget(&small);
    EXPECT_EQ(smallOverlay.handleWidth, 10);
    EXPECT_EQ(smallOverlay.handleHeight, 6);
    EXPECT_EQ(smallOverlay.designedRect.toString(","), SString("0,0,30,20"));

    // Hit test on the 80 x 30 overlay: handles clockwise from the top left, else move.
    const struct {
        int x, y, expected;
    } hits[] = {{1, 1, 2}, {40, 1, 3}, {79, 1, 4}, {79, 15, 5}, {79, 29, 6}, {40, 29, 7}, {1, 29, 8}, {1, 15, 9},
                {40, 15, 1}};
    for (const auto& hit : hits)
        EXPECT_EQ(overlay.hitTest(SPoint(hit.x, hit.y)), hit.expected) << hit.x << "," << hit.y;
}

TEST_F(SPositioningWndTest, PointerMovesAndResizesTheControlOnTheGrid)
{
    // The handles light up green under the pointer and are painted over the control.
    xinput::moveTo(overlay.handle, 40, 15);
    ASSERT_TRUE(xinput::pumpUntil([&] { return overlay.mouseOver == 1; }));
    EXPECT_TRUE(xinput::pumpUntil([&] { return xinput::pixel(overlay.handle, 4, 4) == RGB(0, 255, 0); }));

    xinput::dragBy(overlay.handle, 40, 15, 27, 3);
    EXPECT_EQ(targetRect().toString(","), SString("60,40,80,30")) << "67 snapped to the grid";
    EXPECT_EQ(overlay.getWindowRect(0).toString(","), SString("60,40,80,30"));
    EXPECT_EQ(overlay.dragMode, 0);

    // Top-left handle: the bottom and right edges stay.
    place(40, 40);
    xinput::dragBy(overlay.handle, 2, 2, 25, 13);
    EXPECT_EQ(targetRect().toString(","), SString("60,50,60,20"));

    // Top centre changes only y and height; middle left only x and width.
    place(40, 40);
    xinput::dragBy(overlay.handle, 40, 2, 30, 10);
    EXPECT_EQ(targetRect().toString(","), SString("40,50,80,20"));
    place(40, 40);
    xinput::dragBy(overlay.handle, 2, 15, 21, 10);
    EXPECT_EQ(targetRect().toString(","), SString("60,40,60,30"));

    // Far past the opposite corner, released outside the overlay: never below 10 x 10, and the
    // capture ends the drag there.
    place(40, 40);
    xinput::dragBy(overlay.handle, 2, 2, 150, 150);
    EXPECT_EQ(targetRect().width, 10);
    EXPECT_EQ(targetRect().height, 10);
    SRect after = targetRect();
    xinput::moveTo(overlay.handle, -20, -20);
    EXPECT_EQ(targetRect().toString(","), after.toString(","));
    // The pointer left: the handles turn blue again.
    EXPECT_TRUE(xinput::pumpUntil(
        [&] { return overlay.mouseOver == 0 && xinput::pixel(overlay.handle, 2, 2) == RGB(0, 0, 255); }));
}

TEST_F(SPositioningWndTest, AfterAClickOnAnotherControlTheOverlayHearsTheFirstMoveAndPress)
{
    SButton other;
    other.createCtrl(&parent, "Anderer", 200, 200, 80, 30, 1);
    ASSERT_TRUE(xinput::pumpUntil([&] { return IsWindowVisible(other.handle); }));
    xinput::click(overlay.handle, 40, 15);
    xinput::click(other.handle, 40, 15);
    ASSERT_TRUE(xinput::pumpUntil([&] { return overlay.mouseOver == 0; }));
    // A single move, with nothing after it: the handles light up.
    xinput::moveTo(overlay.handle, 40, 15);
    EXPECT_TRUE(xinput::pumpUntil([&] { return overlay.mouseOver == 1; }));
    // Pressed again where the first click was: a new drag, not the second half of a double click.
    xinput::dragBy(overlay.handle, 40, 15, 27, 3);
    EXPECT_EQ(targetRect().toString(","), SString("60,40,80,30"));
}

TEST_F(SPositioningWndTest, LeftShiftPlacesFreely)
{
    xinput::moveTo(overlay.handle, 40, 15);
    xinput::focusFollowsPointer();
    xinput::key(XK_Shift_L, true);
    xinput::settle();
    xinput::dragBy(overlay.handle, 40, 15, 27, 3);
    xinput::key(XK_Shift_L, false);
    xinput::settle();
    EXPECT_EQ(targetRect().toString(","), SString("67,43,80,30"));
}

TEST_F(SPositioningWndTest, StoresTheRectangleUnderTheRequestedKey)
{
    place(60, 50);
    parent.sendToChildren(KIVM_STORE_POSITIONS, 0, reinterpret_cast<LPARAM>("Elternfenster"));
    EXPECT_STREQ(globalResources.controlPositions.getValue("Elternfenster", "Knopf,-90,-30,80,22", ""), "60,50,80,30");
}

}  // namespace
