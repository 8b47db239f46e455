// Test helper: the program's questions shown as the real message dialogs and answered with a click on a button, as a user does.
#pragma once

// Needs XInput.h before it (MainWindowFixture.h brings it) and GTK linked: the buttons are looked
// up in GTK to aim the pointer at them.
#include <gtk/gtk.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/MessageQueue.h"
#include "support/Screenshot.h"

// While it lives, every box's text goes into texts; a box that asks "Ja"/"Nein" shows as the real
// dialog and takes the next answer's click, any other box is answered OK without a dialog.
class ClickedBoxes {
public:
    explicit ClickedBoxes(std::vector<std::string>& texts) : texts(texts)
    {
        current = this;
        present();
        timer = SetTimer(nullptr, 0, 20, tick);
    }
    ~ClickedBoxes()
    {
        KillTimer(nullptr, timer);
        current = nullptr;
        setMessageBoxPresenter(nullptr);
    }
    ClickedBoxes(const ClickedBoxes&) = delete;
    ClickedBoxes& operator=(const ClickedBoxes&) = delete;

    // The next question is answered with the button labelled label; with screenshot set the
    // dialog is written under that name first.
    void answer(const char* label, const char* screenshot = nullptr) { answers.push_back({label, screenshot}); }
    // Every answer given has been clicked.
    bool answered() const { return answers.empty(); }

private:
    struct Answer {
        std::string label;
        const char* screenshot;
    };

    void present()
    {
        setMessageBoxPresenter([this](const MessageBoxRequest& request) {
            texts.push_back(request.text);
            if ((request.type & MB_TYPEMASK) != MB_YESNO)
                return IDOK;
            // The real dialog: this presenter stands aside while it shows.
            setMessageBoxPresenter(nullptr);
            int answer = MessageBox(request.owner, request.text.c_str(), request.caption.c_str(), request.type);
            present();
            return answer;
        });
    }

    // The shown message dialog that has not had its click yet.
    static GtkWidget* unansweredDialog()
    {
        GtkWidget* found = nullptr;
        GList* windows = gtk_window_list_toplevels();
        for (GList* it = windows; it && !found; it = it->next)
            if (GTK_IS_MESSAGE_DIALOG(it->data) && gtk_widget_get_mapped(GTK_WIDGET(it->data)) &&
                !g_object_get_data(G_OBJECT(it->data), "clicked"))
                found = GTK_WIDGET(it->data);
        g_list_free(windows);
        return found;
    }

    static GtkWidget* buttonLabelled(GtkWidget* dialog, const std::string& label)
    {
        for (int response : {IDYES, IDNO, IDOK, IDCANCEL}) {
            GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
            if (button && gtk_button_get_label(GTK_BUTTON(button)) == label)
                return button;
        }
        return nullptr;
    }

    // Runs inside the dialog's own loop.
    static void tick(HWND, UINT, UINT_PTR, DWORD)
    {
        GtkWidget* dialog = current ? unansweredDialog() : nullptr;
        if (!dialog)
            return;
        if (current->answers.empty()) {
            ADD_FAILURE() << "a question that the test did not answer";
            current->answers.push_back({"Nein", nullptr});
        }
        const Answer& next = current->answers.front();
        GtkWidget* button = buttonLabelled(dialog, next.label);
        // A few ticks after it was mapped the dialog has painted.
        auto seen = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(dialog), "seen")) + 1;
        g_object_set_data(G_OBJECT(dialog), "seen", GINT_TO_POINTER(seen));
        if (seen < 4 || !button || !gtk_widget_get_mapped(button) || gtk_widget_get_allocated_width(button) <= 1)
            return;
        int x = 0, y = 0, left = 0, top = 0;
        gdk_window_get_origin(gtk_widget_get_window(dialog), &left, &top);
        gtk_widget_translate_coordinates(button, dialog, gtk_widget_get_allocated_width(button) / 2,
                                         gtk_widget_get_allocated_height(button) / 2, &x, &y);
        if (next.screenshot)
            testsupport::screenshot(xinput::display(), DefaultRootWindow(xinput::display()), left, top,
                                    unsigned(gtk_widget_get_allocated_width(dialog)),
                                    unsigned(gtk_widget_get_allocated_height(dialog)), next.screenshot);
        g_object_set_data(G_OBJECT(dialog), "clicked", dialog);
        xinput::moveTo(left + x, top + y);
        xinput::button(1, true);
        xinput::button(1, false);
        current->answers.pop_front();
    }

    static inline ClickedBoxes* current = nullptr;
    std::vector<std::string>& texts;
    std::deque<Answer> answers;
    UINT_PTR timer = 0;
};
