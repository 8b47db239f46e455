// One fuse byte on small hand-made elements: option clicks, option lines and groups, its page
// with the ISP notes, and the bit table's names.
#include <gtest/gtest.h>

#include "AVR_Fuses/FuseByte.h"
#include "xml/SXmlData.h"

namespace {

// A byte element with options of the given masks and values and n bit names B0, B1, ...
struct ByteFixture {
    SXmlData document;
    FuseByte byte;

    ByteFixture(std::initializer_list<std::pair<int, int>> options, int bitNames = 0, const char* name = "LOW")
    {
        SString xml = SString("<") + name + "><NMB_TEXT>" + SString::fromInt(int(options.size())) + "</NMB_TEXT>";
        int i = 0;
        for (auto [mask, value] : options) {
            ++i;
            xml.appendFormat("<TEXT%d><MASK>0x%02X</MASK><VALUE>0x%02X</VALUE><TEXT>Option %d</TEXT></TEXT%d>", i, mask,
                             value, i, i);
        }
        xml.appendFormat("<NMB_FUSE_BITS>%d</NMB_FUSE_BITS>", bitNames);
        for (int bit = 0; bit < bitNames; ++bit)
            xml.appendFormat("<FUSE%d><NAME>B%d</NAME><TEXT>Bit %d</TEXT></FUSE%d>", bit, bit, bit, bit);
        xml += SString("</") + name + ">";
        document.parse(xml);
        byte.displayName = "Low Fuse";
        byte.init(document.getRoot());
    }
};

TEST(FuseByteTest, OptionClicksAndTheirLines)
{
    ByteFixture f({{0x0F, 0x01}, {0x30, 0x10}, {0x40, 0x00}});
    EXPECT_EQ(f.byte.configsMask, 0x7F);
    f.byte.value = 0xE1;
    SString line = f.byte.getOptionHtml(0);
    EXPECT_GE(line.find("checked='checked'"), 0);
    EXPECT_GE(line.find("title='xxxx0001'"), 0);
    EXPECT_GE(line.find("name='gr_Low Fuse|15' id='Low Fuse|0'"), 0);
    EXPECT_GE(line.find("location.href=\"kiv:setFuse:Low Fuse|0\""), 0);
    EXPECT_LT(f.byte.getOptionHtml(1).find("checked"), 0);

    EXPECT_EQ(f.byte.setOption(1, 0), 1);  // radio: the masked bits take the value
    EXPECT_EQ(f.byte.value, 0xD1);
    f.byte.value = 0xE1;
    f.byte.setOption(2, 1);  // check box: the bits flip
    EXPECT_EQ(f.byte.value, 0xA1);

    // An index that names no option (it comes from a clicked link) changes nothing.
    for (int index : {-1, 3, 1000}) {
        EXPECT_EQ(f.byte.setOption(index, 0), 0);
        EXPECT_EQ(f.byte.setOption(index, 1), 0);
        EXPECT_TRUE(f.byte.getOptionHtml(index).isEmpty());
    }
    EXPECT_EQ(f.byte.value, 0xA1);
}

// A bit that ISP cannot write (SPIEN) keeps its value: a click leaves it, and an option of such
// bits alone shows disabled.
TEST(FuseByteTest, BitsIspCannotWriteTakeNoClick)
{
    ByteFixture f({{0x20, 0x00}, {0x06, 0x04}, {0x26, 0x26}});
    f.byte.writeMask = 0xDF;
    f.byte.value = 0xD9;
    EXPECT_EQ(f.byte.setOption(0, 1), 1);
    EXPECT_EQ(f.byte.value, 0xD9);
    SString locked = f.byte.getOptionHtml(0);
    EXPECT_GE(locked.find("checked='checked' disabled name="), 0);
    EXPECT_GE(locked.find(">Option 1 (per ISP nicht änderbar)</label>"), 0);
    EXPECT_LT(f.byte.getOptionHtml(1).find("disabled"), 0);
    EXPECT_LT(f.byte.getOptionHtml(2).find("disabled"), 0);
    f.byte.setOption(1, 0);
    EXPECT_EQ(f.byte.value, 0xDD);
    f.byte.setOption(2, 0);  // of its bits only those ISP writes
    EXPECT_EQ(f.byte.value, 0xDF);
}

TEST(FuseByteTest, NeighbouringOptionsOfOneMaskAreOneRadioGroup)
{
    ByteFixture f({{0x0F, 0x01}, {0x0F, 0x02}, {0x30, 0x10}, {0x0F, 0x03}});
    f.byte.displayName = "High Fuse";
    SString page = f.byte.getPageHtml("[%PAGENAME%|%FUSE_CHK_ID%|%FUSE_CHECKED%]%PAGECONTENT%");
    EXPECT_EQ(page.left(page.find(']') + 1), SString("[High Fuse|high_fuse_chk_id|]"));
    int radios = 0, boxes = 0;
    for (int at = page.find("type='"); at >= 0; at = page.find("type='", at + 1))
        (page.mid(at, 11) == "type='radio" ? radios : boxes) += 1;
    EXPECT_EQ(radios, 2);
    EXPECT_EQ(boxes, 2);
    EXPECT_GE(page.find("type='checkbox' title='High Fuse|3'"), 0);
    EXPECT_GE(page.find("type='checkbox' title='High Fuse|2'"), 0);
    EXPECT_LT(page.find("%CALIBRATION%"), 0);

    f.byte.checkState = "TRUE";
    EXPECT_GE(f.byte.getPageHtml("%FUSE_CHECKED%%PAGECONTENT%").find("checked='checked'<br>"), 0);
}

TEST(FuseByteTest, PagesOfBytesWithoutOptionsAndIspNotes)
{
    const char* pageTemplate = "%PAGENAME%:%FUSE_CHK_ID%:%PAGECONTENT%";
    ByteFixture none({});
    none.byte.displayName = "High Fuse";
    EXPECT_TRUE(none.byte.getPageHtml(pageTemplate).isEmpty());
    none.byte.displayName = "Low Fuse";
    EXPECT_EQ(none.byte.getPageHtml(pageTemplate), SString("Low Fuse:low_fuse_chk_id:<br>%CALIBRATION%<br>"));

    ByteFixture f({{0x01, 0x00}});
    f.byte.displayName = "Extended Fuse";
    f.byte.readMask = 0;
    f.byte.writeMask = 0;
    EXPECT_EQ(f.byte.getPageHtml(pageTemplate),
              SString("Extended Fuse:%FUSE_CHK_ID%:<font style='color:red;'><b>Dieses Fuse-Byte kann per "
                      "ISP-Programmierung nicht gelesen oder geschrieben werden.</b></font>"));
    f.byte.writeMask = 0xFF;
    SString page = f.byte.getPageHtml(pageTemplate);
    EXPECT_GE(page.find("nicht gelesen werden.</b></font><br>\r\n<br>\r\n<input"), 0);
    f.byte.readMask = 0xFF;
    f.byte.writeMask = 0;
    EXPECT_GE(f.byte.getPageHtml(pageTemplate).find("nicht geschrieben werden."), 0);
}

TEST(FuseByteTest, BitTableNamesTheOptionBitsFromTheTop)
{
    ByteFixture eight({{0x0F, 0x00}}, 8);
    eight.byte.value = 0xE1;
    SString table = eight.byte.getByteTableHtml();
    EXPECT_GE(table.find("<b>Low&nbsp;Fuse</b>&nbsp;(0xE1)"), 0);
    EXPECT_GE(table.find("<td id='id_B7'  title='B7:Bit 7'>0</td>\r\n<td id='id_B6'"), 0);  // bit 3
    EXPECT_GE(table.find("<td id='id_B4'  title='B4:Bit 4'>1</td>"), 0);                   // bit 0
    EXPECT_GE(table.find("<td id='' class='disabled' title='unbenutzt'>1</td>"), 0);

    ByteFixture six({{0xFF, 0x00}}, 6);
    six.byte.value = 0x00;
    table = six.byte.getByteTableHtml();
    EXPECT_GE(table.find("title='B5:Bit 5'>0</td>\r\n<td id='id_B4'"), 0);  // bit 7 takes the last name
    EXPECT_GE(table.find("<td id='id_unbekannt'  title='unbekannt'>0</td>\r\n<td id='id_unbekannt'"), 0);

    ByteFixture many({{0xFF, 0x00}}, 12);
    EXPECT_EQ(many.byte.bitNames.getCount(), 8);
}

TEST(FuseByteTest, OptionTextsLoseTheirBracketedBits)
{
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {
        {"Int. RC Osc. 8 MHz; [CKSEL=0010 SUT=10]", "Int. RC Osc. 8 MHz"},
        {"[BOOTSZ=00]; Boot Flash size=1024 words", "Boot Flash size=1024 words"},
        {"Brown-out detection disabled;", "Brown-out detection disabled"},
        {"  plain  ", "plain"},
    };
    for (const auto& c : cases) {
        SXmlData document;
        document.parse(SString("<LOW><NMB_TEXT>1</NMB_TEXT><TEXT1><MASK>1</MASK><TEXT>") + c.stored +
                       "</TEXT></TEXT1></LOW>");
        FuseByte byte;
        byte.init(document.getRoot());
        EXPECT_EQ(SString(byte.configs.getAt(0).text), SString(c.shown)) << c.stored;
    }
}

}  // namespace
