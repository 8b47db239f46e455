// The STK500v2 message layer: framing of sent messages and every way an answer can fail, on a scripted line.
#include "support/ScriptedStk500.h"

#include <gtest/gtest.h>

namespace {

using std::string;

TEST(Stk500, FramesMessagesAndAcceptsAnswers)
{
    ScriptedStk500 layer;
    layer.answers = stk500Frame(string("\x03\x00\x02", 3), 0x0E, 0x00);
    unsigned char value = 0;
    EXPECT_EQ(layer.cmdGetParameter(0x91, &value), 1);
    EXPECT_EQ(value, 2);
    // Start, sequence, size, token, body, XOR of all before.
    EXPECT_EQ(layer.sent.at(0), string("\x1B\x00\x00\x02\x0E\x03\x91", 7) + char(0x1B ^ 0x02 ^ 0x0E ^ 0x03 ^ 0x91));
    EXPECT_EQ(layer.getSequenceNumber(), 1);
}

struct AnswerCase {
    const char* name;
    string answers;
    int result;
};

TEST(Stk500, JudgesEveryAnswer)
{
    const string ok = string("\x03\x00\x05", 3);
    const AnswerCase cases[] = {
        {"interim messages first", stk500Frame("eins", '>') + stk500Frame("zwei", '>') + stk500Frame(ok), 1},
        {"wrong start byte", "\x1C" + stk500Frame(ok).substr(1), 0},
        {"wrong token", stk500Frame(ok, 0x0F), 0},
        {"wrong checksum", stk500Frame(ok).substr(0, 8) + char(stk500Frame(ok)[8] ^ 1), 0},
        {"body length 0", stk500Frame(""), 0},
        {"status not OK", stk500Frame(string("\x03\xC0\x05", 3)), 0},
        {"other command's answer", stk500Frame(string("\x02\x00\x05", 3)), 0},
        {"no answer", "", 0},
        {"body cut short", stk500Frame(ok).substr(0, 7), 0},
        // A slow programmer's answer to the message before: passed over for this one's.
        {"late answer first", stk500Frame(string("\x03\x00\x09", 3), 0x0E, 0xFF) + stk500Frame(ok), 1},
        {"only a late answer", stk500Frame(ok, 0x0E, 0xFF), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedStk500 layer;
        layer.answers = c.answers;
        unsigned char value = 0x11;
        EXPECT_EQ(layer.cmdGetParameter(0x92, &value), c.result);
        EXPECT_EQ(value, c.result ? 5 : 0x11);
        EXPECT_EQ(layer.getSequenceNumber(), 1);
    }
    ScriptedStk500 layer;
    layer.answers = stk500Frame("eins", '>') + stk500Frame("zwei", '>') + stk500Frame(ok);
    unsigned char value;
    layer.cmdGetParameter(0x92, &value);
    EXPECT_EQ(layer.interim, (std::vector<string>{"eins", "zwei"}));
}

TEST(Stk500, ClosedLineAndSequenceWrap)
{
    ScriptedStk500 layer;
    layer.open = false;
    EXPECT_EQ(layer.cmdLeaveProgMode(), 0);
    EXPECT_TRUE(layer.sent.empty());
    EXPECT_EQ(layer.getSequenceNumber(), 0);
    layer.open = true;
    for (int i = 0; i < 256; i++)
        layer.answers += stk500Frame(string("\x11\x00", 2), 0x0E, uint8_t(i));
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(layer.cmdLeaveProgMode(), 1);
    EXPECT_EQ(layer.getSequenceNumber(), 0);
    EXPECT_EQ(uint8_t(layer.sent.back()[1]), 255);
}

TEST(Stk500, BlockReadsCheckTheirLength)
{
    SMem block(0);
    block.append("alt", 3);
    {
        // The final status byte is not OK: the block stays.
        ScriptedStk500 layer;
        layer.answers = stk500Frame(string("\x14\x00" "abcd" "\x01", 7));
        EXPECT_EQ(layer.cmdReadFlash(block, 4), 0);
        EXPECT_EQ(block.getSize(), 3);
    }
    {
        // An answer shorter than the count is never copied past its end.
        ScriptedStk500 layer;
        layer.answers = stk500Frame(string("\x16\x00" "ab", 4));
        EXPECT_EQ(layer.cmdReadEeprom(block, 200), 0);
        EXPECT_EQ(block.getSize(), 3);
    }
    ScriptedStk500 layer;
    layer.answers = stk500Frame(string("\x14\x00" "abcd" "\x00", 7));
    EXPECT_EQ(layer.cmdReadFlash(block, 4), 1);
    EXPECT_EQ(string(reinterpret_cast<const char*>(block.getBuffer()), 4), "abcd");
    EXPECT_EQ(layer.sent.at(0).substr(5, 4), string("\x14\x00\x04\x00", 4));
}

TEST(Stk500, SignOnNameWithoutLengthByte)
{
    ScriptedStk500 layer;
    layer.answers = stk500Frame(string("\x01\x00\x08STK500_2", 11));
    SString name;
    EXPECT_EQ(layer.cmdSignOn(name), 1);
    EXPECT_STREQ(name.getBuffer(), "STK500_2");
}

}  // namespace
