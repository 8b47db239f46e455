// The board database over a boards.xml among the resources, with option values from the user configuration, and the on-request part list.
#include "TELBO_UTILS/AvrBoardXml.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SStringList.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "TELBO_UTILS/XmlMcus.h"
#include "gui/SApplicationBasic.h"
#include "platform/UiThread.h"
#include "support/McuDatabaseFolder.h"
#include "support/TempFolder.h"
#include "xml/SXmlTag.h"

namespace {

const char* const boards = R"(<?xml version="1.0"?>
<boards>
  <board><boardId>uno</boardId><displayName>Arduino Uno</displayName>
    <options>
      <option><optId>baud</optId><aktWert>115200</aktWert></option>
      <option><optId>takt</optId><aktWert>16000000</aktWert></option>
      <option><optId></optId><aktWert>ohne Kennung</aktWert></option>
    </options></board>
  <note>kein Board</note>
  <board><boardId>mega</boardId><displayName>Arduino Mega</displayName><options/></board>
</boards>
)";

std::string text(const SString& s)
{
    return s.getBuffer();
}

class AvrBoardXmlTest : public testing::Test {
protected:
    void SetUp() override
    {
        platform::initUiThread();
        // One configuration folder for the program: the user configuration stays open.
        static TempFolder config;
        setenv("XDG_CONFIG_HOME", config.path.c_str(), 1);
        writeBytes(resourceFolder() + "boards.xml", boards);
        writeBytes(resourceFolder() + "uno.png", "png");
        ASSERT_EQ(applicationBasic.openUserConfigFile(), 1);
        applicationBasic.userConfig.setValue("boardoptions", "uno_baud", "57600");
        applicationBasic.userConfig.setValue("boardoptions", "uno_", "nie gelesen");
    }
    void TearDown() override
    {
        // Saved while its folder exists: nothing is left to save at exit.
        applicationBasic.userConfig.save();
        std::filesystem::remove(resourceFolder() + "boards.xml");
        std::filesystem::remove(resourceFolder() + "uno.png");
    }
};

}  // namespace

TEST_F(AvrBoardXmlTest, BoardsOptionsAndTemplates)
{
    AvrBoardXml list;
    ASSERT_EQ(list.loadBoardData(), 1);
    EXPECT_EQ(list.getCount(), 2);
    EXPECT_EQ(list.findBoard("mega"), 1);
    EXPECT_EQ(list.findBoard("MEGA"), -1);
    EXPECT_EQ(text(list.getBoardValue("uno", "displayName")), "Arduino Uno");
    EXPECT_EQ(text(list.getBoardValue("uno", "fehlt")), "");

    SMapStringToString options;
    EXPECT_EQ(list.getOptions("uno", options), 0);
    EXPECT_EQ(options.getCount(), 2) << "an option without id is left out";
    EXPECT_EQ(text(options.get("baud")), "57600") << "the stored value overrides aktWert";
    EXPECT_EQ(text(options.get("takt")), "16000000");
    EXPECT_EQ(list.getOptions("nano", options), -1);

    SStringList ids, names;
    EXPECT_EQ(list.getBoards(ids, names), 2);
    EXPECT_EQ(text(ids.getAt(1)), "mega");
    EXPECT_EQ(text(names.getAt(0)), "Arduino Uno");

    SMapStringToString pages;
    list.fillTemplates("%NAME%/%BOARDID%: %DISPLAYNAME% [%BILD%]", pages);
    EXPECT_EQ(text(pages.get("uno")), "uno/uno: Arduino Uno [uno.png]");
    EXPECT_EQ(text(pages.get("mega")), "mega/mega: Arduino Mega [nopic.jpg]");
    SMapStringToString named;
    named.setAt("nano", "bleibt");
    list.fillTemplates("%NAME%", named);
    EXPECT_EQ(named.getCount(), 1);
    EXPECT_EQ(text(named.get("nano")), "bleibt");
}

TEST_F(AvrBoardXmlTest, MissingFileLeavesTheListEmpty)
{
    std::filesystem::remove(resourceFolder() + "boards.xml");
    AvrBoardXml list;
    EXPECT_EQ(list.loadBoardData(), 0);
    EXPECT_EQ(list.getCount(), 0);
    SStringList ids;
    EXPECT_EQ(list.getBoardIds(ids), 0);
}

TEST(XmlMcus, LooksUpPartsOfAFileGivenByPath)
{
    TempFolder folder;
    writeBytes(folder / "parts.xml", R"(<AVR><AVRPART mcu="ATmega8" sig="9307"><ADMIN><PART_NAME>ATmega8</PART_NAME></ADMIN></AVRPART></AVR>)");
    XmlMcus parts;
    EXPECT_EQ(parts.load((folder / "fehlt.xml").c_str()), 0);
    ASSERT_GE(parts.load((folder / "parts.xml").c_str()), 1);
    EXPECT_TRUE(parts.findByMcu("atmega8")->isValid());
    EXPECT_FALSE(parts.findByMcu("ATmega16")->isValid());
    EXPECT_EQ(text(parts.getMcuName("0x1e9307")), "ATmega8");
    EXPECT_EQ(text(parts.getMcuName("07931E")), "ATmega8");
    EXPECT_EQ(text(parts.getMcuName("0X1E9307")), "");
}

// Our boards.xml: every board has an id, a name and a processor the MCU database knows.
TEST_F(AvrBoardXmlTest, ShippedBoardsNameKnownProcessors)
{
    useMcuDatabase(generatedMcuDatabase());
    const auto source = std::filesystem::path(PENDRIX_FIXTURES).parent_path().parent_path().parent_path();
    std::filesystem::copy_file(source / "resources/boards.xml", resourceFolder() + "boards.xml",
                               std::filesystem::copy_options::overwrite_existing);
    AvrBoardXml list;
    ASSERT_EQ(list.loadBoardData(), 1);
    SStringList ids;
    ASSERT_GE(list.getBoardIds(ids), 4);
    for (int i = 0; i < ids.getCount(); i++) {
        SCOPED_TRACE(text(ids.getAt(i)));
        EXPECT_FALSE(list.getBoardValue(ids.getAt(i), "displayName").isEmpty());
        SMapStringToString options;
        list.getOptions(ids.getAt(i), options);
        EXPECT_EQ(avrMcuXml.setMcu(options.get("mcu")), 1);
    }
}
