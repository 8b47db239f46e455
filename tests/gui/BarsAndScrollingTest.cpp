// Window scroll bars, scroll-bar and status-bar controls, tooltips, anchoring, and the self-painted
// progress and image controls, on real windows under Xvfb with the XTest pointer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ControlHost.h"
#include "support/ResourceFolder.h"
#include "gui/GuiFixture.h"
#include "gui/SAnchor.h"
#include "gui/SImageControl.h"
#include "gui/SProgressCtrl.h"
#include "gui/SResources.h"
#include "gui/SScrollBar.h"
#include "gui/SStatic.h"
#include "gui/SStatusBar.h"
#include "platform/MessageBox.h"
#include "platform/UiThread.h"
#include "support/XInput.h"

namespace {

// A child window whose content is taller than it; it records its scroll hook.
class Scrolled : public SWindow {
public:
    Scrolled()
    {
        style = WS_CHILD | WS_VISIBLE;
        designedRect.set(10, 10, 300, 200, 0);
    }
    const char* className() const override { return "Scrolled"; }
    void onVScroll() override { ++hooks; }
    int hooks = 0;
};

class CountingStatusBar : public SStatusBar {
public:
    void onClick(int part) override { clicked.push_back(part); }
    std::vector<int> clicked;
};

// Hears its tooltip's notifications, with the text the tooltip was given.
class TipHost : public ControlHost {
public:
    int onToolTipNotify(int code, NMHDR* header) override
    {
        codes.push_back(code);
        if (static_cast<UINT>(code) == TTN_GETDISPINFO)
            texts.push_back(reinterpret_cast<NMTTDISPINFO*>(header)->lpszText);
        return 0;
    }
    const char* getToolTipText() override { return ownText; }
    std::vector<int> codes;
    std::vector<std::string> texts;
    const char* ownText = nullptr;
};

class BarsAndScrollingTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)"; }
    void SetUp() override
    {
        ASSERT_TRUE(host.create(nullptr));
        ASSERT_TRUE(xinput::pumpUntil([&] { return IsWindowVisible(host.handle) != 0; }));
        xinput::settle();
    }
    void TearDown() override
    {
        misuseLog();
        xinput::moveTo(900, 700);
    }
    TipHost host;
};

TEST(AnchorTest, EdgesFollowThePositionAndTheParentsChangeOfSize)
{
    const SRect parent(0, 0, 500, 400, 0);
    struct Case {
        SRect child;
        int edges;
        SSize newSize;
        const char* moved;  // nullptr: stays
    } cases[] = {
        {SRect(20, 20, 100, 20, 0), ANCHOR_LEFT | ANCHOR_TOP, SSize(600, 500), nullptr},
        {SRect(420, 350, 60, 30, 0), ANCHOR_RIGHT | ANCHOR_BOTTOM, SSize(600, 500), "520,450,60,30"},
        {SRect(420, 350, 60, 30, 0), ANCHOR_RIGHT | ANCHOR_BOTTOM, SSize(400, 300), "320,250,60,30"},
        {SRect(10, 10, 480, 380, 0), ANCHOR_EDGES, SSize(600, 500), "10,10,580,480"},
        {SRect(200, 150, 100, 100, 0), 0, SSize(600, 500), nullptr},
    };
    for (const Case& c : cases) {
        SAnchor anchor;
        anchor.flags = ANCHOR_AUTO;
        anchor.autoAnchor(parent, c.child);
        EXPECT_EQ(anchor.flags & ANCHOR_EDGES, c.edges) << c.child.toString(",");
        SRect out;
        EXPECT_EQ(anchor.apply(out, c.child, SSize(500, 400)), 0) << "the first apply records";
        int answer = anchor.apply(out, c.child, c.newSize);
        if (!c.moved) {
            EXPECT_TRUE(answer == 0 || out.toString(",") == c.child.toString(",")) << c.child.toString(",");
            continue;
        }
        EXPECT_EQ(answer, 1);
        EXPECT_EQ(out.toString(","), SString(c.moved));
    }
}

TEST_F(BarsAndScrollingTest, AWindowScrollsItsContentAndItsChildrenButNotTheFixedOnes)
{
    Scrolled view;
    ASSERT_TRUE(view.create(&host));
    SStatic moving, fixed;
    moving.createCtrl(&view, "mit", 10, 100, 80, 20, 0);
    fixed.createCtrl(&view, "fest", 100, 100, 80, 20, 0);
    fixed.scrollFixedFlags = 2;

    view.sendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(view.scroll.getPosVer(), 0) << "no request before the bar was shown";
    view.scroll.setSizeVer(2000);
    ASSERT_TRUE(view.scroll.showBarVer(1));
    int page = view.getClientSize().height;
    SCROLLINFO info{};
    info.fMask = SIF_PAGE;
    view.scroll.getScrollInfo(SB_VERT, &info);
    EXPECT_EQ(static_cast<int>(info.nPage), page);

    view.sendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(view.scroll.getPosVer(), page * 10 / 100);
    view.sendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    int pos = page * 10 / 100 + page * 90 / 100;
    EXPECT_EQ(view.scroll.getPosVer(), pos);
    EXPECT_EQ(view.device.getOffsetY(), pos) << "painting in content coordinates";
    EXPECT_EQ(moving.getWindowRect(0).y, 100 - pos);
    EXPECT_EQ(fixed.getWindowRect(0).y, 100) << "a fixed child stays";
    EXPECT_EQ(view.hooks, 3) << "the hook runs for every request, the ignored one too";

    view.sendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(view.scroll.getPosVer(), 2000 - page);
    view.scroll.setPosVer(0, 1);
    view.scroll.setPosVer(-1, 1);
    EXPECT_EQ(view.scroll.getPosVer(), 2000 - page);

    // The real pointer on the bar's lower end.
    view.scroll.setPosVer(0, 1);
    SSize client = view.getClientSize();
    xinput::click(view.handle, client.width + 8, client.height - 5);
    EXPECT_TRUE(xinput::pumpUntil([&] { return view.scroll.getPosVer() > 0; })) << "the click scrolled";
    EXPECT_EQ(view.device.getOffsetY(), view.scroll.getPosVer());
}

// At the end of the content, a smaller content and a larger window each clamp the position: the
// view and the children follow it exactly, and the owner's hook runs.
TEST_F(BarsAndScrollingTest, AClampedPositionTakesTheViewAndTheChildrenAlong)
{
    Scrolled view;
    ASSERT_TRUE(view.create(&host));
    SStatic moving;
    moving.createCtrl(&view, "mit", 10, 100, 80, 20, 0);
    view.scroll.setSizeVer(2000);
    ASSERT_TRUE(view.scroll.showBarVer(1));
    auto followsPosition = [&] {
        int pos = view.scroll.getPosVer();
        return view.device.getOffsetY() == pos && moving.getWindowRect(0).y == 100 - pos;
    };
    view.sendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    ASSERT_TRUE(followsPosition());

    int hooks = view.hooks;
    view.scroll.setSizeVer(1000);
    EXPECT_EQ(view.scroll.getPosVer(), 1000 - view.getClientSize().height) << "no step beyond the clamp";
    EXPECT_TRUE(followsPosition());
    EXPECT_GT(view.hooks, hooks);

    hooks = view.hooks;
    SRect rect = view.getWindowRect(0);
    view.setWindowRect(rect.x, rect.y, rect.width, rect.height + 100, 1);
    ASSERT_TRUE(xinput::pumpUntil([&] { return view.getClientSize().height == rect.height + 100; }));
    EXPECT_EQ(view.scroll.getPosVer(), 1000 - view.getClientSize().height);
    EXPECT_TRUE(followsPosition());
    EXPECT_GT(view.hooks, hooks);

    view.sendMessage(WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(moving.getWindowRect(0).y, 100);
}

// Both bars stay shown; each scrolls only while the content outgrows the client along it, with the
// client as its page of the whole content. A content as large as the client has nothing to scroll.
TEST_F(BarsAndScrollingTest, ABarScrollsOnlyWhileTheContentOutgrowsTheClient)
{
    Scrolled view;
    ASSERT_TRUE(view.create(&host));
    ASSERT_TRUE(view.scroll.showBarHor(1));
    ASSERT_TRUE(view.scroll.showBarVer(1));
    const SSize client = view.getClientSize();
    struct Case {
        int width, height;
        bool horizontal, vertical;
    } cases[] = {{client.width, client.height, false, false},    {client.width + 1, client.height, true, false},
                 {client.width, client.height + 1, false, true}, {client.width / 2, client.height / 2, false, false},
                 {client.width * 3, client.height * 3, true, true}};
    for (const Case& c : cases) {
        view.scroll.setSizeHor(c.width);
        view.scroll.setSizeVer(c.height);
        const std::string name = std::to_string(c.width) + " x " + std::to_string(c.height);
        EXPECT_EQ(GetWindowLong(view.handle, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), WS_HSCROLL | WS_VSCROLL) << name;
        EXPECT_EQ(view.getClientSize().width, client.width) << name;
        EXPECT_EQ(view.getClientSize().height, client.height) << name;
        view.sendMessage(WM_HSCROLL, SB_RIGHT, 0);
        view.sendMessage(WM_VSCROLL, SB_BOTTOM, 0);
        EXPECT_EQ(view.scroll.getPosHor(), c.horizontal ? c.width - client.width : 0) << name;
        EXPECT_EQ(view.scroll.getPosVer(), c.vertical ? c.height - client.height : 0) << name;
        for (int bar : {SB_HORZ, SB_VERT}) {
            SCROLLINFO info{};
            info.fMask = SIF_RANGE | SIF_PAGE;
            view.scroll.getScrollInfo(bar, &info);
            EXPECT_EQ(info.nMax - info.nMin + 1, bar == SB_HORZ ? c.width : c.height) << name << " the content";
            // A page larger than the content is the content's size.
            const int page = bar == SB_HORZ ? std::min(client.width, c.width) : std::min(client.height, c.height);
            EXPECT_EQ(static_cast<int>(info.nPage), page) << name;
        }
        view.sendMessage(WM_HSCROLL, SB_LEFT, 0);
        view.sendMessage(WM_VSCROLL, SB_TOP, 0);
    }
}

TEST_F(BarsAndScrollingTest, ABarOfAWindowNotYetCreatedIsRefusedWithABox)
{
    std::vector<MessageBoxRequest> boxes;
    setMessageBoxPresenter([&](const MessageBoxRequest& request) {
        boxes.push_back(request);
        return IDOK;
    });
    Scrolled view;
    EXPECT_EQ(view.scroll.showBarHor(1), 0);
    EXPECT_EQ(view.scroll.showBarVer(1), 0);
    setMessageBoxPresenter(nullptr);
    EXPECT_EQ(view.scroll.horizontalShown + view.scroll.verticalShown, 0);
    ASSERT_EQ(boxes.size(), 2u);
    for (const char* axis : {"Hor", "Ver"}) {
        const MessageBoxRequest& box = boxes[axis[0] == 'H' ? 0 : 1];
        EXPECT_EQ(box.text, std::string("SWindow.scroll.showBar") + axis +
                                "(...) kann nur auf ein existierendes Fenster angewendet werden.\r\n"
                                "Bitte führen Sie zuerst create(...) aus.");
        EXPECT_EQ(box.caption, "Fehler !");
        EXPECT_TRUE(box.type & MB_ICONERROR);
    }
}

// Sideways by requests, and along both axes by dragging the thumbs with the real pointer: the
// children and the drawing origin follow the position.
TEST_F(BarsAndScrollingTest, AWindowScrollsSidewaysAndFollowsTheDraggedThumbs)
{
    Scrolled view;
    ASSERT_TRUE(view.create(&host));
    SStatic moving;
    moving.createCtrl(&view, "mit", 100, 100, 80, 20, 0);
    view.scroll.setSizeHor(3000);
    view.scroll.setSizeVer(3000);
    ASSERT_TRUE(view.scroll.showBarHor(1));
    ASSERT_TRUE(view.scroll.showBarVer(1));
    xinput::settle();
    SSize client = view.getClientSize();
    auto followsPosition = [&] {
        SRect rect = moving.getWindowRect(0);
        return rect.x == 100 - view.scroll.getPosHor() && rect.y == 100 - view.scroll.getPosVer() &&
               view.device.getOffsetX() == view.scroll.getPosHor() && view.device.getOffsetY() == view.scroll.getPosVer();
    };

    struct Case {
        int code;
        int pos;
    } cases[] = {{SB_LINERIGHT, client.width / 10},
                 {SB_PAGERIGHT, client.width / 10 + client.width * 90 / 100},
                 {SB_LINELEFT, client.width * 90 / 100},
                 {SB_RIGHT, 3000 - client.width},
                 {SB_LEFT, 0}};
    for (const Case& c : cases) {
        view.sendMessage(WM_HSCROLL, static_cast<WPARAM>(c.code), 0);
        EXPECT_EQ(view.scroll.getPosHor(), c.pos) << c.code;
        EXPECT_TRUE(followsPosition()) << c.code;
    }
    EXPECT_EQ(view.scroll.getPosVer(), 0) << "the other axis stays";

    // The thumbs sit at the start of their bars; dragged along, they take the view with them.
    xinput::dragBy(view.handle, 8, client.height + 8, 80, 0);
    ASSERT_TRUE(xinput::pumpUntil([&] { return view.scroll.getPosHor() > 200 && followsPosition(); }))
        << view.scroll.getPosHor();
    EXPECT_EQ(view.scroll.getPosVer(), 0);
    int sideways = view.scroll.getPosHor();
    xinput::dragBy(view.handle, client.width + 8, 8, 0, 60);
    ASSERT_TRUE(xinput::pumpUntil([&] { return view.scroll.getPosVer() > 200 && followsPosition(); }))
        << view.scroll.getPosVer();
    EXPECT_EQ(view.scroll.getPosHor(), sideways);
}

TEST_F(BarsAndScrollingTest, ScrollBarAndStatusBarControlsTakeTheirThicknessOffTheParent)
{
    SScrollBar vertical, horizontal;
    vertical.style |= SBS_VERT;
    vertical.createCtrl(&host, "", -17, 0, 17, 200, 0);
    horizontal.createCtrl(&host, "", 0, 200, 300, 17, 0);
    EXPECT_EQ(host.barMargins.width, 17);
    EXPECT_EQ(host.barMargins.height, 17);
    EXPECT_EQ(vertical.scrollFixedFlags, 3);

    CountingStatusBar status;
    status.createCtrl(&host, "", 0, 0, 100, 20, 0);
    int height = status.getWindowRect(0).height;
    EXPECT_GT(height, 10);
    EXPECT_EQ(host.barMargins.height, 17 + height);
    EXPECT_EQ(status.getWindowRect(0).y + height, host.getClientSize().height) << "along the bottom edge";

    EXPECT_FALSE(status.setParts(""));
    EXPECT_TRUE(status.isSimple());
    EXPECT_EQ(status.getPartCount(), 0);
    EXPECT_EQ(status.setTipText(0, "Tipp"), 0);
    EXPECT_TRUE(status.setParts("150"));
    EXPECT_EQ(status.getPartCount(), 2);
    EXPECT_TRUE(status.setParts("100,200,-1,300"));
    EXPECT_EQ(status.getPartCount(), 3) << "everything from \",-1\" on is dropped";
    EXPECT_TRUE(status.setText(2, "Drei", 0));
    EXPECT_TRUE(status.setTipText(2, "Der dritte Teil"));

    xinput::click(status.handle, 250, height / 2);
    ASSERT_TRUE(xinput::pumpUntil([&] { return !status.clicked.empty(); }));
    EXPECT_EQ(status.clicked[0], 2);
    EXPECT_TRUE(host.notifications.empty()) << "the status bar took its click";
}

TEST_F(BarsAndScrollingTest, ATooltipAsksForItsTextAndShows)
{
    SWindow bare;
    EXPECT_EQ(bare.addToolTip("x", "", 0, 0, 0), 0) << "not without a window";
    EXPECT_FALSE(bare.tooltip);
    ASSERT_EQ(host.addToolTip("Hallo", "Titel", 0, 0, 0), 1);
    EXPECT_EQ(host.addToolTip("Noch einer", "", 0, 0, 0), 0);
    EXPECT_NE(misuseLog().find("nicht mehrfach"), std::string::npos);

    xinput::moveTo(host.handle, 195, 145);
    xinput::moveTo(host.handle, 200, 150);
    ASSERT_TRUE(xinput::pumpUntil([&] {
        return std::find(host.codes.begin(), host.codes.end(), static_cast<int>(TTN_SHOW)) != host.codes.end();
    }));
    ASSERT_FALSE(host.texts.empty());
    EXPECT_EQ(host.texts.back(), "Hallo");

    host.ownText = "Eigener Text";
    host.tooltip->pop();
    host.texts.clear();
    xinput::moveTo(host.handle, 100, 100);
    xinput::moveTo(host.handle, 110, 100);
    ASSERT_TRUE(xinput::pumpUntil([&] { return !host.texts.empty(); }));
    EXPECT_EQ(host.texts.back(), "Eigener Text") << "the window's own text wins";
}

TEST_F(BarsAndScrollingTest, TheProgressBarPaintsItsShare)
{
    SProgressCtrl progress;
    progress.createCtrl(&host, "", 20, 20, 200, 24, 0);
    progress.setRange(0, 3);
    progress.setPos(1);
    EXPECT_EQ(progress.percent, 33);
    progress.setPos(2);
    EXPECT_EQ(progress.percent, 66) << "truncated";
    const COLORREF bar = 0x780000;
    EXPECT_TRUE(xinput::pumpUntil([&] { return xinput::pixel(progress.handle, 5, 3) == bar; }));
    EXPECT_NE(xinput::pixel(progress.handle, 190, 3), bar);
    progress.setRange(0, 100);
    progress.setPos(150);
    EXPECT_EQ(progress.percent, 100);
    EXPECT_EQ(progress.getPos(), 100);
    EXPECT_TRUE(xinput::pumpUntil([&] { return xinput::pixel(progress.handle, 190, 3) == bar; }));
    progress.setPos(-5);
    EXPECT_EQ(progress.percent, 0);
    progress.setRange(5, 2);
    EXPECT_EQ(progress.maximum, 6) << "never an empty range";
}

TEST_F(BarsAndScrollingTest, AnImageControlAlignsItsBitmapAndReportsClicksWhenClickable)
{
    ResourceFolder program;
    HBITMAP bitmap = CreateCompatibleBitmap(nullptr, 40, 30);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, bitmap);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT all{0, 0, 40, 30};
    FillRect(dc, &all, red);
    DeleteObject(red);
    DeleteDC(dc);
    ASSERT_TRUE(platform::saveBitmapPng(bitmap, (program.path() + "/KIV-Resourcen/rot.png").c_str()));
    DeleteObject(bitmap);

    SImageControl image;
    image.createCtrl(&host, "", 50, 50, 100, 50, 0);
    ASSERT_TRUE(image.loadImage("rot.png"));
    EXPECT_FALSE(image.image.isStretched()) << "loading keeps the control's unscaled drawing";
    EXPECT_EQ(image.image.getRect().x, 30);
    EXPECT_EQ(image.image.getRect().y, 10);
    EXPECT_TRUE(xinput::pumpUntil([&] { return xinput::pixel(image.handle, 50, 25) == RGB(255, 0, 0); }));
    image.setAlign(IMAGE_ALIGN_RIGHT | IMAGE_ALIGN_BOTTOM);
    EXPECT_EQ(image.image.getRect().x, 60);
    EXPECT_EQ(image.image.getRect().y, 20);
    image.setAlign(0);
    EXPECT_EQ(image.image.getRect().x, 0);
    EXPECT_EQ(image.image.getRect().y, 0);

    xinput::click(image.handle, 10, 10);
    xinput::settle();
    EXPECT_FALSE(host.heardCommand(image.id, 0)) << "not clickable";
    image.clickable = 1;
    xinput::click(image.handle, 42, 34);  // far enough not to make a double click
    ASSERT_TRUE(xinput::pumpUntil([&] { return host.heardCommand(image.id, 0); }));
    EXPECT_EQ(host.commands.back().from, image.handle);
    EXPECT_EQ(image.clickPoint.x, 42);
    EXPECT_EQ(image.clickPoint.y, 34);
}

}  // namespace
