// Undo: records before changes, chained steps, the step limit and the caret's return.
#include "ModelFixture.h"

struct SceUndoListTest : ModelFixture {
    // Types c at the caret as the editor does: one record, then the change.
    void type(const char* c, int kind = 1)
    {
        data.undoList.record(cursor.row, 1, 1, kind);
        SString line = data.lines.getAt(cursor.row);
        line.insert(data.lines.getAt(cursor.row).byteOffset(cursor.column), c);
        data.lines.setAt(cursor.row, line);
        cursor.setPosition(cursor.row, cursor.column + 1);
    }
};

TEST_F(SceUndoListTest, TypingOverMultiLineSelectionIsOneStep)
{
    setText("zero\none\ntwo\nthree\nfour");
    cursor.setPosition(0, 4);
    type("!");
    cursor.setPosition(1, 1);
    cursor.extendTo(3, 2);
    // Deleting the selection (kind 1), then the typed character chained to it.
    data.undoList.record(1, 3, 1, 1);
    data.lines.removeAt(2);
    data.lines.removeAt(2);
    data.lines.setAt(1, "oree");
    cursor.clearSelection();
    cursor.setPosition(1, 1);
    type("X", 2);
    EXPECT_EQ("zero!\noXree\nfour", text());
    EXPECT_EQ(1, view.modified);

    data.undoList.undo();
    EXPECT_EQ("zero!\none\ntwo\nthree\nfour", text());
    EXPECT_EQ(3, cursor.row);
    EXPECT_EQ(2, cursor.column);
    data.undoList.undo();
    EXPECT_EQ("zero\none\ntwo\nthree\nfour", text());
    EXPECT_EQ(0, cursor.row);
    EXPECT_EQ(4, cursor.column);
    data.undoList.undo();  // nothing left: text and caret stay
    EXPECT_EQ("zero\none\ntwo\nthree\nfour", text());
    EXPECT_EQ(4, cursor.column);
}

TEST_F(SceUndoListTest, InsertedLineBreaksAreRemovedAgain)
{
    setText("0\n1\n2\n3\n4\nfünf\n6");
    cursor.setPosition(5, 2);
    data.undoList.record(5, 1, 1, 1);
    data.undoList.getLast(0)->linesAfter += 2;
    data.lines.setAt(5, "fü-a");
    data.lines.insertAt(6, "b");
    data.lines.insertAt(7, "c-nf");
    EXPECT_EQ(3, data.undoList.getLast(0)->linesAfter);
    data.undoList.undo();
    EXPECT_EQ("0\n1\n2\n3\n4\nfünf\n6", text());
    EXPECT_EQ(5, cursor.row);
    EXPECT_EQ(2, cursor.column);
    for (int i = 0; i < data.lines.getCount(); ++i)
        EXPECT_EQ(1, data.lines.getAt(i).dirty);
}

TEST_F(SceUndoListTest, LimitKeepsThirtySteps)
{
    setText("");
    for (int i = 0; i < 31; ++i)
        type("x");
    EXPECT_EQ(30, data.undoList.getCount());
    for (int i = 0; i < 30; ++i)
        data.undoList.undo();
    EXPECT_EQ("x", text());
    data.undoList.undo();
    EXPECT_EQ("x", text());
    EXPECT_EQ(0, data.undoList.getCount());
}

TEST_F(SceUndoListTest, ManyChainedRecordsAreUndoneWhole)
{
    std::string original;
    for (int i = 0; i < 40; ++i)
        original += "l" + std::to_string(i) + (i < 39 ? "\n" : "");
    setText(original);
    type("a");  // an earlier step that must survive
    for (int i = 0; i < 40; ++i) {
        data.undoList.record(i, 1, 1, i == 0 ? 1 : 2);
        data.lines.setAt(i, "formatted");
    }
    data.undoList.undo();
    EXPECT_EQ("a" + original, text());
    data.undoList.undo();
    EXPECT_EQ(original, text());

    // Thirty further steps push the whole run out, never half of it.
    for (int i = 0; i < 40; ++i)
        data.undoList.record(i, 1, 1, i == 0 ? 1 : 2);
    for (int i = 0; i < 30; ++i)
        type("y");
    EXPECT_EQ(30, data.undoList.getCount());
    EXPECT_NE(2, data.undoList.getAt(0).kind);
}

TEST_F(SceUndoListTest, LoneChainedRecordIsUndoneAlone)
{
    setText("abc");
    data.undoList.record(0, 1, 1, 2);
    data.lines.setAt(0, "x");
    data.undoList.undo();
    EXPECT_EQ("abc", text());
    EXPECT_EQ(0, data.undoList.getCount());
}
