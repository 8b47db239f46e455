// GTK widgets hosted in windows: keys pass the main loop's accelerator step before the widget
// gets them, owner-drawn buttons are drawn by their parent, and the parent's colours apply.
#include <gtest/gtest.h>
// gtest before Xlib, whose macros clash with its names
#include <X11/keysym.h>

#include <string>
#include <vector>

#include "PlatformTestSupport.h"
#include "RealInput.h"
#include "platform/Gdi.h"
#include "platform/OwnerDraw.h"
#include "platform/UiThread.h"
#include "support/MainLoop.h"

namespace {

// What the parent was asked to draw, copied out of the message's structure so that tests can look
// at it later. The context is kept just as a flag, since it belongs to the message being handled.
struct Drawn {
    UINT type, id, state;
    HWND item;
    RECT rect;
    bool hasContext;
};
// These are globals because a window procedure is a plain function without access to the fixture.
// SetUp and TearDown reset them between tests.
std::vector<Drawn> drawn;
std::vector<std::pair<UINT, HWND>> colourQuestions;
// The edit's colours: one brush kept, or a new brush of editBack at each question.
HBRUSH editBrush = nullptr;
bool freshBrushes = false;
COLORREF editBack = 0, editText = 0;
// A brush given as an answer is still needed after the procedure returns, so each one is kept here
// until TearDown.
std::vector<HBRUSH> answeredBrushes;

constexpr COLORREF yellow = 0x00FFFF, red = 0x0000FF, blue = 0xFF0000;

// Records both kinds of message and answers them. Drawing requests are filled red, and colour
// questions are answered only for edits and only when a test has set up a brush; the rest get 0,
// which names no brush.
LRESULT parentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DRAWITEM) {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        drawn.push_back(Drawn{item->CtlType, item->CtlID, item->itemState, item->hwndItem, item->rcItem, item->hDC != nullptr});
        HBRUSH brush = CreateSolidBrush(red);
        FillRect(item->hDC, &item->rcItem, brush);
        DeleteObject(brush);
        return TRUE;
    }
    // The colour messages have consecutive numbers, so the range covers the questions of all the
    // control kinds. wParam carries the context and lParam the control that asks.
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        colourQuestions.emplace_back(message, reinterpret_cast<HWND>(lParam));
        if (message == WM_CTLCOLOREDIT && (editBrush || freshBrushes)) {
            // The text colour travels back through the control's context, the background as the
            // returned brush.
            SetTextColor(reinterpret_cast<HDC>(wParam), editText);
            if (freshBrushes)
                answeredBrushes.push_back(CreateSolidBrush(editBack));
            return reinterpret_cast<LRESULT>(freshBrushes ? answeredBrushes.back() : editBrush);
        }
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

class HostedWidgetTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(platform::initUiThread()) << "needs a display (run under xvfb-run)";
        platformtest::registerClass("HOST_PARENT", parentProc);
        platformtest::registerClass("HOST", DefWindowProc);
        // Shifted keys depend on the layout: on the US one Shift with 2 gives "@" and Shift with
        // the left bracket gives "{".
        ASSERT_TRUE(realinput::useUsLayout()) << "setxkbmap is needed";
    }
    void SetUp() override
    {
        // Emptied before the window exists, so messages sent while it is created are already
        // recorded for this test.
        drawn.clear();
        colourQuestions.clear();
        top = CreateWindowEx(0, "HOST_PARENT", "", WS_POPUP | WS_VISIBLE, 30, 30, 300, 200, nullptr, nullptr, nullptr,
                             nullptr);
        ASSERT_TRUE(top);
    }
    void TearDown() override
    {
        // The window goes before the brushes, as its controls may still paint with them.
        DestroyWindow(top);
        if (editBrush)
            DeleteObject(editBrush);
        editBrush = nullptr;
        for (HBRUSH brush : answeredBrushes)
            DeleteObject(brush);
        answeredBrushes.clear();
        freshBrushes = false;
    }
    // Puts the widget into a 200 x 40 child of top and returns that child. For a child window the
    // menu argument carries the control's id, widened to pointer size first. Needs top, so it can
    // be called only after SetUp.
    HWND host(GtkWidget* widget, DWORD style, int id)
    {
        HWND window = CreateWindowEx(0, "HOST", "", WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 40, top,
                                     reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
        platform::hostWidget(window, widget);
        return window;
    }
    // The colour on the screen at a point of the window's client area.
    static COLORREF pixel(HWND window, int x, int y)
    {
        // Waits until the X server has handled the requests sent so far; otherwise the picture
        // could be taken before the drawing arrives.
        gdk_display_sync(gdk_display_get_default());
        POINT point{x, y};
        ClientToScreen(window, &point);
        // Reading from the root window gives what is really visible, whichever window or widget
        // painted it.
        GdkWindow* root = gdk_get_default_root_window();
        platform::ObjectPtr<GdkPixbuf> shot(gdk_pixbuf_get_from_window(root, point.x, point.y, 1, 1));
        const guchar* p = gdk_pixbuf_get_pixels(shot.get());
        return RGB(p[0], p[1], p[2]);
    }
    // Whether the colour shows anywhere in the window's top-left width x height.
    static bool shows(HWND window, COLORREF colour, int width, int height)
    {
        gdk_display_sync(gdk_display_get_default());
        POINT point{0, 0};
        ClientToScreen(window, &point);
        platform::ObjectPtr<GdkPixbuf> shot(
            gdk_pixbuf_get_from_window(gdk_get_default_root_window(), point.x, point.y, width, height));
        const guchar* pixels = gdk_pixbuf_get_pixels(shot.get());
        int stride = gdk_pixbuf_get_rowstride(shot.get()), channels = gdk_pixbuf_get_n_channels(shot.get());
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const guchar* p = pixels + y * stride + x * channels;
                // Only an exact match counts, so the blended edge pixels of smoothed glyphs are
                // not taken for the colour. Rows are stepped by the stride, which may include
                // padding beyond width times channels.
                if (RGB(p[0], p[1], p[2]) == colour)
                    return true;
            }
        }
        return false;
    }
    HWND top = nullptr;
};

TEST_F(HostedWidgetTest, KeysPassTheAcceleratorStepBeforeTheHostedEntryTypesThem)
{
    GtkWidget* entry = gtk_entry_new();
    HWND edit = host(entry, WS_TABSTOP, 7);
    // The keys go to whichever window has the keyboard focus, so without it the rest of the test
    // would mean nothing.
    ASSERT_TRUE(realinput::focusTopLevel(top));
    SetFocus(edit);
    EXPECT_TRUE(gtk_widget_has_focus(entry));
    EXPECT_EQ(GetFocus(), edit);

    realinput::tap(XK_a);
    realinput::tap(XK_b);
    realinput::tap(XK_bracketleft, {XK_Shift_L});
    realinput::tap(XK_2, {XK_Shift_L});
    realinput::tap(XK_F5);
    realinput::tap(XK_z);
    realinput::settle();
    realinput::germanKey(top, GDK_KEY_dead_acute, realinput::keyCodeAcute);
    realinput::germanKey(top, GDK_KEY_e, realinput::keyCodeE);
    realinput::germanKey(top, GDK_KEY_dead_circumflex, realinput::keyCodeCircumflex);
    realinput::germanKey(top, GDK_KEY_space, realinput::keyCodeSpace);

    // The main loop: accelerators take F5 and Z; everything else is dispatched.
    std::vector<WPARAM> acceleratorSaw;
    int accelerated = 0;
    const std::string expected = "ab{@\u00e9^";
    // The first function ends the loop once the text is complete. The second sees each message
    // before dispatch and returns true to take it away; at most 5000 ms are spent waiting.
    testsupport::runMainLoopUntil([&] { return gtk_entry_get_text(GTK_ENTRY(entry)) == expected; },
                                  [&](const MSG& msg) {
                                      if (msg.message != WM_KEYDOWN)
                                          return false;
                                      // Noted before the test for F5 and Z, so the list also holds
                                      // keys that are passed on.
                                      acceleratorSaw.push_back(msg.wParam);
                                      // Letter keys are known by their capital's code, so an
                                      // unshifted z arrives as 'Z' and the a looked for below as
                                      // 'A'.
                                      if (msg.hwnd != edit || (msg.wParam != VK_F5 && msg.wParam != 'Z'))
                                          return false;
                                      ++accelerated;
                                      return true;
                                  },
                                  5000);
    EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(entry)), expected) << "a key an accelerator took never reaches the entry";
    EXPECT_EQ(accelerated, 2);
    EXPECT_NE(std::find(acceleratorSaw.begin(), acceleratorSaw.end(), 'A'), acceleratorSaw.end())
        << "letters pass the accelerator step too";
}

TEST_F(HostedWidgetTest, AnOwnerDrawnButtonIsDrawnByItsParent)
{
    GtkWidget* button = gtk_button_new_with_label("Knopf");
    HWND item = host(button, BS_OWNERDRAW, 9);
    ASSERT_TRUE(realinput::focusTopLevel(top));
    // Asserted, since the checks below read the first record and would otherwise index an empty
    // list.
    ASSERT_EQ(platform::pumpMessagesUntil([] { return !drawn.empty(); }, 5000), 1);
    EXPECT_EQ(drawn[0].type, ODT_BUTTON);
    EXPECT_EQ(drawn[0].id, 9u);
    EXPECT_EQ(drawn[0].item, item);
    EXPECT_TRUE(drawn[0].hasContext);
    EXPECT_EQ(drawn[0].rect.right, 200);
    EXPECT_EQ(drawn[0].rect.bottom, 40);
    EXPECT_EQ(drawn[0].state & ODS_SELECTED, 0u);
    EXPECT_EQ(pixel(item, 100, 20), red) << "the parent's drawing is what shows";

    POINT centre{100, 20};
    ClientToScreen(item, &centre);
    realinput::moveTo(centre.x, centre.y);
    realinput::button(1, true);
    // Kept in a variable so that the mouse button is released before anything is judged. A button
    // left down would carry over into later tests.
    bool pressedDrawn = platform::pumpMessagesUntil([] { return (drawn.back().state & ODS_SELECTED) != 0; }, 5000) == 1;
    realinput::button(1, false);
    EXPECT_TRUE(pressedDrawn) << "a pressed button is drawn selected";
    realinput::settle();
}

TEST_F(HostedWidgetTest, TheParentsColourAnswerColoursTheHostedEntry)
{
    realinput::moveTo(0, 0);  // off the entry: one opening under the pointer hears a move
    // Set before the entry is hosted, because its first paint may already ask for the colours.
    editBrush = CreateSolidBrush(yellow);
    editText = blue;
    GtkWidget* entry = gtk_entry_new();
    // Full blocks: glyphs with pixels wholly in the text colour.
    gtk_entry_set_text(GTK_ENTRY(entry), "\u2588\u2588\u2588");
    HWND edit = host(entry, 0, 11);
    ASSERT_TRUE(realinput::focusTopLevel(top));
    ASSERT_EQ(platform::pumpMessagesUntil([] { return !colourQuestions.empty(); }, 5000), 1);
    EXPECT_EQ(colourQuestions[0], std::make_pair(WM_CTLCOLOREDIT, edit));
    // Sampled near the right end, clear of the three blocks of text at the left.
    EXPECT_EQ(platform::pumpMessagesUntil([&] { return pixel(edit, 190, 20) == yellow; }, 5000), 1)
        << "the entry's background is the brush the parent answered";
    EXPECT_EQ(platform::pumpMessagesUntil([&] { return shows(edit, blue, 200, 40); }, 5000), 1);

    // Another text colour with the same brush shows as well.
    editText = red;
    // The repaint makes the entry ask again. The brush handle is the same as before, so comparing
    // brushes alone would miss the new text colour.
    InvalidateRect(edit, nullptr, TRUE);
    EXPECT_EQ(platform::pumpMessagesUntil([&] { return shows(edit, red, 200, 40); }, 5000), 1);

    // A new brush of the same colour at each paint leaves the style as it is: the entry's style sheet
    // is not loaded again. (GTK's own style changes, such as the frames of a theme's transition, are no
    // concern of the program.)
    freshBrushes = true;
    editBack = yellow;
    int restyles = 0;
    ASSERT_TRUE(edit->hostedCss);
    // The handler counts changes into a local variable through its data pointer, so it has to be
    // disconnected before the test returns. The plus sign turns the lambda into the plain function
    // pointer that G_CALLBACK needs.
    g_signal_connect(edit->hostedCss.get(), "-gtk-private-changed",
                     G_CALLBACK(+[](GtkStyleProvider*, gpointer count) { ++*static_cast<int*>(count); }), &restyles);
    // Waits for a new question in each round, so three separate paints take place instead of one
    // that merges the invalidations.
    for (int paint = 0; paint < 3; ++paint) {
        size_t asked = colourQuestions.size();
        InvalidateRect(edit, nullptr, TRUE);
        ASSERT_EQ(platform::pumpMessagesUntil([&] { return colourQuestions.size() > asked; }, 5000), 1);
    }
    EXPECT_EQ(restyles, 0);
    // Shows that the colours still apply, so a count of zero does not come from a style that was
    // dropped.
    EXPECT_TRUE(shows(edit, red, 200, 40));
    g_signal_handlers_disconnect_matched(edit->hostedCss.get(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                         &restyles);
}

}  // namespace
