// The tab window under Xvfb: one tab button per titled child, the first child shown at start,
// switching by a real click on a tab, children created when first shown and following the size.
#include <gtest/gtest.h>


#include "KIV_TAB_WINDOW/STabWindow.h"
#include "gui/SResources.h"
#include "support/XInput.h"
#include "platform/UiThread.h"
#include "support/ResourceFolder.h"

namespace {

class Seite : public SWindow {
public:
    const char* className() const override { return "Seite"; }
};

class Hauptfenster : public SFrameWindow {
public:
    Hauptfenster()
    {
        showBadge = 0;
        designedRect.set(40, 30, 500, 360, 0);
        style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    }
    const char* className() const override { return "TabHauptfenster"; }
};

class STabWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)";
        program = new ResourceFolder;
    }
    static void TearDownTestSuite()
    {
        delete program;
    }
    static inline ResourceFolder* program = nullptr;

    // Clicks the tab button at index with the pointer.
    static void clickTab(STabWindow& tabs, int index)
    {
        TBBUTTON button{};
        SendMessage(tabs.toolbar.handle, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button));
        SRect rect;
        ASSERT_TRUE(xinput::pumpUntil([&] { return (rect = tabs.toolbar.getButtonRect(button.idCommand)).width > 0; }));
        xinput::click(tabs.toolbar.handle, rect.x + rect.width / 2, rect.y + rect.height / 2);
    }
};

TEST_F(STabWindowTest, TabsSwitchChildrenByClickAndFollowTheSize)
{
    Hauptfenster frame;
    ASSERT_TRUE(frame.create(nullptr));
    Seite text, number, scope, late;
    STabWindow tabs;
    tabs.add(&text, "Text");
    tabs.add(&number, "Zahlen");
    tabs.add(nullptr, "Leer");
    tabs.add(&scope, "Oszilloskop");
    EXPECT_EQ(tabs.children.getCount(), 3) << "a null child is ignored";
    EXPECT_EQ(text.style, static_cast<DWORD>(WS_CHILD));
    SSize client = frame.getClientSize();
    tabs.designedRect.set(0, 0, client.width, client.height, 0);
    ASSERT_TRUE(tabs.create(&frame));
    tabs.show(SW_SHOW);
    ASSERT_TRUE(xinput::pumpUntil([&] { return text.handle && IsWindowVisible(text.handle); }));
    tabs.add(&late, "Später");
    EXPECT_EQ(tabs.toolbar.getButtonCount(), 3) << "children added after creation get no button";
    EXPECT_EQ(number.handle, nullptr) << "created when first shown";
    EXPECT_EQ(scope.handle, nullptr);
    EXPECT_EQ(tabs.current, &text);

    clickTab(tabs, 1);
    ASSERT_TRUE(xinput::pumpUntil([&] { return number.handle && IsWindowVisible(number.handle); }));
    EXPECT_FALSE(IsWindowVisible(text.handle));
    EXPECT_EQ(tabs.current, &number);
    SRect bar = tabs.coolbar.getWindowRect(0);
    SRect shown = number.getWindowRect(0);
    SSize inner = tabs.getClientSize();
    EXPECT_EQ(shown.y, bar.getBottom());
    EXPECT_EQ(shown.width, inner.width);
    EXPECT_EQ(shown.getBottom(), inner.height);

    // The parent grows: the tab window and the child shown follow.
    frame.setWindowRect(40, 30, 600, 420, 1);
    SSize grown;
    ASSERT_TRUE(xinput::pumpUntil([&] {
        grown = frame.getClientSize();
        return tabs.getClientSize().width == grown.width && number.getWindowRect(0).width == grown.width;
    })) << tabs.getClientSize().width << " " << grown.width;
    EXPECT_EQ(number.getWindowRect(0).getBottom(), tabs.getClientSize().height);

    tabs.showWindow(7);
    EXPECT_EQ(tabs.current, &number) << "an index outside the list changes nothing";
}

// Children created with the tab window; an untitled one gets no button and takes no other's.
TEST_F(STabWindowTest, UntitledChildHasNoTabAndTabsKeepTheirChildren)
{
    Hauptfenster frame;
    ASSERT_TRUE(frame.create(nullptr));
    Seite untitled, text, scope;
    STabWindow tabs;
    tabs.createOnShow = 0;
    tabs.add(&untitled, "");
    tabs.add(&text, "Text");
    tabs.add(&scope, "Oszilloskop");
    SSize client = frame.getClientSize();
    tabs.designedRect.set(0, 0, client.width, client.height, 0);
    ASSERT_TRUE(tabs.create(&frame));
    tabs.show(SW_SHOW);
    ASSERT_TRUE(xinput::pumpUntil([&] { return text.handle && IsWindowVisible(text.handle); }));
    EXPECT_EQ(tabs.toolbar.getButtonCount(), 2);
    EXPECT_TRUE(untitled.handle && scope.handle) << "all created at start";
    EXPECT_FALSE(IsWindowVisible(untitled.handle));
    clickTab(tabs, 1);
    ASSERT_TRUE(xinput::pumpUntil([&] { return IsWindowVisible(scope.handle); }));
    EXPECT_EQ(tabs.current, &scope);
    EXPECT_FALSE(IsWindowVisible(text.handle));
}

}  // namespace
