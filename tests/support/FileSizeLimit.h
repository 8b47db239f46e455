// A file-size limit for the life of the object: every write beyond it fails as on a full disk.
#pragma once

#include <signal.h>
#include <sys/resource.h>

struct FileSizeLimit {
    rlimit old{};
    sighandler_t oldHandler;
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old);
        oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
    }
};
