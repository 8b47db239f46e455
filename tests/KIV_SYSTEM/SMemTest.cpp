// Tests of the byte block: sizing, editing with range checks, search, hex dump and records.
#include "KIV_SYSTEM/SMem.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

SMem bytesOf(const std::string& text)
{
    SMem mem(0);
    mem.append(text.data(), static_cast<int>(text.size()));
    return mem;
}

std::string textOf(const SMem& mem)
{
    return std::string(reinterpret_cast<const char*>(mem.getBuffer()), mem.getSize());
}

}

TEST(SMemTest, SizingKeepsBytesAndZeroFillsGrowth)
{
    SMem mem;
    ASSERT_EQ(mem.getSize(), 100);
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(mem.getAt(i), 0);
    for (int i = 0; i < 100; i++)
        mem.setAt(i, static_cast<char>(i + 1));

    EXPECT_EQ(mem.setSize(103), 1);
    EXPECT_EQ(mem.getAt(99), 100);
    EXPECT_EQ(mem.getAt(100), 0);
    EXPECT_EQ(mem.getAt(102), 0);

    mem.setSize(2);
    EXPECT_EQ(textOf(mem), std::string("\x01\x02"));
    mem.setSize(4);
    EXPECT_EQ(textOf(mem), std::string("\x01\x02\0\0", 4)) << "bytes beyond a shrink come back as zero";
}

TEST(SMemTest, OutOfRangeAccessGivesZeroAndChangesNothing)
{
    SMem mem(3);
    EXPECT_EQ(mem.setAt(2, static_cast<char>(0xFF)), 1);
    EXPECT_EQ(mem.getAt(2), 255);
    EXPECT_EQ(mem.getAt(-1), 0);
    EXPECT_EQ(mem.getAt(3), 0);
    EXPECT_EQ(mem.setAt(3, 'x'), 0);
    EXPECT_EQ(mem.setAt(-1, 'x'), 0);
    EXPECT_EQ(mem.getSize(), 3);
}

TEST(SMemTest, EnsureSizeGrowsOrShrinksOnlyWhenAsked)
{
    struct Case { int size, minSize, extra, shrinkTo, expected; };
    const Case cases[] = {
        {10, 20, 5, -1, 25},  // too small: grows with the extra
        {30, 20, 5, -1, 30},  // large enough and no shrink wanted
        {30, 20, 5, 25, 25},  // shrink between minSize and size
        {30, 20, 5, 40, 30},  // shrink target above the size
        {30, 20, 5, 15, 30},  // shrink target below minSize
    };
    for (const Case& c : cases) {
        SMem mem(c.size);
        EXPECT_EQ(mem.ensureSize(c.minSize, c.extra, c.shrinkTo), 1);
        EXPECT_EQ(mem.getSize(), c.expected) << c.size << " " << c.minSize << " " << c.shrinkTo;
    }
}

TEST(SMemTest, TextAndCopiesCarryExactBytes)
{
    SMem fromText(SString("Grüße"));
    EXPECT_EQ(textOf(fromText), "Grüße") << "the UTF-8 bytes without a terminator";

    SMem copy(fromText);
    copy.setAt(0, 'X');
    EXPECT_EQ(fromText.getAt(0), 'G') << "copies own their bytes";

    SMem assigned;
    assigned = fromText;
    EXPECT_EQ(textOf(assigned), "Grüße");
    assigned = SString("xyz");
    EXPECT_EQ(textOf(assigned), "xyz");

    SMem target = bytesOf("123456");
    target.copyFrom(bytesOf("ab"));
    EXPECT_EQ(textOf(target), "ab3456");
    target.copyFrom(bytesOf("ABCDEFGH"));
    EXPECT_EQ(textOf(target), "ABCDEFGH");
}

TEST(SMemTest, AppendsBytesTextBlocksAndLittleEndianIntegers)
{
    SMem mem(0);
    EXPECT_EQ(mem.append("xy", 0), 1);
    EXPECT_EQ(mem.getSize(), 0);
    mem += SString("A");
    mem += bytesOf("B");
    mem += static_cast<char>('C');
    mem += static_cast<short>(258);
    mem += static_cast<unsigned short>(0xFFFE);
    mem += 0x01020304;
    mem += static_cast<long>(-2);
    EXPECT_EQ(textOf(mem), std::string("ABC\x02\x01\xFE\xFF\x04\x03\x02\x01\xFE\xFF\xFF\xFF", 15));

    mem.append(mem);
    EXPECT_EQ(mem.getSize(), 30);
    EXPECT_EQ(textOf(mem).substr(15), textOf(mem).substr(0, 15)) << "appending the block to itself";
}

TEST(SMemTest, InsertAndRemoveWorkInsideTheBlock)
{
    SMem mem = bytesOf("abcdef");
    EXPECT_EQ(mem.insert(0, "XY", 2), 1);
    EXPECT_EQ(mem.insert(8, "!", 1), 1);
    EXPECT_EQ(mem.insert(3, "-", 1), 1);
    EXPECT_EQ(textOf(mem), "XYa-bcdef!");

    EXPECT_EQ(mem.insert(2, mem.getBuffer() + 5, 3), 1) << "source inside the block";
    EXPECT_EQ(textOf(mem), "XYcdea-bcdef!");

    EXPECT_EQ(mem.remove(0, 2), 1);
    EXPECT_EQ(mem.remove(9, 2), 1);
    EXPECT_EQ(mem.remove(4, 0), 1);
    EXPECT_EQ(textOf(mem), "cdea-bcde");
    EXPECT_EQ(mem.remove(0, 9), 1);
    EXPECT_EQ(mem.getSize(), 0);
}

TEST(SMemTest, InsertAndRemoveRejectRangesOutsideTheBlock)
{
    struct Case { const char* what; int pos, len; bool insert; };
    const Case cases[] = {
        {"insert before the start", -1, 2, true},
        {"insert past the end", 5, 2, true},
        {"insert a negative length", 2, -3, true},
        {"remove before the start", -1, 2, false},
        {"remove running past the end", 3, 2, false},
        {"remove starting past the end", 5, 0, false},
        {"remove a negative count", 2, -1, false},
        {"remove a count that overflows", 1, 0x7FFFFFFF, false},
        {"insert a length whose sum overflows", 2, 0x7FFFFFFE, true},
    };
    for (const Case& c : cases) {
        SMem mem = bytesOf("abcd");
        int result = c.insert ? mem.insert(c.pos, "XY", c.len) : mem.remove(c.pos, c.len);
        EXPECT_EQ(result, 0) << c.what;
        EXPECT_EQ(textOf(mem), "abcd") << c.what;
    }
}

TEST(SMemTest, AppendTakesBytesFromInsideTheBlockAndRefusesSizesBeyondAnInt)
{
    SMem mem = bytesOf("abcd");
    EXPECT_EQ(mem.append(mem.getBuffer() + 1, 3), 1);
    EXPECT_EQ(textOf(mem), "abcdbcd");
    mem.append(mem);
    EXPECT_EQ(textOf(mem), "abcdbcdabcdbcd");

    // The sums would wrap; nothing of that size is allocated or read.
    SMem small = bytesOf("abcd");
    EXPECT_EQ(small.append("x", 0x7FFFFFFE), 0);
    EXPECT_EQ(small.ensureSize(0x7FFFFFF0, 0x100, -1), 0);
    EXPECT_EQ(textOf(small), "abcd");
}

TEST(SMemTest, FindsForwardAndBackward)
{
    SMem mem = bytesOf("abXYabXY");
    EXPECT_EQ(mem.find("XY", 2), 2);
    EXPECT_EQ(mem.find("bX", 2), 1);
    EXPECT_EQ(mem.find("Yz", 2), -1);
    EXPECT_EQ(mem.find("XY", 0), -1);
    EXPECT_EQ(bytesOf("aaab").find("ab", 2), 2) << "only at the very end";
    EXPECT_EQ(bytesOf("a").find("ab", 2), -1) << "longer than the block";

    EXPECT_EQ(mem.findReverse("XY", 2, -1), 6);
    EXPECT_EQ(mem.findReverse("XY", 2, 100), 6);
    EXPECT_EQ(mem.findReverse("XY", 2, 5), 2);
    EXPECT_EQ(mem.findReverse("XY", 2, 1), -1);
    EXPECT_EQ(mem.findReverse("ab", 2, 0), 0);
    EXPECT_EQ(mem.findReverse("XY", 0, -1), -1);
    EXPECT_EQ(bytesOf("a").findReverse("ab", 2, -1), -1);

    EXPECT_EQ(mem.replace('X', '\0'), 2);
    EXPECT_EQ(textOf(mem), std::string("ab\0Yab\0Y", 8));
    mem.fillZero();
    EXPECT_EQ(textOf(mem), std::string(8, '\0'));
}

TEST(SMemTest, HexDumpAlignsTheCharacterColumn)
{
    SMem letters = bytesOf("ABCDEFGHIJKLMNOPQRST");
    std::string expected =
        "00 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50  ABCDEFGHIJKLMNOP\r\n"
        "10 51 52 53 54 " + std::string(36, ' ') + " QRST\r\n";
    EXPECT_EQ(std::string(letters.toHexDump(16).getBuffer()), expected);

    SMem mixed = bytesOf(std::string("a \x01\xFF", 4));
    EXPECT_EQ(std::string(mixed.toHexDump(4).getBuffer()), "0 61 20 01 FF  a..\xFF\r\n");

    std::string zeroLine = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  ................\r\n";
    EXPECT_EQ(std::string(SMem(16).toHexDump(16).getBuffer()), zeroLine);
    std::string two = SMem(17).toHexDump(16).getBuffer();
    EXPECT_EQ(two, zeroLine + "10 00 " + std::string(45, ' ') + " .\r\n");

    EXPECT_EQ(SMem(0).toHexDump(16).getLength(), 0);
}

TEST(SMemTest, ToMapReadsRecordsUpToTheStopMark)
{
    SMapStringToString map;
    SMem entries = bytesOf(std::string("a=1\0b\0\0c=3\0", 11));
    EXPECT_EQ(entries.toMap(map, '\0', '=', '\0'), 2);
    ASSERT_EQ(map.getCount(), 2);
    EXPECT_EQ(std::string(map.get("a").getBuffer()), "1");
    EXPECT_EQ(map.find("b"), 1);
    EXPECT_EQ(map.get("b").getLength(), 0);

    SMapStringToString lines;
    EXPECT_EQ(bytesOf("k=v=w\nplain\ntail").toMap(lines, '\n', '=', '#'), 2) << "bytes after the last record end are dropped";
    EXPECT_EQ(std::string(lines.get("k").getBuffer()), "v=w");
    EXPECT_EQ(lines.find("tail"), -1);
}
