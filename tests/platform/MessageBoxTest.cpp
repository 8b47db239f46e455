// Message boxes: the replaceable presenter and the hand-over from worker threads.
#include <glib.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <thread>
#include <utility>

#include "platform/MessageBox.h"
#include "platform/MessageQueue.h"
#include "platform/UiThread.h"

namespace {

// The presenters below refer to locals of their test. Removing them in a destructor works even
// when the test leaves early, and gives later tests the real box back.
struct PresenterGuard {
    ~PresenterGuard() { setMessageBoxPresenter(nullptr); }
};

TEST(MessageBox, PresenterGetsTheRequestAndGivesTheAnswer)
{
    PresenterGuard guard;
    MessageBoxRequest seen{};
    // Whatever the presenter returns becomes the result of MessageBox; no window is opened.
    setMessageBoxPresenter([&](const MessageBoxRequest& request) {
        seen = request;
        return IDNO;
    });
    EXPECT_EQ(MessageBox(nullptr, "Wirklich löschen?", "Frage", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(seen.text, "Wirklich löschen?");
    EXPECT_EQ(seen.caption, "Frage");
    EXPECT_EQ(seen.type, MB_YESNO | MB_ICONQUESTION);
}

TEST(MessageBox, WorkerThreadBoxIsShownOnTheUiThread)
{
    PresenterGuard guard;
    platform::initUiThread();
    std::thread::id shownOn;
    bool shown = false;
    setMessageBoxPresenter([&](const MessageBoxRequest&) {
        shownOn = std::this_thread::get_id();
        shown = true;
        return IDRETRY;
    });
    int answer = 0;
    std::thread worker([&] { answer = MessageBox(nullptr, "x", "y", MB_RETRYCANCEL); });
    // The worker is blocked in MessageBox, so this thread has to run its main context for the
    // request to arrive. The presenter is called within one of these iterations, which is why the
    // loop then sees the flag.
    while (!shown)
        g_main_context_iteration(nullptr, TRUE);
    // The worker stores the answer only after the presenter has returned, so it must have ended
    // before the answer is read.
    worker.join();
    EXPECT_EQ(answer, IDRETRY);
    EXPECT_EQ(shownOn, std::this_thread::get_id());
}

}  // namespace

namespace {

int timerTicks = 0;

void countTick(HWND, UINT, UINT_PTR, DWORD)
{
    ++timerTicks;
}

// Answers the open box once the program's timer has ticked while it was open.
gboolean answerWhenTicked(gpointer)
{
    // Keeps the box open until two ticks have been counted. As this is a GLib source and not one
    // of the program's timers, it runs independently of what it checks.
    if (timerTicks < 2)
        return G_SOURCE_CONTINUE;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        if (GTK_IS_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data)))
            gtk_dialog_response(GTK_DIALOG(item->data), IDNO);
    }
    g_list_free(windows);
    return G_SOURCE_REMOVE;
}

TEST(MessageBox, TheRealBoxKeepsTimersRunningAndGivesTheButtonsAnswer)
{
    ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)";
    timerTicks = 0;
    UINT_PTR timer = SetTimer(nullptr, 0, 5, countTick);
    g_timeout_add(5, answerWhenTicked, nullptr);
    // Blocks in the box's own loop, where both the timer and the answering source must be served.
    EXPECT_EQ(MessageBox(nullptr, "Weiter?", "Frage", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_GE(timerTicks, 2);
    KillTimer(nullptr, timer);
}

}  // namespace

namespace {

// Closes the open box as the window manager's close button does.
gboolean closeLikeTheWindowManager(gpointer)
{
    bool closed = false;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item; item = item->next) {
        if (GTK_IS_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
            // Goes through GTK's close request instead of giving a dialog response, so no button
            // is involved.
            gtk_window_close(GTK_WINDOW(item->data));
            closed = true;
        }
    }
    g_list_free(windows);
    // Tried again until a visible dialog has been found, since the first call may come before the
    // box is on the screen.
    return closed ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

TEST(MessageBox, ClosedByTheWindowManagerGivesCancelOrOk)
{
    ASSERT_TRUE(platform::initUiThread()) << "needs a display (xvfb-run)";
    // GTK destroys a dialog closed this way itself: the box must not destroy it a second time.
    for (auto [type, answer] : {std::pair{MB_YESNOCANCEL, IDCANCEL}, std::pair{MB_OK, IDOK}}) {
        // The callback removes itself after closing one box, so each case needs a new one.
        g_timeout_add(5, closeLikeTheWindowManager, nullptr);
        // A box with a Cancel button answers IDCANCEL; one with only OK has no such answer and
        // gives IDOK.
        EXPECT_EQ(MessageBox(nullptr, "Schließen?", "Frage", type), answer);
    }
}

}  // namespace
