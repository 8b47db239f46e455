// A fresh folder for one test, removed with its contents afterwards, and small file helpers.
#pragma once

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

struct TempFolder {
    std::string path;

    TempFolder()
    {
        char pattern[] = "/tmp/pendrix-test-XXXXXX";
        if (mkdtemp(pattern))
            path = pattern;
    }
    ~TempFolder()
    {
        if (!path.empty())
            nftw(path.c_str(), [](const char* entry, const struct stat*, int, struct FTW*) { return std::remove(entry); },
                 16, FTW_DEPTH | FTW_PHYS);
    }

    std::string operator/(const std::string& name) const { return path + "/" + name; }

    // Runs work with this folder as the current one, then returns to the folder before.
    template <typename Work>
    void runInside(Work work) const
    {
        char previous[4096];
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        ASSERT_EQ(chdir(path.c_str()), 0);
        work();
        ASSERT_EQ(chdir(previous), 0);
    }
};

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

inline bool pathExists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}
