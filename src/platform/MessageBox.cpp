// Message boxes as GTK message dialogs; other threads hand their box to the user-interface thread.
#include "platform/MessageBox.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <mutex>

#include "platform/GtkHolders.h"
#include "platform/MainContext.h"
#include "platform/UiThread.h"

namespace {

std::mutex presenterMutex;
// Never destroyed: the program's global objects (the main window among them) still use it while
// the process ends, after the objects of this file would be gone.
MessageBoxPresenter& presenter = *new MessageBoxPresenter;

struct ButtonSet {
    const char* labels[3];
    int answers[3];
};

ButtonSet buttonsFor(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{"OK", "Abbrechen", nullptr}, {IDOK, IDCANCEL, 0}};
    case MB_ABORTRETRYIGNORE: return {{"Abbrechen", "Wiederholen", "Ignorieren"}, {IDABORT, IDRETRY, IDIGNORE}};
    case MB_YESNOCANCEL: return {{"Ja", "Nein", "Abbrechen"}, {IDYES, IDNO, IDCANCEL}};
    case MB_YESNO: return {{"Ja", "Nein", nullptr}, {IDYES, IDNO, 0}};
    case MB_RETRYCANCEL: return {{"Wiederholen", "Abbrechen", nullptr}, {IDRETRY, IDCANCEL, 0}};
    default: return {{"OK", nullptr, nullptr}, {IDOK, 0, 0}};
    }
}

int defaultAnswer(UINT type)
{
    ButtonSet buttons = buttonsFor(type);
    int index = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
    return buttons.answers[index] ? buttons.answers[index] : buttons.answers[0];
}

GtkMessageType messageType(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR: return GTK_MESSAGE_ERROR;
    case MB_ICONQUESTION: return GTK_MESSAGE_QUESTION;
    case MB_ICONWARNING: return GTK_MESSAGE_WARNING;
    case MB_ICONINFORMATION: return GTK_MESSAGE_INFO;
    default: return GTK_MESSAGE_OTHER;
    }
}

// Runs on the user-interface thread.
int showDialog(const MessageBoxRequest& request)
{
    if (!platform::hasDisplay()) {
        std::fprintf(stderr, "%s\n%s\n", request.caption.c_str(), request.text.c_str());
        return defaultAnswer(request.type);
    }
    // Our own reference keeps the dialog alive when the window manager closes it: GTK then
    // destroys it by itself, before we do.
    platform::ObjectPtr<GtkWidget> held(GTK_WIDGET(g_object_ref_sink(gtk_message_dialog_new(
        nullptr, GTK_DIALOG_MODAL, messageType(request.type), GTK_BUTTONS_NONE, "%s", request.text.c_str()))));
    GtkWidget* dialog = held.get();
    gtk_window_set_title(GTK_WINDOW(dialog), request.caption.c_str());
    ButtonSet buttons = buttonsFor(request.type);
    for (int i = 0; i < 3 && buttons.labels[i]; ++i)
        gtk_dialog_add_button(GTK_DIALOG(dialog), buttons.labels[i], buttons.answers[i]);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), defaultAnswer(request.type));
    // While the box is open the program's messages and timers go on, as under a Windows
    // message box; a WM_QUIT closes the box and stays queued for the main loop.
    int answer = 0;
    g_signal_connect(dialog, "response",
                     G_CALLBACK(+[](GtkDialog*, int response, gpointer given) { *static_cast<int*>(given) = response; }),
                     &answer);
    gtk_widget_show_all(dialog);
    platform::pumpMessagesUntil([&] { return answer != 0; }, -1);
    gtk_widget_destroy(dialog);
    if (answer <= 0)  // closed by the window manager or by the end of the program
        answer = (request.type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
    return answer;
}

int present(const MessageBoxRequest& request)
{
    MessageBoxPresenter current;
    {
        std::lock_guard<std::mutex> lock(presenterMutex);
        current = presenter;
    }
    return current ? current(request) : showDialog(request);
}

}  // namespace

int MessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    MessageBoxRequest request{owner, text ? text : "", caption ? caption : "", type};
    int answer = 0;
    platform::callOnUiThread([&] { answer = present(request); });
    return answer;
}

void setMessageBoxPresenter(MessageBoxPresenter replacement)
{
    std::lock_guard<std::mutex> lock(presenterMutex);
    presenter = std::move(replacement);
}
