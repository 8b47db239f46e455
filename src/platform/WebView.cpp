// The web view behind the HTML view: WebKitWebView hosted in a window, its signals turned into events.
#include "platform/WebView.h"

#include <webkit2/webkit2.h>

#include "platform/MainContext.h"
#include "platform/WindowInternal.h"

namespace {

// A view in no window, made with the first page: every page's view is related to it and shares its
// web process, which lives as long as the program.
WebKitWebView* processView()
{
    static WebKitWebView* view = [] {
        auto* made = WEBKIT_WEB_VIEW(g_object_ref_sink(webkit_web_view_new()));
        webkit_web_view_load_uri(made, "about:blank");
        return made;
    }();
    return view;
}

// A script run whose caller waits for it. When the caller gives up first, the late answer frees it.
struct PendingRun {
    bool done = false;
    bool abandoned = false;
    bool ok = false;
    std::string value;
    std::string error;
};

}  // namespace

namespace platform {

struct WebView::Impl {
    WebViewEvents& events;
    HWND host;
    WebKitWebView* view = nullptr;  // our own reference
    std::string programUri;         // the address the owner's last load asked for, until it is decided
    ObjectPtr<WebKitUserContentManager> content;

    Impl(WebViewEvents& owner, HWND window) : events(owner), host(window) {}

    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data)
    {
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
            return FALSE;
        auto* self = static_cast<Impl*>(data);
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        const char* frame = webkit_navigation_action_get_frame_name(action);
        std::string address = uri ? uri : "";
        bool byProgram = type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !self->programUri.empty() &&
                         address == self->programUri &&
                         webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_OTHER;
        if (byProgram)
            self->programUri.clear();
        if (self->events.webBeforeNavigate(address, frame ? frame : "", byProgram))
            webkit_policy_decision_ignore(decision);
        else if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
            webkit_policy_decision_ignore(decision);  // the program opens no browser windows of its own
        else
            webkit_policy_decision_use(decision);
        return TRUE;
    }

    static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        const char* uri = webkit_web_view_get_uri(view);
        if (event == WEBKIT_LOAD_COMMITTED)
            self->events.webCommitted(uri ? uri : "");
        else if (event == WEBKIT_LOAD_FINISHED)
            self->events.webFinished(uri ? uri : "");
    }

    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        // A load replaced by another one or stopped is no error of the page.
        if (!g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) &&
            !g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
            self->events.webFailed(uri ? uri : "", error->code);
        return TRUE;  // no error page of the engine's own
    }

    static gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer data)
    {
        return static_cast<Impl*>(data)->events.webContextMenu() ? FALSE : TRUE;
    }

    static void onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
    {
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        GCharPtr text(jsc_value_to_string(value));
        static_cast<Impl*>(data)->events.webMessage(text ? text.get() : "");
    }

    static void onRunDone(GObject* source, GAsyncResult* result, gpointer data)
    {
        auto* pending = static_cast<PendingRun*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (pending->abandoned) {
            delete pending;
        } else {
            if (value) {
                GCharPtr text(jsc_value_is_undefined(value) ? nullptr : jsc_value_to_string(value));
                pending->value = text ? text.get() : "";
                pending->ok = true;
            } else {
                pending->error = error ? error->message : "unbekannter Fehler";
            }
            pending->done = true;
        }
        if (value)
            g_object_unref(value);
        if (error)
            g_error_free(error);
    }
};

WebView::WebView(HWND host, WebViewEvents& events, const std::string& userScript) : impl(new Impl(events, host))
{
    impl->content.reset(webkit_user_content_manager_new());
    WebKitUserScript* script =
        webkit_user_script_new(userScript.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(impl->content.get(), script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler(impl->content.get(), "kiv");
    g_signal_connect(impl->content.get(), "script-message-received::kiv", G_CALLBACK(Impl::onScriptMessage),
                     impl.get());

    // Each view has its own content manager, so that its page's messages reach only this view.
    GtkWidget* widget = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", processView(),
                                                "user-content-manager", impl->content.get(), nullptr));
    impl->view = WEBKIT_WEB_VIEW(g_object_ref_sink(widget));

    g_signal_connect(widget, "decide-policy", G_CALLBACK(Impl::onDecidePolicy), impl.get());
    g_signal_connect(widget, "load-changed", G_CALLBACK(Impl::onLoadChanged), impl.get());
    g_signal_connect(widget, "load-failed", G_CALLBACK(Impl::onLoadFailed), impl.get());
    g_signal_connect(widget, "context-menu", G_CALLBACK(Impl::onContextMenu), impl.get());
    hostWidget(host, widget);
}

WebView::~WebView()
{
    g_signal_handlers_disconnect_by_data(impl->view, impl.get());
    g_signal_handlers_disconnect_by_data(impl->content.get(), impl.get());
    webkit_user_content_manager_unregister_script_message_handler(impl->content.get(), "kiv");
    webkit_web_view_stop_loading(impl->view);
    // The host window forgets the view when it goes first; else it is told here.
    if (IsWindow(impl->host) && impl->host->hosted == GTK_WIDGET(impl->view)) {
        g_signal_handlers_disconnect_by_data(impl->view, impl->host);
        impl->host->hosted = nullptr;
    }
    gtk_widget_destroy(GTK_WIDGET(impl->view));
    g_object_unref(impl->view);
}

void WebView::loadUri(const std::string& uri)
{
    impl->programUri = uri;
    webkit_web_view_load_uri(impl->view, uri.c_str());
}

void WebView::loadHtml(const std::string& html, const std::string& baseUri)
{
    impl->programUri = baseUri.empty() ? "about:blank" : baseUri;
    webkit_web_view_load_html(impl->view, html.c_str(), baseUri.empty() ? nullptr : baseUri.c_str());
}

bool WebView::evaluate(const std::string& script, std::string& value, std::string& error, int timeoutMs)
{
    auto* pending = new PendingRun;
    webkit_web_view_evaluate_javascript(impl->view, script.data(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, Impl::onRunDone, pending);
    gint64 end = g_get_monotonic_time() + gint64(timeoutMs) * 1000;
    while (!pending->done) {
        gint64 left = (end - g_get_monotonic_time()) / 1000;
        if (left <= 0) {
            pending->abandoned = true;  // the late answer frees it
            error = "Zeitüberschreitung";
            return false;
        }
        waitForEvents(static_cast<int>(left));
    }
    bool ok = pending->ok;
    value = std::move(pending->value);
    error = std::move(pending->error);
    delete pending;
    return ok;
}

void WebView::run(const std::string& script)
{
    webkit_web_view_evaluate_javascript(impl->view, script.data(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

void WebView::focus()
{
    gtk_widget_grab_focus(GTK_WIDGET(impl->view));
}

bool WebView::hasFocus() const
{
    return gtk_widget_has_focus(GTK_WIDGET(impl->view));
}

void WebView::goBack()
{
    webkit_web_view_go_back(impl->view);
}

void WebView::goForward()
{
    webkit_web_view_go_forward(impl->view);
}

void WebView::reload()
{
    webkit_web_view_reload_bypass_cache(impl->view);
}

void WebView::stop()
{
    webkit_web_view_stop_loading(impl->view);
}

bool WebView::isLoading() const
{
    return webkit_web_view_is_loading(impl->view);
}

std::string WebView::uri() const
{
    const char* uri = webkit_web_view_get_uri(impl->view);
    return uri ? uri : "";
}

}  // namespace platform
