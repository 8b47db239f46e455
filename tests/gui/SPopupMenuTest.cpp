// Popup menus under Xvfb, chosen with real keys while the menu's loop runs: ids from the shared
// counter, the command sent to the owner, lists of texts, and the menu-bar map.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gui/SApplication.h"
#include "gui/SMapNumToMenuPointer.h"
#include "gui/SPopupMenu.h"
#include "gui/SWindow.h"
#include "platform/UiThread.h"
#include "support/XInput.h"

namespace {

class Owner : public SWindow {
public:
    Owner()
    {
        designedRect.set(10, 20, 300, 200, 0);
        style = WS_POPUP | WS_VISIBLE;
    }
    void onCommand(int id, HWND, int) override { commands.push_back(id); }
    std::vector<int> commands;
};

// Steps run one per timer tick while the menu's loop runs; a step returns false to be tried again.
std::vector<std::function<bool()>> steps;
size_t nextStep = 0;
void runStep(HWND, UINT, UINT_PTR, DWORD)
{
    if (nextStep < steps.size() && steps[nextStep]())
        ++nextStep;
}

class SPopupMenuTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)"; }
    void SetUp() override
    {
        ASSERT_TRUE(owner.create(nullptr));
        // A window manager maps the owner's frame above a menu opened before.
        ASSERT_TRUE(xinput::pumpUntil([&] { return xinput::shownWhereTold(owner.handle); }));
        steps.clear();
        nextStep = 0;
        timer = SetTimer(nullptr, 0, 20, runStep);
    }
    void TearDown() override { KillTimer(nullptr, timer); }
    // Keys typed once the menu shows its background at the point where it opened.
    void typeWhenShown(std::initializer_list<KeySym> keys)
    {
        SPoint at = where;
        steps.push_back([at] { return xinput::pixel(nullptr, at.x + 3, at.y + 3) == COLORREF(0xEBB9B9); });
        for (KeySym key : keys)
            steps.push_back([key] {
                xinput::press(key);
                return true;
            });
    }

    Owner owner;
    UINT_PTR timer = 0;
    SPoint where{150, 100};
};

TEST_F(SPopupMenuTest, ChoiceIsReturnedAndSentToTheOwnerBeforeTrackReturns)
{
    SPopupMenu menu;
    int first = menu.addItem("Öffnen", 0, 0);
    int separator = menu.addSeparator();
    int last = menu.addItem("Ende", 0, 0);
    EXPECT_EQ(separator, first + 1) << "separators take ids from the shared counter too";
    EXPECT_EQ(last, first + 2);
    EXPECT_EQ(menu.addItem("Gesperrt", 77, MFS_GRAYED), 77);
    EXPECT_EQ(menu.getItemCount(), 4);

    typeWhenShown({XK_Down, XK_Down, XK_Return});
    EXPECT_EQ(menu.track(owner.handle, where), last);
    EXPECT_EQ(owner.commands, std::vector<int>{last});
    EXPECT_EQ(nextStep, steps.size());
}

// The top-left corner of the menu on the screen: the shown override-redirect window larger than
// GTK's helper windows; x -1 while none shows.
POINT shownMenuCorner()
{
    Display* display = xinput::display();
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    POINT corner{-1, -1};
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return corner;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.override_redirect &&
            attributes.map_state == IsViewable && attributes.width > 20 && attributes.height > 20)
            corner = POINT{attributes.x, attributes.y};
    }
    if (children)
        XFree(children);
    return corner;
}

// A menu opened while a window manager still frames and places its new owner opens at its point.
TEST_F(SPopupMenuTest, AMenuOfAWindowJustOpenedOpensAtItsPoint)
{
    Owner fresh;
    fresh.title = "Frisch";
    ASSERT_TRUE(fresh.create(nullptr));
    SPopupMenu menu;
    menu.addItem("Öffnen", 0, 0);
    POINT corner{-1, -1};
    steps.push_back([&] {
        corner = shownMenuCorner();
        return corner.x >= 0 && xinput::shownWhereTold(fresh.handle);
    });
    steps.push_back([] {
        xinput::press(XK_Escape);
        return true;
    });
    EXPECT_EQ(menu.track(fresh.handle, where), 0);
    EXPECT_EQ(corner.x, where.x);
    EXPECT_EQ(corner.y, where.y);
}

TEST_F(SPopupMenuTest, EscapeChoosesNothingAndSendsNothing)
{
    SPopupMenu menu;
    menu.addItem("Öffnen", 0, 0);
    typeWhenShown({XK_Down, XK_Escape});
    EXPECT_EQ(menu.track(owner.handle, where), 0);
    EXPECT_TRUE(owner.commands.empty());
}

TEST_F(SPopupMenuTest, ListReturnsTheChosenTextWithoutCommand)
{
    SPopupMenu menu;
    typeWhenShown({XK_Down, XK_Down, XK_Return});
    EXPECT_STREQ(menu.trackList(owner.handle, where, "Eins||Drei", "|"), "Drei");
    EXPECT_EQ(menu.getItemCount(), 3) << "an item, a separator line and an item";
    EXPECT_TRUE(owner.commands.empty());
}

TEST(SMapNumToMenuPointerTest, MissingKeysGiveNullAndMenusAreNotOwned)
{
    SPopupMenu menu;
    {
        SMapNumToMenuPointer menus;
        EXPECT_EQ(menus.setAt(3001, &menu), 1);
        EXPECT_EQ(menus.get(3001), &menu);
        EXPECT_EQ(menus.get(4000), nullptr);
        EXPECT_EQ(menus.getCount(), 1) << "get without adding";
        EXPECT_EQ(menus[4000], nullptr);
        EXPECT_EQ(menus.getCount(), 2);
    }
    EXPECT_TRUE(IsMenu(menu.getHandle())) << "the map deleted no menu";
}

}  // namespace
