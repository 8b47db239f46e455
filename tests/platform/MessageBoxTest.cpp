// Message boxes: the replaceable presenter and the hand-over from worker threads.
#include <glib.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/MessageBox.h"
#include "platform/UiThread.h"

namespace {

struct PresenterGuard {
    ~PresenterGuard() { setMessageBoxPresenter(nullptr); }
};

TEST(MessageBox, PresenterGetsTheRequestAndGivesTheAnswer)
{
    PresenterGuard guard;
    MessageBoxRequest seen{};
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
    while (!shown)
        g_main_context_iteration(nullptr, TRUE);
    worker.join();
    EXPECT_EQ(answer, IDRETRY);
    EXPECT_EQ(shownOn, std::this_thread::get_id());
}

}  // namespace
