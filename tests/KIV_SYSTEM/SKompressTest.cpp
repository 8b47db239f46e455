// Tests of the LZSS coder: exact code streams, round trips, and cut or damaged input.
#include "KIV_SYSTEM/SKompress.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes bytesOf(const SMem& mem)
{
    return Bytes(mem.getBuffer(), mem.getBuffer() + mem.getSize());
}

Bytes compressed(const std::string& text)
{
    SKompress coder;
    return bytesOf(coder.compress(text.data(), static_cast<int>(text.size())));
}

// Each call's input sits in a heap block of exactly its size, so a read past it is caught.
Bytes decompressed(SKompress& coder, const Bytes& data, size_t length)
{
    std::vector<char> block(data.begin(), data.begin() + length);
    return bytesOf(coder.decompress(block.data(), static_cast<int>(length)));
}

// Text with repeats near and far, binary noise and long runs: every kind of item.
Bytes mixedData(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes data;
    const std::string words[] = {"<register name=\"PORTB\" ", "offset=\"0x25\"/>\r\n", "fuse ", "lock "};
    while (data.size() < size) {
        switch (random() % 4) {
        case 0: {
            const std::string& word = words[random() % 4];
            data.insert(data.end(), word.begin(), word.end());
            break;
        }
        case 1:
            for (int i = random() % 40; i > 0; i--)
                data.push_back(static_cast<unsigned char>(random()));
            break;
        case 2:
            data.insert(data.end(), random() % 300, static_cast<unsigned char>(random()));
            break;
        default:
            if (data.size() > 10) {
                size_t from = random() % data.size();
                size_t count = std::min<size_t>(random() % 30, data.size() - from);
                Bytes copy(data.begin() + from, data.begin() + from + count);
                data.insert(data.end(), copy.begin(), copy.end());
            }
        }
    }
    data.resize(size);
    return data;
}

}

TEST(SKompressTest, CodeStreamsMatchTheFormatByteForByte)
{
    struct Case { const char* what; std::string input; Bytes expected; };
    const Case cases[] = {
        {"empty block", "", {0x74, 0x72, 0x0C}},
        {"one literal", "A", {0x74, 0x72, 0x0C, 0x01, 0x41}},
        {"blanks match the pre-filled ring", std::string(20, ' '), {0x74, 0x72, 0x0C, 0x06, 0xDC, 0xFF, 0x20, 0x20}},
        {"reference overlapping its output", "abcabcabcabc", {0x74, 0x72, 0x0C, 0x07, 0x61, 0x62, 0x63, 0xEE, 0xF6}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compressed(c.input), c.expected) << c.what;
        SKompress coder;
        Bytes back = decompressed(coder, c.expected, c.expected.size());
        EXPECT_EQ(std::string(back.begin(), back.end()), c.input) << c.what;
        EXPECT_EQ(coder.getError().getLength(), 0) << c.what;
    }
}

TEST(SKompressTest, RunsCostSeventeenBytesPer144)
{
    std::string run(144 * 100, 'x');
    Bytes packed = compressed(run);
    // One literal x, 799 references of 18 and one of 17: a first group of 16 bytes,
    // 99 groups of eight references, and a last group of one.
    ASSERT_EQ(packed.size(), 3u + 16u + 99u * 17u + 3u);
    for (size_t group = 19; group < packed.size() - 3; group += 17) {
        EXPECT_EQ(packed[group], 0x00) << group;
        for (size_t item = group + 2; item < group + 17; item += 2)
            EXPECT_EQ(packed[item] & 0x0F, 15) << item;
    }
    EXPECT_EQ(packed[packed.size() - 1] & 0x0F, 14);

    SKompress coder;
    Bytes back = decompressed(coder, packed, packed.size());
    EXPECT_GT(back.size(), 10000u) << "the output grows past its first step";
    EXPECT_EQ(std::string(back.begin(), back.end()), run);
}

TEST(SKompressTest, RoundTripsEverySizeThatMatters)
{
    const size_t sizes[] = {0, 1, 2, 3, 17, 18, 19, 35, 36, 37, 4077, 4078, 4079, 4095, 4096, 4097,
                            4114, 8192, 8193, 10001, 65536 + 7, 300000};
    SKompress coder;
    for (size_t size : sizes) {
        Bytes noise(size);
        std::mt19937 random(static_cast<unsigned>(size));
        for (auto& b : noise)
            b = static_cast<unsigned char>(random());
        for (const Bytes& original : {mixedData(size, static_cast<unsigned>(size)), noise}) {
            Bytes packed = bytesOf(coder.compress(reinterpret_cast<const char*>(original.data()),
                                                  static_cast<int>(original.size())));
            EXPECT_EQ(coder.getProgress(), size ? 100 : 0);
            SKompress decoder;
            EXPECT_EQ(decompressed(decoder, packed, packed.size()), original) << "size " << size;
            EXPECT_EQ(decoder.getError().getLength(), 0);
        }
    }
}

TEST(SKompressTest, RoundTripsAllByteValuesAndGroupBoundaries)
{
    Bytes all;
    for (int repeat = 0; repeat < 3; repeat++)
        for (int b = 0; b < 256; b++)
            all.push_back(static_cast<unsigned char>(repeat == 1 ? 255 - b : b));
    SKompress coder;
    SMem input(0);
    input.append(all.data(), static_cast<int>(all.size()));
    EXPECT_EQ(bytesOf(coder.decompress(coder.compress(input))), all) << "a result fed back into the same object";

    // Eight literals fill one group exactly; sixteen fill two.
    for (const std::string& text : {std::string("ABCDEFGH"), std::string("ABCDEFGHIJKLMNOP")}) {
        Bytes packed = compressed(text);
        EXPECT_EQ(packed.size(), 3 + text.size() + text.size() / 8);
        Bytes back = decompressed(coder, packed, packed.size());
        EXPECT_EQ(std::string(back.begin(), back.end()), text);
    }
}

TEST(SKompressTest, OutputIsTheSameForAFreshAndAReusedObject)
{
    // Blanks left in the look-ahead by a long run would lengthen the tree matches of a short
    // block of blanks and so change the reference chosen.
    Bytes large(5000, ' ');
    Bytes small(5, ' ');
    SKompress reused;
    reused.compress(reinterpret_cast<const char*>(large.data()), static_cast<int>(large.size()));
    Bytes again = bytesOf(reused.compress(reinterpret_cast<const char*>(small.data()), static_cast<int>(small.size())));
    SKompress fresh;
    EXPECT_EQ(again, bytesOf(fresh.compress(reinterpret_cast<const char*>(small.data()), static_cast<int>(small.size()))));
}

TEST(SKompressTest, RejectsAWrongSignature)
{
    const Bytes inputs[] = {{}, {0x74, 0x72}, {0x74, 0x72, 0x0D, 0x01, 0x41}, {0x54, 0x72, 0x0C, 0x01, 0x41}};
    for (const Bytes& input : inputs) {
        SKompress coder;
        EXPECT_TRUE(decompressed(coder, input, input.size()).empty());
        EXPECT_STREQ(coder.getError().getBuffer(), "Ungültige komprimierte Daten bzw. fehlerhafte Kennung.");
        Bytes valid = {0x74, 0x72, 0x0C, 0x01, 0x41};
        EXPECT_EQ(decompressed(coder, valid, valid.size()), Bytes{0x41});
        EXPECT_EQ(coder.getError().getLength(), 0) << "the next call starts clean";
    }
}

TEST(SKompressTest, CutCodeStreamsAreErrorsWhereTheFormatShowsIt)
{
    // 74 72 0C 06 DC FF 20 20: a reference then two literals; 74 72 0C 07 61 62 63 EE F6:
    // three literals then a reference.
    const Bytes blanks = compressed(std::string(20, ' '));
    const Bytes abc = compressed("abcabcabcabc");
    struct Case { const Bytes& data; size_t length; const char* decoded; };
    const Case cases[] = {
        {blanks, 4, nullptr},          // flag byte without an item
        {blanks, 5, nullptr},          // half a reference
        {blanks, 6, nullptr},          // a literal announced but missing
        {blanks, 7, nullptr},
        {abc, 7, "abc"},               // ends between items like a shorter file: not detectable
        {abc, 8, nullptr},
    };
    for (const Case& c : cases) {
        SKompress coder;
        Bytes back = decompressed(coder, c.data, c.length);
        if (c.decoded) {
            EXPECT_EQ(std::string(back.begin(), back.end()), c.decoded) << c.length;
            EXPECT_EQ(coder.getError().getLength(), 0);
        } else {
            EXPECT_TRUE(back.empty()) << c.length;
            EXPECT_STREQ(coder.getError().getBuffer(), "Komprimierte Daten sind unvollständig bzw. beschädigt.");
        }
    }
}

TEST(SKompressTest, EveryCutOfAFileIsAnErrorOrAPrefix)
{
    Bytes original = mixedData(6000, 3);
    Bytes packed = compressed(std::string(original.begin(), original.end()));
    SKompress coder;
    int errors = 0;
    for (size_t length = 0; length < packed.size(); length++) {
        Bytes back = decompressed(coder, packed, length);
        if (coder.getError().getLength() > 0) {
            EXPECT_TRUE(back.empty()) << length;
            errors++;
            continue;
        }
        ASSERT_LE(back.size(), original.size()) << length;
        EXPECT_TRUE(std::equal(back.begin(), back.end(), original.begin())) << length;
    }
    EXPECT_GT(errors, static_cast<int>(packed.size() / 2));
}

TEST(SKompressTest, DamagedFilesNeverReadOutsideTheirBytes)
{
    Bytes packed = compressed(std::string(reinterpret_cast<const char*>(mixedData(3000, 5).data()), 3000));
    std::mt19937 random(11);
    SKompress coder;
    for (int round = 0; round < 300; round++) {
        Bytes damaged = packed;
        for (int hits = 1 + random() % 4; hits > 0; hits--)
            damaged[3 + random() % (damaged.size() - 3)] = static_cast<unsigned char>(random());
        size_t length = 3 + random() % (damaged.size() - 2);
        Bytes back = decompressed(coder, damaged, length);
        EXPECT_LE(back.size(), 18 * length);
    }
}
