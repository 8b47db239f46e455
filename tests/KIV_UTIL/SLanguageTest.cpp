// Tests of the localisation table and of the localisation of texts assigned to strings.
#include "KIV_UTIL/SLanguage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

#define MARK "\xC2\xB3\xC2\xB3"

std::string text(const SString& s)
{
    return std::string(s.getBuffer(), s.getLength());
}

std::string translated(SLanguage& table, const char* literal, int len)
{
    const char* result = table.translate(literal, &len);
    return std::string(result, len >= 0 ? len : std::strlen(result));
}

void addEntry(SLanguage& table, const char* key, const char* translation)
{
    table.addEntry(key, static_cast<int>(std::strlen(key)), translation, static_cast<int>(std::strlen(translation)));
}

class SLanguageGlobal : public ::testing::Test {
protected:
    void TearDown() override
    {
        SLanguage::global().setEnabled(1);
        SLanguage::global().clear();
    }
};

TEST(SLanguage, EmptyTableGivesDefaultsAndNotesEachMissingKeyOnce)
{
    SLanguage table;
    EXPECT_EQ(text(table.getLanguageCode()), "de");
    EXPECT_EQ(text(table.getEntryEnd()), MARK);
    EXPECT_EQ(translated(table, MARK "btnSend" MARK "Senden", -1), "Senden");
    EXPECT_EQ(translated(table, MARK "btnSend" MARK "Senden!!", 21), "Senden");
    EXPECT_EQ(translated(table, MARK "btnStop" MARK "Halt", -1), "Halt");
    EXPECT_EQ(text(table.getMissingKeys()), "btnSend" MARK "Senden\r\nbtnStop" MARK "Halt\r\n");
}

TEST(SLanguage, TextsThatAreNotMarkedLiteralsPass)
{
    SLanguage table;
    struct Case {
        const char* literal;
        int len;
        const char* expected;
    } cases[] = {
        {MARK "abc", -1, "abc"},
        {MARK "abc", 7, "abc"},
        {MARK "abcdef", 7, "abc"},
        {"\xC2\xB3" "x" MARK "y", -1, "\xC2\xB3" "x" MARK "y"},
        {"plain", -1, "plain"},
        {"", -1, ""},
        {MARK MARK "Leer", -1, "Leer"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(translated(table, c.literal, c.len), c.expected) << c.literal;
    int len = -1;
    EXPECT_EQ(table.translate(nullptr, &len), nullptr);
}

TEST(SLanguage, LoadedKeysMatchWholeKeysAndTheFirstEntryWins)
{
    SLanguage table;
    addEntry(table, "ab", "Zwei");
    addEntry(table, "btnSend", "Send");
    addEntry(table, "btnSend", "Second");
    addEntry(table, "empty", "");
    table.finishLoad();
    EXPECT_EQ(table.getEntryCount(), 4);

    EXPECT_EQ(translated(table, MARK "btnSend" MARK "Senden", -1), "Send");
    EXPECT_EQ(translated(table, MARK "ab" MARK "x", -1), "Zwei");
    EXPECT_EQ(translated(table, MARK "a" MARK "Eins", -1), "Eins");
    EXPECT_EQ(translated(table, MARK "abc" MARK "Drei", -1), "Drei");
    EXPECT_EQ(translated(table, MARK "empty" MARK "Nicht leer", -1), "");
    EXPECT_EQ(text(table.getMissingKeys()), "a" MARK "Eins\r\nabc" MARK "Drei\r\n");

    // A second load appends to the tables.
    addEntry(table, "later", "Spaeter");
    table.finishLoad();
    EXPECT_EQ(translated(table, MARK "later" MARK "x", -1), "Spaeter");
    EXPECT_EQ(translated(table, MARK "ab" MARK "x", -1), "Zwei");
}

TEST(SLanguage, ClearEmptiesTablesErrorsAndMissingKeys)
{
    SLanguage table;
    table.clear();
    translated(table, MARK "k" MARK "v", -1);
    table.clear();
    EXPECT_EQ(text(table.getMissingKeys()), "k" MARK "v\r\n");

    addEntry(table, "k", "t");
    table.finishLoad();
    table.addLoadError(SString("Fehler\r\n"));
    table.setLanguageCode(SString("en"));
    table.clear();
    EXPECT_EQ(table.getEntryCount(), 0);
    EXPECT_EQ(text(table.getLoadErrors()), "");
    EXPECT_EQ(text(table.getMissingKeys()), "");
    EXPECT_EQ(text(table.getLanguageCode()), "de");
    EXPECT_EQ(translated(table, MARK "k" MARK "v", -1), "v");
}

TEST(SLanguage, ConcurrentTranslationsRecordEveryMissingKey)
{
    SLanguage table;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&table, t] {
            for (int i = 0; i < 200; ++i) {
                std::string literal = MARK "key" + std::to_string(t) + "_" + std::to_string(i % 50) + MARK "Text";
                int len = -1;
                table.translate(literal.c_str(), &len);
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    SString missing = table.getMissingKeys();
    EXPECT_EQ(missing.replace(SString("\r\n"), SString(""), 0), 200);
}

TEST_F(SLanguageGlobal, AssignmentTranslatesMarkedText)
{
    SString s(MARK "btnSend" MARK "Senden");
    EXPECT_EQ(text(s), "Senden");
    EXPECT_EQ(s.getLength(), 6);

    SString missingBefore = SLanguage::global().getMissingKeys();
    addEntry(SLanguage::global(), "btnSend", "Send");
    SLanguage::global().finishLoad();
    s = MARK "btnSend" MARK "Senden";
    EXPECT_EQ(text(s), "Send");
    s.assign(MARK "btnSend" MARK "Senden und mehr", 17);
    EXPECT_EQ(text(s), "Send");
    EXPECT_EQ(text(SLanguage::global().getMissingKeys()), text(missingBefore));
}

TEST_F(SLanguageGlobal, OnlyAssignmentsOfRawTextAreTranslated)
{
    // A marked text that is already held in a string is data: copies, pieces and sums keep it.
    SString raw;
    raw.append(SString("\xC2\xB3"));
    raw.append(SString("\xC2\xB3" "k" MARK "Vorgabe"));
    EXPECT_EQ(text(raw), MARK "k" MARK "Vorgabe");
    EXPECT_EQ(text(raw.mid(0)), MARK "k" MARK "Vorgabe");
    EXPECT_EQ(text(raw.left(5)), MARK "k");
    EXPECT_EQ(text(SString(raw)), MARK "k" MARK "Vorgabe");
    SString assigned;
    assigned = raw;
    EXPECT_EQ(text(assigned), MARK "k" MARK "Vorgabe");
    SString token = SString::fromBytes(MARK "k;x", 7);
    EXPECT_EQ(text(token.cutToken(";")), MARK "k");

    SString sum("x");
    sum += raw;
    EXPECT_EQ(text(sum), "x" MARK "k" MARK "Vorgabe");
    EXPECT_EQ(text(raw + SString("!")), MARK "k" MARK "Vorgabe!");

    // A piece cut inside the marker is kept as it is.
    SString cut;
    cut.assign(raw.getBuffer(), 3);
    EXPECT_EQ(cut.getLength(), 3);

    SString marked;
    marked.append(raw);
    EXPECT_EQ(marked.replace(SString("V"), SString("Wv"), 0), 1);
    EXPECT_EQ(text(marked), MARK "k" MARK "Wvorgabe");
}

TEST_F(SLanguageGlobal, DisabledTableStoresMarkedTextUnchanged)
{
    SLanguage::global().setEnabled(0);
    SString s(MARK "btnSend" MARK "Senden");
    EXPECT_EQ(text(s), MARK "btnSend" MARK "Senden");
}

}  // namespace
