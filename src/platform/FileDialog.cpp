// The common file dialogs and the folder browser as GTK file choosers.
#include "platform/FileDialog.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/GtkHolders.h"
#include "platform/MainContext.h"
#include "platform/MessageBox.h"
#include "platform/WindowInternal.h"

namespace {

std::string trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(' ');
    size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// Pairs of description and patterns, each NUL-terminated, up to an empty description.
void addFilters(GtkFileChooser* chooser, const char* filters, DWORD index)
{
    if (!filters)
        return;
    DWORD number = 0;
    while (*filters) {
        const char* description = filters;
        const char* patterns = description + std::strlen(description) + 1;
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, description);
        std::string list = patterns;
        for (size_t start = 0; start <= list.size();) {
            size_t end = list.find(';', start);
            if (end == std::string::npos)
                end = list.size();
            std::string pattern = trimmed(list.substr(start, end - start));
            if (!pattern.empty())
                gtk_file_filter_add_pattern(filter, pattern == "*.*" ? "*" : pattern.c_str());
            start = end + 1;
        }
        gtk_file_chooser_add_filter(chooser, filter);
        if (++number == index)
            gtk_file_chooser_set_filter(chooser, filter);
        if (!*patterns)
            break;
        filters = patterns + std::strlen(patterns) + 1;
    }
}

// The folder of the file last chosen in an open or save dialog.
std::string lastFolder;

// Where the chooser starts: a folder, or a file in its folder. Without either it starts where a
// file was last chosen, else in the current folder, as the common dialogs do: left alone, the
// chooser would start in its list of recent files, whose Ctrl+L gives the focus to a location
// field it has not shown yet.
void startAt(GtkFileChooser* chooser, GtkFileChooserAction action, const char* given, const char* initialDir)
{
    std::string path = given ? given : "";
    if (!path.empty() && g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    if (action == GTK_FILE_CHOOSER_ACTION_OPEN && g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
        gtk_file_chooser_set_filename(chooser, path.c_str());
        return;
    }
    std::string folder = initialDir && *initialDir ? initialDir : "";
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        std::string parent = slash ? path.substr(0, slash) : "/";
        if (g_file_test(parent.c_str(), G_FILE_TEST_IS_DIR))
            folder = parent;
        path = path.substr(slash + 1);
    }
    if (folder.empty() || !g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR))
        folder = lastFolder;
    if (folder.empty() || !g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR)) {
        platform::GCharPtr current{g_get_current_dir()};
        folder = current.get();
    }
    gtk_file_chooser_set_current_folder(chooser, folder.c_str());
    if (action == GTK_FILE_CHOOSER_ACTION_SAVE && !path.empty())
        gtk_file_chooser_set_current_name(chooser, path.c_str());
}

// The chooser leaves inline completion on when the folder typed into its location field cannot be
// read (one that does not exist): each further character then asks the completion for a prefix
// without a list to take it from, which GTK answers with a CRITICAL. Inline completion stays off
// while the completion has no list; the chooser turns it on again once a folder has loaded.
void completeOnlyFromAList(GObject* object, GParamSpec*, gpointer)
{
    GtkEntryCompletion* completion = GTK_ENTRY_COMPLETION(object);
    if (!gtk_entry_completion_get_model(completion) && gtk_entry_completion_get_inline_completion(completion))
        gtk_entry_completion_set_inline_completion(completion, FALSE);
}

// The chooser makes its location field when it is first needed: it is watched once it has the focus.
void watchCompletion(GtkWindow*, GtkWidget* focus, gpointer)
{
    GtkEntryCompletion* completion = GTK_IS_ENTRY(focus) ? gtk_entry_get_completion(GTK_ENTRY(focus)) : nullptr;
    constexpr const char* watched = "pendrix-completion-watched";
    if (!completion || g_object_get_data(G_OBJECT(completion), watched))
        return;
    g_object_set_data(G_OBJECT(completion), watched, GINT_TO_POINTER(1));
    g_signal_connect(completion, "notify::model", G_CALLBACK(completeOnlyFromAList), nullptr);
    g_signal_connect(completion, "notify::inline-completion", G_CALLBACK(completeOnlyFromAList), nullptr);
    completeOnlyFromAList(G_OBJECT(completion), nullptr, nullptr);
}

// Runs the chooser modally over its owner while messages go on; the chosen path, "" when cancelled.
// accepts, when given, may refuse a chosen path: the chooser then stays open.
std::string runChooser(HWND owner, const char* title, GtkFileChooserAction action,
                       const std::function<void(GtkFileChooser*)>& prepare, int* filterIndex,
                       const std::function<bool(const std::string&)>& accepts = {})
{
    const char* accept = action == GTK_FILE_CHOOSER_ACTION_SAVE ? "_Speichern" : "_Öffnen";
    // Our own reference keeps the dialog alive when GTK destroys it by itself.
    platform::ObjectPtr<GtkWidget> held(GTK_WIDGET(g_object_ref_sink(gtk_file_chooser_dialog_new(
        title ? title : "", platform::ownerWindow(owner), action, "_Abbrechen", GTK_RESPONSE_CANCEL, accept,
        GTK_RESPONSE_ACCEPT, nullptr))));
    GtkWidget* dialog = held.get();
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    prepare(chooser);
    struct Answer {
        int response = 0;
        const std::function<bool(const std::string&)>& accepts;
    } answer{0, accepts};
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* shown, int response, gpointer given) {
                         auto* state = static_cast<Answer*>(given);
                         if (response == GTK_RESPONSE_ACCEPT && state->accepts) {
                             platform::GCharPtr file{gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(shown))};
                             if (file && !state->accepts(file.get()))
                                 return;
                         }
                         state->response = response;
                     }),
                     &answer);
    // Escape and the window manager close it through a delete event: it answers, and stays
    // until we have read it.
    g_signal_connect(dialog, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
    g_signal_connect(dialog, "set-focus", G_CALLBACK(watchCompletion), nullptr);
    gtk_window_present(GTK_WINDOW(dialog));
    platform::pumpMessagesUntil([&] { return answer.response != 0; }, -1);
    std::string chosen;
    if (answer.response == GTK_RESPONSE_ACCEPT) {
        platform::GCharPtr file{gtk_file_chooser_get_filename(chooser)};
        if (file)
            chosen = file.get();
    }
    if (filterIndex) {
        GtkFileFilter* current = gtk_file_chooser_get_filter(chooser);
        GSList* filters = gtk_file_chooser_list_filters(chooser);
        int position = g_slist_index(filters, current);
        g_slist_free(filters);
        if (position >= 0)
            *filterIndex = position + 1;
    }
    // The chooser's folder reads may still be under way: they end before it goes.
    gtk_widget_hide(dialog);
    while (g_main_context_pending(nullptr))
        g_main_context_iteration(nullptr, FALSE);
    gtk_widget_destroy(dialog);
    return chosen;
}

// The start of the chosen name's extension, npos without one.
size_t extensionDot(const std::string& path)
{
    size_t nameStart = path.rfind('/') + 1;
    return path.find('.', nameStart) == std::string::npos ? std::string::npos : path.rfind('.');
}

BOOL fileDialog(OPENFILENAMEA* ofn, GtkFileChooserAction action)
{
    if (!ofn)
        return FALSE;
    std::string defaultExtension =
        action == GTK_FILE_CHOOSER_ACTION_SAVE && ofn->lpstrDefExt && *ofn->lpstrDefExt ? ofn->lpstrDefExt : "";
    auto completed = [&](const std::string& path) {
        return defaultExtension.empty() || extensionDot(path) != std::string::npos ? path : path + "." + defaultExtension;
    };
    // The chooser asks before it replaces the name as typed; a name that gets the default
    // extension is asked about here, or an existing file would be replaced without a word.
    auto mayReplace = [&](const std::string& path) {
        std::string file = completed(path);
        if (file == path || !g_file_test(file.c_str(), G_FILE_TEST_EXISTS))
            return true;
        std::string text = "Die Datei \"" + file.substr(file.rfind('/') + 1) +
                           "\" ist bereits vorhanden.\nSoll sie ersetzt werden?";
        return MessageBox(ofn->hwndOwner, text.c_str(), ofn->lpstrTitle ? ofn->lpstrTitle : "",
                          MB_YESNO | MB_ICONWARNING) == IDYES;
    };
    bool askBeforeReplacing = (ofn->Flags & OFN_OVERWRITEPROMPT) != 0;
    int filterIndex = static_cast<int>(ofn->nFilterIndex);
    std::string chosen = runChooser(
        ofn->hwndOwner, ofn->lpstrTitle, action,
        [&](GtkFileChooser* chooser) {
            addFilters(chooser, ofn->lpstrFilter, ofn->nFilterIndex);
            startAt(chooser, action, ofn->lpstrFile, ofn->lpstrInitialDir);
            gtk_file_chooser_set_do_overwrite_confirmation(chooser, askBeforeReplacing);
        },
        &filterIndex, askBeforeReplacing && !defaultExtension.empty() ? mayReplace : std::function<bool(const std::string&)>());
    if (chosen.empty())
        return FALSE;
    chosen = completed(chosen);
    size_t nameStart = chosen.rfind('/') + 1;
    size_t dot = extensionDot(chosen);
    if (!ofn->lpstrFile || chosen.size() + 1 > ofn->nMaxFile || chosen.size() > 0xFFFF)
        return FALSE;
    std::memcpy(ofn->lpstrFile, chosen.c_str(), chosen.size() + 1);
    lastFolder = chosen.substr(0, nameStart > 1 ? nameStart - 1 : 1);
    ofn->nFileOffset = static_cast<WORD>(nameStart);
    // Without an extension it points at the closing NUL, as on Windows.
    ofn->nFileExtension = static_cast<WORD>(dot == std::string::npos ? chosen.size() : dot + 1);
    ofn->nFilterIndex = static_cast<DWORD>(filterIndex);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
        std::string name = chosen.substr(nameStart).substr(0, ofn->nMaxFileTitle - 1);
        std::memcpy(ofn->lpstrFileTitle, name.c_str(), name.size() + 1);
    }
    return TRUE;
}

}  // namespace

BOOL GetOpenFileNameA(OPENFILENAMEA* ofn)
{
    return fileDialog(ofn, GTK_FILE_CHOOSER_ACTION_OPEN);
}

BOOL GetSaveFileNameA(OPENFILENAMEA* ofn)
{
    return fileDialog(ofn, GTK_FILE_CHOOSER_ACTION_SAVE);
}

LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info)
{
    if (!info)
        return nullptr;
    std::string chosen = runChooser(info->hwndOwner, info->lpszTitle, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                    [](GtkFileChooser*) {}, nullptr);
    if (chosen.empty())
        return nullptr;
    if (info->pszDisplayName) {
        std::string name = chosen == "/" ? chosen : chosen.substr(chosen.rfind('/') + 1);
        name = name.substr(0, 259);
        std::memcpy(info->pszDisplayName, name.c_str(), name.size() + 1);
    }
    // The list is the path itself on the heap.
    return reinterpret_cast<LPITEMIDLIST>(strdup(chosen.c_str()));
}

BOOL SHGetPathFromIDListA(LPITEMIDLIST list, char* path)
{
    if (!list || !path)
        return FALSE;
    const char* folder = reinterpret_cast<const char*>(list);
    if (std::strlen(folder) >= 260)
        return FALSE;
    std::strcpy(path, folder);
    return TRUE;
}

void CoTaskMemFree(void* memory)
{
    std::free(memory);
}
