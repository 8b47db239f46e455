// Default-application launch over GIO and detached program start over GLib's spawn.
#include "platform/Shell.h"

#include <gio/gio.h>

#include <cerrno>
#include <memory>

#include "platform/ChildProcess.h"

namespace platform {

namespace {

struct ErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorHolder = std::unique_ptr<GError, ErrorFree>;

struct CharFree {
    void operator()(char* text) const { g_free(text); }
};
using CharHolder = std::unique_ptr<char, CharFree>;

}  // namespace

bool openWithShell(const std::string& target, std::string& error)
{
    CharHolder uri;
    if (g_path_is_absolute(target.c_str())) {
        GError* failure = nullptr;
        uri.reset(g_filename_to_uri(target.c_str(), nullptr, &failure));
        if (!uri) {
            ErrorHolder holder(failure);
            error = failure->message;
            return false;
        }
    } else {
        uri.reset(g_strdup(target.c_str()));
    }
    GError* failure = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.get(), nullptr, &failure)) {
        ErrorHolder holder(failure);
        error = failure ? failure->message : "";
        return false;
    }
    return true;
}

bool launchDetached(const std::vector<std::string>& argv, const std::string& directory, std::string& error)
{
    if (argv.empty()) {
        error = "";
        return false;
    }
    std::string program = ChildProcess::findProgram(argv[0]);
    if (program.empty()) {
        error = g_strerror(ENOENT);
        return false;
    }
    std::vector<char*> args{program.data()};
    for (size_t i = 1; i < argv.size(); ++i)
        args.push_back(const_cast<char*>(argv[i].c_str()));
    args.push_back(nullptr);
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib spawns through an intermediate child that exits at
    // once, so the program never becomes our zombie.
    GError* failure = nullptr;
    if (!g_spawn_async(directory.empty() ? nullptr : directory.c_str(), args.data(), nullptr,
                       G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &failure)) {
        ErrorHolder holder(failure);
        error = failure->message;
        return false;
    }
    return true;
}

}  // namespace platform
