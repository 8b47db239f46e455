// The plug-in base: block comments, the context-menu item, the answers of the base and BASIC plug-ins.
#include "FakeEditorView.h"
#include "KIV_COLOREDIT/SceLanguageBas.h"
#include "PluginFixture.h"

struct SceLanguageTest : PluginFixture {
    SceLanguage plugin;
    SceLanguageTest() { load("[setup]\r\ncommentMarkedBlockString=;\r\n", plugin); }
};

TEST_F(SceLanguageTest, SelectionEndingAtColumnZeroLeavesThatLineOut)
{
    show("0\n1\n2\n3\n4\n5\n6\n7");
    cursor.setPosition(3, 5);
    cursor.extendTo(6, 0);
    plugin.toggleBlockComment();
    EXPECT_EQ("0\n1\n2\n; 3\n; 4\n; 5\n6\n7", text());
    cursor.clearSelection();
    cursor.setPosition(3, 1);
    cursor.extendTo(6, 1);
    plugin.toggleBlockComment();
    EXPECT_EQ("0\n1\n2\n; ; 3\n; ; 4\n; ; 5\n; 6\n7", text());
}

TEST_F(SceLanguageTest, UncommentsOnlyWhenEveryLineIsCommented)
{
    show(";x\nfoo");
    cursor.extendTo(1, 3);
    plugin.toggleBlockComment();
    EXPECT_EQ("; ;x\n; foo", text());

    show(";x\n; x\n;  x");
    cursor.extendTo(2, 4);
    plugin.toggleBlockComment();
    EXPECT_EQ("x\nx\n x", text());
    EXPECT_EQ(1, view.modified);
    data.undoList.undo();
    EXPECT_EQ(";x\n; x\n;  x", text());
}

TEST_F(SceLanguageTest, WithoutSelectionTogglesCaretLine)
{
    show("a\nb");
    cursor.setPosition(1, 1);
    FakeMenu menu;
    plugin.addContextMenuItems(&menu, 0, 0, nullptr);
    ASSERT_EQ(1u, menu.items.size());
    EXPECT_EQ(sceMenuBlockComment, menu.items[0].id);
    plugin.onContextMenuCommand(sceMenuBlockComment, 0, 0, nullptr);
    EXPECT_EQ("a\n; b", text());
}

TEST_F(SceLanguageTest, BaseAnswersAndFormattingBox)
{
    SString lines = "x";
    EXPECT_EQ(-1, plugin.checkIncludeHeader(lines));
    EXPECT_EQ(-1, plugin.checkDeclarations(lines));
    EXPECT_STREQ("x", lines.getBuffer());
    EXPECT_EQ(0, plugin.formatSource(1));
    EXPECT_TRUE(view.boxes.empty());
    EXPECT_EQ(0, plugin.formatSource(0));
    ASSERT_EQ(1u, view.boxes.size());
    EXPECT_EQ("Leider steht für dieses Dateiformat keine Ausrichtfunktion zur Verfügung.|Quelltext ausrichten|64",
              view.boxes[0]);

    SceLanguageBas basic;
    EXPECT_EQ(-1, basic.checkIncludeHeader(lines));
    EXPECT_EQ(-1, basic.checkDeclarations(lines));
    EXPECT_STREQ("SceLanguageBas", basic.getClassName());
}

TEST(SceLanguage, SchemaWithoutCommentStringOffersNoToggle)
{
    SceLanguage plugin;
    plugin.loadSetup("/nonexistent/schema.syn");
    FakeMenu menu;
    plugin.addContextMenuItems(&menu, 0, 0, nullptr);
    EXPECT_TRUE(menu.items.empty());
    plugin.toggleBlockComment();
}
