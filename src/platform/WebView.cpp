// The web view behind the HTML view: WebKitWebView hosted in a window, its signals turned into events.
#include "platform/WebView.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <deque>
#include <vector>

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

// The engine keeps the script values of every view in one context of this process, which it lets
// go some seconds after the last value is gone and makes again with the next. The program keeps it
// for good: making and dropping it again and again costs, and dropping it runs the script engine's
// teardown inside the program.
void keepScriptContext(JSCValue* value)
{
    static JSCContext* kept = nullptr;
    if (!kept && value)
        kept = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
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
    ObjectPtr<WebKitUserContentManager> content;
    std::string programUri;  // the address the owner's last load asked for, until it is decided
    bool programPending = false;  // the owner's load has not committed or failed yet
    std::string committed;        // the address of the main frame's document
    // Leaving a page: its scripts are off while a blank page replaces it (Blank); then the owner's
    // load starts, and what the blank page still reports is dropped until that load is decided (Owner).
    enum class Leave { None, Blank, Owner } leaving = Leave::None;
    std::string leaveUri, leaveHtml;
    bool leaveWithHtml = false;
    std::vector<std::string> probes;  // private links let through to see which frame asked
    bool probeFailed = false;         // the main frame's failed probe ends with a load that is no load
    std::deque<std::string> privateLinks;
    guint linkSource = 0;
    GdkRectangle geometry{};

    Impl(WebViewEvents& owner, HWND window) : events(owner), host(window) {}

    void setScripts(bool on) { webkit_settings_set_enable_javascript(webkit_web_view_get_settings(view), on); }

    void startLoad(const std::string& uri, const std::string* html)
    {
        programPending = true;
        if (html) {
            programUri = uri.empty() ? "about:blank" : uri;
            webkit_web_view_load_html(view, html->c_str(), uri.empty() ? nullptr : uri.c_str());
        } else {
            programUri = uri;
            webkit_web_view_load_uri(view, uri.c_str());
        }
    }

    void load(const std::string& uri, const std::string* html, bool leaveFirst)
    {
        if (leaving == Leave::Blank || leaveFirst) {
            leaveUri = uri;
            leaveWithHtml = html != nullptr;
            leaveHtml = html ? *html : std::string();
            if (leaving == Leave::Blank)
                return;
            leaving = Leave::Blank;
            // With its scripts off the page can start no navigation that would cancel ours.
            setScripts(false);
            programPending = true;
            programUri = "about:blank";
            webkit_web_view_load_uri(view, "about:blank");
            return;
        }
        startLoad(uri, html);
    }

    // The blank page stands: the scripts of the page left are gone with it.
    void left()
    {
        leaving = Leave::Owner;
        setScripts(true);
        std::string html = std::move(leaveHtml);
        startLoad(leaveUri, leaveWithHtml ? &html : nullptr);
    }

    // One link per call, the owner's handler last: it may destroy the view, whose destructor then
    // removes the source with the links still waiting.
    static gboolean deliverLink(gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        std::string link = std::move(self->privateLinks.front());
        self->privateLinks.pop_front();
        bool more = !self->privateLinks.empty();
        if (!more)
            self->linkSource = 0;
        self->events.webPrivateLink(link);
        return more ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }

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
        if (byProgram && self->leaving == Leave::Blank) {
            webkit_policy_decision_use(decision);  // the blank page, no load of the owner's
            return TRUE;
        }
        if (byProgram)
            self->leaving = Leave::None;
        bool redirect = webkit_navigation_action_is_redirect(action);
        if (!byProgram && !redirect && self->programPending) {
            // The page shown is leaving: what it asks for now would cancel the owner's load.
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && self->events.webNewWindow(address)) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        Navigation choice = self->events.webBeforeNavigate(address, frame ? frame : "", byProgram,
                                                           webkit_navigation_action_is_user_gesture(action));
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION || choice == Navigation::Refuse) {
            // the program opens no browser windows of its own
            if (byProgram)
                self->programPending = false;
            webkit_policy_decision_ignore(decision);
        } else {
            if (choice == Navigation::PrivateLink)
                self->probes.push_back(address);
            webkit_policy_decision_use(decision);
        }
        return TRUE;
    }

    static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        const char* uri = webkit_web_view_get_uri(view);
        std::string address = uri ? uri : "";
        if (self->leaving != Leave::None) {
            if (self->leaving == Leave::Blank && event == WEBKIT_LOAD_FINISHED)
                self->left();
            return;
        }
        switch (event) {
        case WEBKIT_LOAD_STARTED:
            self->events.webLoadStarted();
            break;
        case WEBKIT_LOAD_COMMITTED: {
            self->programPending = false;
            self->probes.clear();
            self->committed = address;
            self->events.webCommitted(address);
            GTlsCertificateFlags errors{};
            bool encrypted = webkit_web_view_get_tls_info(view, nullptr, &errors) && errors == 0;
            self->events.webSecurity(encrypted ? 2 : 0);
            break;
        }
        case WEBKIT_LOAD_FINISHED:
            self->events.webLoadEnded();
            if (self->probeFailed)
                self->probeFailed = false;  // the page stayed as it was
            else
                self->events.webFinished(address);
            break;
        default:
            break;
        }
    }

    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        std::string address = uri ? uri : "";
        if (self->leaving != Leave::None) {
            // the blank page did not come: the owner's load starts all the same
            if (self->leaving == Leave::Blank)
                self->left();
            return TRUE;
        }
        auto probe = std::find(self->probes.begin(), self->probes.end(), address);
        if (probe != self->probes.end()) {
            // Only the main frame's load fails where the owner can see it: the main frame asked.
            self->probes.erase(probe);
            self->probeFailed = true;
            if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI)) {
                self->privateLinks.push_back(address);
                if (!self->linkSource)
                    self->linkSource = g_idle_add(deliverLink, self);
            }
            return TRUE;
        }
        self->programPending = false;
        // A load replaced by another one or stopped is no error of the page.
        if (!g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) &&
            !g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
            self->events.webFailed(address, error->code);
        return TRUE;  // no error page of the engine's own
    }

    static gboolean onContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer data)
    {
        return static_cast<Impl*>(data)->events.webContextMenu() ? FALSE : TRUE;
    }

    static void onScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
    {
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        keepScriptContext(value);
        GCharPtr text(jsc_value_to_string(value));
        static_cast<Impl*>(data)->events.webMessage(text ? text.get() : "");
    }

    static void onProgress(GObject*, GParamSpec*, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        if (self->leaving == Leave::None)
            self->events.webProgress(static_cast<int>(webkit_web_view_get_estimated_load_progress(self->view) * 100 + 0.5));
    }

    static void onTitle(GObject*, GParamSpec*, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        const char* title = webkit_web_view_get_title(self->view);
        self->events.webTitle(title ? title : "");
    }

    static void onMouseTarget(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer data)
    {
        const char* link = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
        static_cast<Impl*>(data)->events.webStatusText(link ? link : "");
    }

    static void onHistory(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        self->events.webHistory(webkit_web_view_can_go_back(self->view), webkit_web_view_can_go_forward(self->view));
    }

    static void onInsecureContent(WebKitWebView*, WebKitInsecureContentEvent, gpointer data)
    {
        static_cast<Impl*>(data)->events.webSecurity(1);
    }

    static void onDownload(WebKitWebContext*, WebKitDownload* download, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        if (webkit_download_get_web_view(download) != self->view)
            return;
        const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
        if (self->events.webDownload(uri ? uri : ""))
            webkit_download_cancel(download);
    }

    static gboolean onFullScreen(WebKitWebView*, gpointer data, bool on)
    {
        static_cast<Impl*>(data)->events.webFullScreen(on);
        return FALSE;
    }
    static gboolean onEnterFullScreen(WebKitWebView* view, gpointer data) { return onFullScreen(view, data, true); }
    static gboolean onLeaveFullScreen(WebKitWebView* view, gpointer data) { return onFullScreen(view, data, false); }

    static void onClose(WebKitWebView*, gpointer data) { static_cast<Impl*>(data)->events.webClosing(); }

    static void onGeometry(GObject* properties, GParamSpec*, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        webkit_window_properties_get_geometry(WEBKIT_WINDOW_PROPERTIES(properties), &self->geometry);
        self->events.webWindowGeometry(self->geometry.x, self->geometry.y, self->geometry.width,
                                       self->geometry.height);
    }

    static void onRunDone(GObject* source, GAsyncResult* result, gpointer data)
    {
        auto* pending = static_cast<PendingRun*>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        keepScriptContext(value);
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
    // The main frame only: a frame of the page, from wherever it came, gets none of the program's script.
    WebKitUserScript* script =
        webkit_user_script_new(userScript.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(impl->content.get(), script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler(impl->content.get(), "kiv");
    g_signal_connect(impl->content.get(), "script-message-received::kiv", G_CALLBACK(Impl::onScriptMessage),
                     impl.get());

    // Each view has its own content manager, so that its page's messages reach only this view, and
    // its own settings, so that stopping one page's scripts stops no other.
    ObjectPtr<WebKitSettings> settings(webkit_settings_new());
    GtkWidget* widget =
        GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", processView(), "user-content-manager",
                                impl->content.get(), "settings", settings.get(), nullptr));
    impl->view = WEBKIT_WEB_VIEW(g_object_ref_sink(widget));

    g_signal_connect(widget, "decide-policy", G_CALLBACK(Impl::onDecidePolicy), impl.get());
    g_signal_connect(widget, "load-changed", G_CALLBACK(Impl::onLoadChanged), impl.get());
    g_signal_connect(widget, "load-failed", G_CALLBACK(Impl::onLoadFailed), impl.get());
    g_signal_connect(widget, "context-menu", G_CALLBACK(Impl::onContextMenu), impl.get());
    g_signal_connect(widget, "notify::estimated-load-progress", G_CALLBACK(Impl::onProgress), impl.get());
    g_signal_connect(widget, "notify::title", G_CALLBACK(Impl::onTitle), impl.get());
    g_signal_connect(widget, "mouse-target-changed", G_CALLBACK(Impl::onMouseTarget), impl.get());
    g_signal_connect(widget, "insecure-content-detected", G_CALLBACK(Impl::onInsecureContent), impl.get());
    g_signal_connect(widget, "enter-fullscreen", G_CALLBACK(Impl::onEnterFullScreen), impl.get());
    g_signal_connect(widget, "leave-fullscreen", G_CALLBACK(Impl::onLeaveFullScreen), impl.get());
    g_signal_connect(widget, "close", G_CALLBACK(Impl::onClose), impl.get());
    g_signal_connect(webkit_web_view_get_back_forward_list(impl->view), "changed", G_CALLBACK(Impl::onHistory),
                     impl.get());
    g_signal_connect(webkit_web_view_get_window_properties(impl->view), "notify::geometry",
                     G_CALLBACK(Impl::onGeometry), impl.get());
    g_signal_connect(webkit_web_view_get_context(impl->view), "download-started", G_CALLBACK(Impl::onDownload),
                     impl.get());
    hostWidget(host, widget);
}

WebView::~WebView()
{
    if (impl->linkSource)
        g_source_remove(impl->linkSource);
    g_signal_handlers_disconnect_by_data(impl->view, impl.get());
    g_signal_handlers_disconnect_by_data(impl->content.get(), impl.get());
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(impl->view), impl.get());
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_window_properties(impl->view), impl.get());
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_context(impl->view), impl.get());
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

void WebView::loadUri(const std::string& uri, bool leaveFirst)
{
    impl->load(uri, nullptr, leaveFirst);
}

void WebView::loadHtml(const std::string& html, const std::string& baseUri, bool leaveFirst)
{
    impl->load(baseUri, &html, leaveFirst);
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
    impl->programPending = false;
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

std::string WebView::committedUri() const
{
    return impl->committed;
}

}  // namespace platform
