// Waiting on the default GLib main context with a deadline.
#include "platform/MainContext.h"

#include <glib.h>

namespace platform {

namespace {
gboolean expire(gpointer) { return G_SOURCE_REMOVE; }
}  // namespace

void waitForEvents(int timeoutMs)
{
    GMainContext* context = g_main_context_default();
    if (timeoutMs <= 0) {
        while (g_main_context_iteration(context, FALSE)) {}
        return;
    }
    // A timeout source bounds the blocking iteration.
    GSource* deadline = g_timeout_source_new(timeoutMs);
    g_source_set_callback(deadline, expire, nullptr, nullptr);
    g_source_attach(deadline, context);
    g_main_context_iteration(context, TRUE);
    g_source_destroy(deadline);
    g_source_unref(deadline);
}

void wakeUiThread()
{
    g_main_context_wakeup(g_main_context_default());
}

}  // namespace platform
