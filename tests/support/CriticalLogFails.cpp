// Linked into every test binary: a CRITICAL from GLib, GTK or any other GLib log domain fails the test.
#include <glib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string fieldText(const GLogField& field)
{
    const char* text = static_cast<const char*>(field.value);
    if (!text)
        return std::string();
    return field.length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(field.length));
}

// Prints the record as GLib would, then reports a CRITICAL as a failure of the running test
// (outside a test it fails the whole run).
GLogWriterOutput failOnCritical(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer)
{
    GLogWriterOutput written = g_log_writer_default(level, fields, count, nullptr);
    if (level & G_LOG_LEVEL_CRITICAL) {
        std::string domain = "?";
        std::string message;
        for (gsize i = 0; i < count; ++i) {
            if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0)
                domain = fieldText(fields[i]);
            else if (std::strcmp(fields[i].key, "MESSAGE") == 0)
                message = fieldText(fields[i]);
        }
        ADD_FAILURE() << domain << "-CRITICAL: " << message;
    }
    return written;
}

// Installed before main runs, so that nothing can log before it.
const bool installed = (g_log_set_writer_func(failOnCritical, nullptr, nullptr), true);

}  // namespace
