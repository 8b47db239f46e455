// Open-history entries: a path keeps every "=" of its own; only an editor state of the known form is split off.
#include "KIV_SYSTEM/SHistoryEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SHistoryEntryTest, OnlyAStateOfTheEditorsFormIsSplitOff)
{
    const struct {
        const char* entry;
        const char* path;
        const char* state;
    } cases[] = {
        {"/x/a.c", "/x/a.c", ""},
        {"/x/a.c=0;0;0;0;0;0;0;;", "/x/a.c", "0;0;0;0;0;0;0;;"},
        {"/x/a.c=0;900;12;4;0;12;4;3,0,2'40,7,5;", "/x/a.c", "0;900;12;4;0;12;4;3,0,2'40,7,5;"},
        {"/x/a.c=-1;0;3;4;1;-2;4;5,0,5;", "/x/a.c", "-1;0;3;4;1;-2;4;5,0,5;"},
        {"/proj/stufe=2/main.c", "/proj/stufe=2/main.c", ""},
        {"/proj/stufe=2/main.c=0;0;1;0;0;1;0;;", "/proj/stufe=2/main.c", "0;0;1;0;0;1;0;;"},
        {"/proj/stufe=2", "/proj/stufe=2", ""},
        {"/proj/v=1;2;", "/proj/v=1;2;", ""},
        {"/proj/a=0;0;0;0;0;0;0;", "/proj/a=0;0;0;0;0;0;0;", ""},
        {"/proj/a=0;0;0;0;0;0;0;1,2;", "/proj/a=0;0;0;0;0;0;0;1,2;", ""},
        {"/x/a.c=", "/x/a.c=", ""},
        {"=0;0;0;0;0;0;0;;", "", "0;0;0;0;0;0;0;;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        SString path = "vorher", state = "vorher";
        SHistoryEntry::split(c.entry, path, state);
        EXPECT_EQ(std::string(path.getBuffer()), c.path);
        EXPECT_EQ(std::string(state.getBuffer()), c.state);
        EXPECT_EQ(std::string(SHistoryEntry::pathOf(c.entry).getBuffer()), c.path);
    }
}

}  // namespace
