// The fuse model on small hand-made parts: names, masks, warnings, calibration entries, start
// values, read-outs and the maps it hands to the programming workflow.
#include <gtest/gtest.h>

#include "AVR_Fuses/Fuses.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "xml/SXmlData.h"

namespace {

// A part with a low, high and extended fuse and a lock byte, one option each and the body's extras.
struct PartFixture {
    SXmlData document;
    Fuses fuses;

    explicit PartFixture(const char* extra = "", const char* list = "<LIST>[LOW:HIGH:EXTENDED]</LIST>")
    {
        SString option = "<NMB_TEXT>1</NMB_TEXT><TEXT1><MASK>0x0F</MASK><VALUE>0x01</VALUE><TEXT>T</TEXT></TEXT1>";
        document.parse(SString("<AVRPART><FUSE>") + list + "<LOW>" + option + "</LOW><HIGH>" + option +
                       "</HIGH><EXTENDED>" + option + "</EXTENDED></FUSE><LOCKBIT>" + option + "</LOCKBIT>" + extra +
                       "</AVRPART>");
        EXPECT_EQ(fuses.init(document.getRoot()), 1);
    }
    FuseByte& byte(const char* memoryName) { return *fuses.fuseList.findByMemoryName(memoryName); }
};

SString keysOf(SMapStringToMem& map)
{
    SString keys;
    for (int i = 0; i < map.getCount(); ++i)
        keys += (i ? " " : "") + map.getKeyAt(i);
    return keys;
}

TEST(FusesTest, FuseListNamesTheLowFuse)
{
    const struct {
        const char* body;
        const char* lowName;
        int bytes;
    } cases[] = {
        {"<FUSE><LIST>[LOW]</LIST><LOW/></FUSE>", "fuse", 1},
        {"<FUSE><LIST>[]</LIST><LOW/></FUSE>", "fuse", 1},
        {"<FUSE><LIST>[LOW:HIGH]</LIST><LOW/><HIGH/></FUSE>", "lfuse", 2},
        {"<FUSE><LOW/><EXTENDED/></FUSE><LOCKBIT/>", "lfuse", 3},
    };
    for (const auto& c : cases) {
        SXmlData document;
        document.parse(SString("<AVRPART>") + c.body + "</AVRPART>");
        Fuses fuses;
        EXPECT_EQ(fuses.init(document.getRoot()), 1);
        ASSERT_EQ(fuses.fuseList.getCount(), c.bytes) << c.body;
        EXPECT_EQ(SString(fuses.fuseList.getAt(0).memoryName), SString(c.lowName)) << c.body;
    }
}

TEST(FusesTest, IspMasksAndWarningsReachTheirBytes)
{
    PartFixture f("<PROGRAMMING><ISPInterface>"
                  "<FuseProgMask>0xFF,0xDF</FuseProgMask>"
                  "<FuseReadMask>0x3F,,0x07</FuseReadMask>"
                  "<LockMask>0x3F</LockMask>"
                  "<FuseWarning>1,0x20,0x20,SPIEN, sonst kein ISP</FuseWarning>"
                  "<FuseWarning>3,0x01,0x00,kein Byte</FuseWarning>"
                  "<FuseWarning>2,0x04</FuseWarning>"
                  "<Other>0x00</Other>"
                  "</ISPInterface></PROGRAMMING>");
    const struct {
        const char* memoryName;
        int readMask, writeMask;
    } masks[] = {{"lfuse", 0x3F, 0xFF}, {"hfuse", 0x00, 0xDF}, {"efuse", 0x07, 0xFF}, {"lock", 0x3F, 0xFF}};
    for (const auto& m : masks) {
        EXPECT_EQ(f.byte(m.memoryName).readMask, m.readMask) << m.memoryName;
        EXPECT_EQ(f.byte(m.memoryName).writeMask, m.writeMask) << m.memoryName;
    }
    ASSERT_EQ(f.byte("hfuse").warnings.getCount(), 1);
    EXPECT_EQ(f.byte("hfuse").warnings.getAt(0).mask, 0x20);
    EXPECT_EQ(f.byte("hfuse").warnings.getAt(0).value, 0x20);
    EXPECT_EQ(SString(f.byte("hfuse").warnings.getAt(0).text), SString("SPIEN, sonst kein ISP"));
    ASSERT_EQ(f.byte("efuse").warnings.getCount(), 1);
    EXPECT_EQ(f.byte("efuse").warnings.getAt(0).mask, 0x04);
    EXPECT_TRUE(f.byte("efuse").warnings.getAt(0).text.isEmpty());
    EXPECT_EQ(f.byte("lfuse").warnings.getCount() + f.byte("lock").warnings.getCount(), 0);

    // The high fuse cannot be read: a start value shows 0xFF, a read-out is not taken.
    f.fuses.setOrgData("hfuse", "0x62", "TRUE");
    EXPECT_EQ(f.byte("hfuse").value, 0xFF);
    EXPECT_EQ(SString(f.byte("hfuse").checkState), SString("TRUE"));
    SMapStringToMem read;
    read.set("hfuse", SMem(1));
    read.set("lfuse", SMem(1));
    f.fuses.setFuses(read);
    EXPECT_EQ(f.byte("hfuse").value, 0xFF);
    EXPECT_EQ(f.byte("lfuse").value, 0x00);
    EXPECT_EQ(SString(f.byte("hfuse").checkState), SString("TRUE"));
}

TEST(FusesTest, WriteDataSetTheUncoveredBitsAndLeaveOutWhatIspCannotWrite)
{
    PartFixture f("<PROGRAMMING><ISPInterface><FuseReadMask>0x3F,0xFF,0xFF</FuseReadMask>"
                  "<FuseProgMask>0x3F,0xFF,0x00</FuseProgMask></ISPInterface></PROGRAMMING>");
    f.fuses.setValue("lfuse", "0x01");
    f.fuses.setValue("hfuse", "0x01");
    SMapStringToMem write;
    EXPECT_EQ(f.fuses.getWriteData(write), 1);
    EXPECT_EQ(keysOf(write), SString("lfuse hfuse lock"));
    EXPECT_EQ(write.get("lfuse").getAt(0), 0xC1);
    EXPECT_EQ(write.get("hfuse").getAt(0), 0x01);
    SMapStringToMem current;
    EXPECT_EQ(f.fuses.getCurrentData(current), 1);
    EXPECT_EQ(keysOf(current), SString("lfuse hfuse lock"));
    EXPECT_EQ(current.get("lfuse").getAt(0), 0x01);
}

// A start value that is no byte is not taken as 0x00: the byte is unknown, and nothing of it is
// written until a default or a read-out gives it a value.
TEST(FusesTest, StartValuesThatAreNoByteLeaveTheValueUnknown)
{
    const struct {
        const char* text;
        int value;  // -1: unknown
    } cases[] = {
        {"E1", 0xE1}, {"0xe1", 0xE1}, {"0x00E1", 0xE1}, {"1f", 0x1F},        {"0", 0},    {"", -1},   {"zz", -1},
        {"0X1F", -1}, {"0x", -1},     {"1FF", -1},      {"1000000E1", -1}, {"E1 ", -1}, {"-1", -1}, {"ä1", -1},
    };
    for (const auto& c : cases) {
        PartFixture f;
        f.fuses.setOrgData("lfuse", c.text, "FALSE");
        FuseByte& low = f.byte("lfuse");
        SMapStringToMem write;
        if (c.value >= 0) {
            EXPECT_EQ(low.value, c.value) << c.text;
            EXPECT_EQ(f.fuses.getWriteData(write), 1) << c.text;
            continue;
        }
        EXPECT_EQ(low.valueKnown, 0) << c.text;
        EXPECT_EQ(f.fuses.getWriteData(write), 0) << c.text;
        EXPECT_EQ(keysOf(write), SString("hfuse efuse lock")) << c.text;
        EXPECT_EQ(f.fuses.getCurrentData(write), 0) << c.text;
        EXPECT_EQ(f.fuses.getUnknownBytes(), SString("Low Fuse")) << c.text;
        EXPECT_GE(low.getByteTableHtml().find("(unbekannt)"), 0) << c.text;
        EXPECT_LT(low.getOptionHtml(0).find("checked"), 0) << c.text;
    }

    PartFixture byDefault;
    byDefault.fuses.setOrgData("lfuse", "zz", "FALSE");
    byDefault.fuses.setOption("Low Fuse", 0, 0);  // a click alone does not make it known
    EXPECT_FALSE(byDefault.fuses.getUnknownBytes().isEmpty());
    byDefault.fuses.setValue("lfuse", "0x62");
    EXPECT_TRUE(byDefault.fuses.getUnknownBytes().isEmpty());

    PartFixture byReadOut;
    byReadOut.fuses.setOrgData("lfuse", "", "FALSE");
    SMapStringToMem read;
    read.set("lfuse", SMem(SString("\x62")));
    byReadOut.fuses.setFuses(read);
    EXPECT_EQ(byReadOut.byte("lfuse").value, 0x62);
    EXPECT_TRUE(byReadOut.fuses.getUnknownBytes().isEmpty());
}

// What a write means for the chip: bytes equal to what was read are left out, bytes not read are
// named, and the warnings the written bytes meet are listed with their byte.
TEST(FusesTest, AWriteNamesTheBytesNotReadAndTheWarningsItMeets)
{
    PartFixture f("<PROGRAMMING><ISPInterface>"
                  // Texts are stored HTML-escaped, as the page shows them.
                  "<FuseWarning>0,0x0F,0x00,Externer Takt: ohne Takt &amp;lt;kein&amp;gt; ISP</FuseWarning>"
                  "<FuseWarning>1,0x80,0x00,RSTDISBL, danach kein ISP</FuseWarning>"
                  "<FuseWarning>1,0x20,0x20,SPIEN</FuseWarning>"
                  "</ISPInterface></PROGRAMMING>");
    for (const char* name : {"lfuse", "hfuse", "efuse", "lock"})
        f.fuses.setValue(name, "0xDF");
    SMapStringToMem read;
    read.set("lfuse", SMem(SString("\xE1")));
    read.set("hfuse", SMem(SString("\xDF")));
    f.fuses.setFuses(read);
    SMapStringToMem write;
    f.fuses.getWriteData(write);
    EXPECT_EQ(f.fuses.getUnreadBytes(write), SString("Extended Fuse, Lockbits"));
    f.fuses.leaveOutUnchanged(write);
    EXPECT_EQ(keysOf(write), SString("efuse lock"));
    EXPECT_EQ(f.fuses.getWarnings(write).getCount(), 0);

    f.fuses.setOption("Low Fuse", 0, 0);  // 0xE1 stays 0xE1
    f.fuses.setValue("hfuse", "0x5F");
    SMapStringToMem changed;
    f.fuses.getCurrentData(changed);
    f.fuses.leaveOutUnchanged(changed);
    EXPECT_EQ(keysOf(changed), SString("hfuse efuse lock"));
    EXPECT_EQ(f.fuses.getUnreadBytes(changed), SString("Extended Fuse, Lockbits"));
    EXPECT_EQ(f.fuses.getWarnings(changed).join("|"), SString("High Fuse: RSTDISBL, danach kein ISP"));

    f.fuses.setValue("lfuse", "0xE0");
    f.fuses.setValue("hfuse", "0xFF");
    SMapStringToMem locking;
    f.fuses.getCurrentData(locking);
    f.fuses.leaveOutUnchanged(locking);
    EXPECT_EQ(f.fuses.getUnreadBytes(locking), SString("Extended Fuse, Lockbits"));
    EXPECT_EQ(f.fuses.getWarnings(locking).join("|"),
              SString("Low Fuse: Externer Takt: ohne Takt <kein> ISP|High Fuse: SPIEN"));

    // A new model has read nothing.
    f.fuses.init(f.document.getRoot());
    SMapStringToMem fresh;
    f.fuses.getCurrentData(fresh);
    EXPECT_EQ(f.fuses.getUnreadBytes(fresh), SString("Low Fuse, High Fuse, Extended Fuse, Lockbits"));
}

TEST(FusesTest, CalibrationEntriesAndTheirTable)
{
    PartFixture f("<PROGRAMMING><OscCal><OCEntry>0,1 MHz</OCEntry><Other>1,2 MHz</Other><OCEntry>ohne Komma</OCEntry>"
                  "</OscCal></PROGRAMMING>");
    ASSERT_EQ(f.fuses.calibration.getCount(), 3);
    EXPECT_EQ(SString(f.fuses.calibration.getAt(1).label), SString("2 MHz"));
    EXPECT_TRUE(f.fuses.calibration.getAt(2).label.isEmpty());
    SMapStringToMem request;
    f.fuses.getRequestMap(request);
    EXPECT_EQ(keysOf(request), SString("lfuse hfuse efuse lock calibration"));
    EXPECT_EQ(request.get("calibration").getSize(), 3);

    SMapStringToMem read;
    read.set("calibration", SMem(SString("\x9A")));
    f.fuses.setFuses(read);
    EXPECT_EQ(f.fuses.calibration.getAt(0).readValue, 0x9A);
    EXPECT_EQ(f.fuses.calibration.getAt(0).value, 0x9A);
    EXPECT_EQ(f.fuses.calibration.getAt(2).value, 0);
    f.fuses.setValue("calibration", "0x55");
    EXPECT_EQ(f.fuses.calibration.getAt(0).value, 0x9A);

    SString pages = f.fuses.getPagesHtml("<%PAGENAME%>%PAGECONTENT%");
    EXPECT_GE(pages.find("<tr><td><b>OscCal 0</b> (1 MHz)<b>:&nbsp;</b></td>\r\n<td>154</td></tr>"), 0);
    EXPECT_LT(pages.find("%CALIBRATION%"), 0);

    PartFixture without("<PROGRAMMING><OscCal><Entry>0,1 MHz</Entry></OscCal></PROGRAMMING>");
    EXPECT_EQ(without.fuses.calibration.getCount(), 0);
    SMapStringToMem plain;
    without.fuses.getRequestMap(plain);
    EXPECT_EQ(keysOf(plain), SString("lfuse hfuse efuse lock"));
    EXPECT_LT(without.fuses.getPagesHtml("%PAGECONTENT%").find("CALIBRATION"), 0);
}

TEST(FusesTest, ClicksOnNoByteOrNoOptionChangeNothing)
{
    PartFixture f;
    f.fuses.setValue("lfuse", "0xE0");
    EXPECT_TRUE(f.fuses.setOption("Low Fuse", 1, 0).isEmpty());
    EXPECT_TRUE(f.fuses.setOption("Low Fuse", -1, 1).isEmpty());
    EXPECT_TRUE(f.fuses.setOption("low fuse", 0, 0).isEmpty());
    EXPECT_EQ(f.byte("lfuse").value, 0xE0);
    SString table = f.fuses.setOption("Low Fuse", 0, 0);
    EXPECT_EQ(f.byte("lfuse").value, 0xE1);
    EXPECT_EQ(table, f.byte("lfuse").getByteTableHtml());
    EXPECT_GE(f.fuses.getTabsHtml().find("<td id='Low Fuse'><table class='bytetable'"), 0);
}

// An init without a part (an unknown controller) leaves nothing of the controller before.
TEST(FusesTest, FailedInitEmptiesTheModel)
{
    PartFixture f("<PROGRAMMING><OscCal><OCEntry>0,8 MHz</OCEntry></OscCal></PROGRAMMING>");
    SXmlData empty;
    EXPECT_EQ(f.fuses.init(empty.getTag("AVRPART")), 0);
    EXPECT_EQ(f.fuses.fuseList.getCount(), 0);
    EXPECT_EQ(f.fuses.calibration.getCount(), 0);
    SMapStringToMem write;
    f.fuses.getWriteData(write);
    f.fuses.getRequestMap(write);
    EXPECT_EQ(write.getCount(), 0);
    EXPECT_EQ(f.fuses.init(nullptr), 0);
}

}  // namespace
