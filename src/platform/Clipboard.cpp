// The clipboard over GTK's CLIPBOARD selection, and global memory blocks.
//
// While the program owns the clipboard, the formats it set live here and GTK asks for them when
// another program pastes; reading then answers from here without a round trip. Otherwise reads
// ask the owner through GTK, which waits in a nested main loop.
#include "platform/Clipboard.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <exception>
#include <string>
#include <vector>

#include "platform/GtkHolders.h"
#include "platform/UiThread.h"

struct HGLOBAL__ {
    std::vector<unsigned char> bytes;
    int locks = 0;
};

HGLOBAL GlobalAlloc(UINT, size_t bytes)
{
    try {
        return new HGLOBAL__{std::vector<unsigned char>(bytes), 0};
    } catch (const std::exception&) {
        errno = ENOMEM;
        return nullptr;
    }
}

void* GlobalLock(HGLOBAL block)
{
    if (!block)
        return nullptr;
    ++block->locks;
    return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block)
{
    if (!block || block->locks == 0)
        return FALSE;
    return --block->locks > 0;
}

size_t GlobalSize(HGLOBAL block)
{
    return block ? block->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    delete block;
    return nullptr;
}

namespace {

// All of this is touched on the user-interface thread only.
constexpr UINT firstRegistered = 0xC000;
constexpr guint textHtmlInfo = 0x10000;  // target info of text/html, made from "HTML Format"
const char* const htmlFormatName = "HTML Format";

// Never destroyed (like the other tables here): the program's global objects, the main window among
// them, still use it while the process ends, after the objects of this file would be gone.
std::vector<std::string>& registeredNames = *new std::vector<std::string>;  // index: id - firstRegistered
bool isOpen = false;
bool changed = false;
bool owning = false;                 // the offered formats are the clipboard's content
unsigned generation = 0;             // of the latest offer made to GTK
std::map<UINT, HGLOBAL>& offered = *new std::map<UINT, HGLOBAL>;     // ours, offered or being put together
std::vector<HGLOBAL>& fetched = *new std::vector<HGLOBAL>;        // read from other programs, freed at CloseClipboard

bool isText(UINT format)
{
    return format == CF_TEXT || format == CF_UNICODETEXT;
}

UINT htmlFormat()
{
    return RegisterClipboardFormat(htmlFormatName);
}

const std::string* nameOf(UINT format)
{
    if (format < firstRegistered || format - firstRegistered >= registeredNames.size())
        return nullptr;
    return &registeredNames[format - firstRegistered];
}

void release(std::map<UINT, HGLOBAL>& formats)
{
    for (auto& [format, block] : formats)
        GlobalFree(block);
    formats.clear();
}

HGLOBAL blockOf(const void* data, size_t size)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size + 1);  // zeroed: a NUL follows the data
    if (block && size)
        std::memcpy(block->bytes.data(), data, size);
    return block;
}

// A block's bytes up to its first NUL.
std::string textIn(HGLOBAL block)
{
    const auto& bytes = block->bytes;
    auto end = std::find(bytes.begin(), bytes.end(), 0);
    return std::string(bytes.begin(), end);
}

HGLOBAL offeredBlock(UINT format)
{
    auto found = offered.find(format);
    if (found == offered.end() && isText(format))
        found = offered.find(format == CF_TEXT ? CF_UNICODETEXT : CF_TEXT);
    return found == offered.end() ? nullptr : found->second;
}

// The HTML document inside an "HTML Format" block: from StartHTML to EndHTML when the header
// names a range inside it, else everything up to the NUL.
std::string htmlDocumentIn(HGLOBAL block)
{
    std::string data = textIn(block);
    auto offset = [&](const char* key) -> long {
        size_t at = data.find(key);
        return at == std::string::npos ? -1 : std::strtol(data.c_str() + at + std::strlen(key), nullptr, 10);
    };
    long start = offset("StartHTML:"), end = offset("EndHTML:");
    if (start < 0 || end < start || static_cast<size_t>(end) > data.size())
        return data;
    return data.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

// Another program's text/html as an "HTML Format" document, the whole of it the fragment.
std::string htmlFormatAround(std::string html)
{
    if (html.size() >= 2 && static_cast<unsigned char>(html[0]) == 0xFF && static_cast<unsigned char>(html[1]) == 0xFE) {
        // Some browsers offer text/html as UTF-16 with a byte-order mark.
        platform::GCharPtr utf8{g_convert(html.data() + 2, static_cast<gssize>(html.size() - 2), "UTF-8", "UTF-16LE",
                                          nullptr, nullptr, nullptr)};
        html = utf8 ? utf8.get() : "";
    }
    const std::string head = "<html><body>\r\n<!--StartFragment-->", tail = "<!--EndFragment-->\r\n</body></html>";
    const char* layout =
        "Version:1.0\r\nStartHTML:%08zu\r\nEndHTML:%08zu\r\nStartFragment:%08zu\r\nEndFragment:%08zu\r\n";
    char header[160];
    size_t headerSize = static_cast<size_t>(std::snprintf(header, sizeof header, layout, size_t{0}, size_t{0},
                                                          size_t{0}, size_t{0}));
    size_t startFragment = headerSize + head.size(), endFragment = startFragment + html.size();
    std::snprintf(header, sizeof header, layout, headerSize, endFragment + tail.size(), startFragment, endFragment);
    return header + head + html + tail;
}

using TargetListPtr = std::unique_ptr<GtkTargetList, platform::HandleFree<GtkTargetList, gtk_target_list_unref>>;
using SelectionDataPtr =
    std::unique_ptr<GtkSelectionData, platform::HandleFree<GtkSelectionData, gtk_selection_data_free>>;

GtkClipboard* systemClipboard()
{
    return gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD);
}

void answerRequest(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer)
{
    if (info == CF_TEXT) {
        if (HGLOBAL block = offeredBlock(CF_TEXT)) {
            std::string text = textIn(block);
            gtk_selection_data_set_text(selection, text.c_str(), static_cast<gint>(text.size()));
        }
        return;
    }
    std::string bytes;
    if (info == textHtmlInfo) {
        HGLOBAL block = offeredBlock(htmlFormat());
        if (!block)
            return;
        bytes = htmlDocumentIn(block);
    } else if (HGLOBAL block = offeredBlock(info)) {
        bytes = info == htmlFormat() ? textIn(block) : std::string(block->bytes.begin(), block->bytes.end());
    } else {
        return;
    }
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8,
                           reinterpret_cast<const guchar*>(bytes.data()), static_cast<gint>(bytes.size()));
}

// Another program took the clipboard (or this program made a newer offer, which keeps its formats).
void clipboardTaken(GtkClipboard*, gpointer offer)
{
    if (GPOINTER_TO_UINT(offer) != generation)
        return;
    owning = false;
    if (!isOpen)
        release(offered);
}

void publish()
{
    ++generation;
    if (!platform::hasDisplay()) {
        owning = true;  // without a display the clipboard is the program's own
        return;
    }
    TargetListPtr owned{gtk_target_list_new(nullptr, 0)};
    GtkTargetList* targets = owned.get();
    if (offeredBlock(CF_TEXT))
        gtk_target_list_add_text_targets(targets, CF_TEXT);
    for (const auto& [format, block] : offered) {
        if (isText(format)) {
            continue;
        } else if (const std::string* name = nameOf(format)) {
            gtk_target_list_add(targets, gdk_atom_intern(name->c_str(), FALSE), 0, format);
            if (format == htmlFormat())
                gtk_target_list_add(targets, gdk_atom_intern_static_string("text/html"), 0, textHtmlInfo);
        }
    }
    gint count = 0;
    GtkTargetEntry* table = gtk_target_table_new_from_list(targets, &count);
    // An emptied clipboard is owned with nothing on offer, so that no other program's content stays.
    GtkTargetEntry none{const_cast<gchar*>("TARGETS"), 0, 0};
    owning = gtk_clipboard_set_with_data(systemClipboard(), count ? table : &none, static_cast<guint>(count),
                                         answerRequest, clipboardTaken, GUINT_TO_POINTER(generation));
    gtk_target_table_free(table, count);
}

bool systemOffers(const char* target)
{
    return gtk_clipboard_wait_is_target_available(systemClipboard(), gdk_atom_intern(target, FALSE));
}

std::string systemContents(const char* target, bool* found)
{
    SelectionDataPtr data{gtk_clipboard_wait_for_contents(systemClipboard(), gdk_atom_intern(target, FALSE))};
    *found = data && gtk_selection_data_get_length(data.get()) >= 0;
    std::string bytes;
    if (*found)
        bytes.assign(reinterpret_cast<const char*>(gtk_selection_data_get_data(data.get())),
                     static_cast<size_t>(gtk_selection_data_get_length(data.get())));
    return bytes;
}

HGLOBAL fetch(UINT format)
{
    std::string bytes;
    bool found = false;
    if (isText(format)) {
        platform::GCharPtr text{gtk_clipboard_wait_for_text(systemClipboard())};
        found = text != nullptr;
        if (found)
            bytes = text.get();
    } else if (format == htmlFormat()) {
        // Some owners answer any target with what they hold: ask only for what they offer.
        if (systemOffers(htmlFormatName)) {
            bytes = systemContents(htmlFormatName, &found);
        } else if (systemOffers("text/html")) {
            bytes = systemContents("text/html", &found);
            if (found)
                bytes = htmlFormatAround(bytes);
        }
    } else if (const std::string* name = nameOf(format)) {
        bytes = systemContents(name->c_str(), &found);
    }
    if (!found)
        return nullptr;
    HGLOBAL block = blockOf(bytes.data(), bytes.size());
    if (block)
        fetched.push_back(block);
    return block;
}

}  // namespace

BOOL OpenClipboard(HWND)
{
    if (isOpen || !platform::isUiThread())
        return FALSE;
    isOpen = true;
    changed = false;
    if (!owning)
        release(offered);
    return TRUE;
}

BOOL CloseClipboard()
{
    if (!isOpen)
        return FALSE;
    isOpen = false;
    for (HGLOBAL block : fetched)
        GlobalFree(block);
    fetched.clear();
    if (changed)
        publish();
    changed = false;
    return TRUE;
}

BOOL EmptyClipboard()
{
    if (!isOpen)
        return FALSE;
    release(offered);
    changed = true;
    return TRUE;
}

HGLOBAL SetClipboardData(UINT format, HGLOBAL data)
{
    if (!isOpen || !data || format == 0 || (!isText(format) && !nameOf(format)))
        return nullptr;
    HGLOBAL& slot = offered[format];
    if (slot != data)
        GlobalFree(slot);
    slot = data;
    changed = true;
    return data;
}

HGLOBAL GetClipboardData(UINT format)
{
    if (!isOpen)
        return nullptr;
    if (owning || changed || !platform::hasDisplay())
        return offeredBlock(format);
    return fetch(format);
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    if (!platform::isUiThread())
        return FALSE;
    if (owning || (isOpen && changed) || !platform::hasDisplay())
        return offeredBlock(format) != nullptr;
    if (isText(format))
        return gtk_clipboard_wait_is_text_available(systemClipboard());
    if (format == htmlFormat())
        return systemOffers(htmlFormatName) || systemOffers("text/html");
    const std::string* name = nameOf(format);
    return name && systemOffers(name->c_str());
}

UINT RegisterClipboardFormat(const char* name)
{
    if (!name || !*name)
        return 0;
    auto folded = [](std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    };
    std::string key = folded(name);
    for (size_t i = 0; i < registeredNames.size(); ++i) {
        if (folded(registeredNames[i]) == key)
            return firstRegistered + static_cast<UINT>(i);
    }
    registeredNames.emplace_back(name);
    return firstRegistered + static_cast<UINT>(registeredNames.size() - 1);
}
