// The board picture: the program's picture with its connector file, and the reading rules of connector files.
#include "PageFixture.h"

#include <fstream>

#include "gui/SResources.h"
#include "testcentre/Board.h"

namespace {

class BoardTest : public PageFixture {
protected:
    // Writes a file into the resource folder.
    static void resource(const std::string& name, const std::string& text)
    {
        std::ofstream(program->path() + "/KIV-Resourcen/" + name, std::ios::binary) << text;
    }
    std::string connectors(Board& board)
    {
        std::string text;
        for (int i = 0; i < board.connectors.getCount(); ++i) {
            const SPoint& p = board.connectors.getValueAt(i);
            text += std::string(board.connectors.getKeyAt(i).getBuffer()) + "=" + std::to_string(p.x) + "," +
                    std::to_string(p.y) + " ";
        }
        return text;
    }
};

}  // namespace

TEST_F(BoardTest, TheProgramsPictureComesWithItsConnectors)
{
    copySourceImages();
    const std::string source = std::string(PENDRIX_SOURCE_DIR) + "/resources/";
    std::ifstream ini(source + "platine.ini", std::ios::binary);
    resource("platine.ini", std::string(std::istreambuf_iterator<char>(ini), std::istreambuf_iterator<char>()));
    ASSERT_TRUE(frame.create(nullptr));
    Board board;
    board.createCtrl(&frame, "", 10, 40, 300, -40, 0);
    ASSERT_EQ(board.loadImage("platine.bmp"), 1);
    EXPECT_EQ(std::string(board.pictureName.getBuffer()), "platine.bmp");
    EXPECT_EQ(board.connectors.getCount(), 29);
    for (const char* name : {"pb0", "pc5", "pd7", "rxd", "txd", "vcc", "gnd"}) {
        const SPoint p = board.connectors.get(name);
        EXPECT_TRUE(p.x >= 0 && p.x < 300 && p.y >= 0 && p.y < 400) << name << " lies in the picture";
    }
    EXPECT_EQ(board.connectors.get("PB0").x, -1) << "names are stored in lower case";
    xinput::settle();
    xinput::screenshot(frame.handle, "platine");
}

TEST_F(BoardTest, ConnectorFilesAreReadLineByLine)
{
    resource("karte.ini", "; Kommentar\r\n[Andere]\r\nX1=1,1\r\n[Schaltung]\r\nPB0=10,20\r\n; pc1=5,5\r\n"
                          "ohneKomma=7\r\nkeineZahl=abc,0x10\r\nPB0 = 11 , 22\r\nLed=0x1F,3\r\n");
    Board board;
    board.fillMap("karte.ini");
    EXPECT_EQ(connectors(board), "pb0=11,22 ohnekomma=7,0 keinezahl=0,16 led=31,3 ");
    board.fillMap("fehlt.ini");
    EXPECT_EQ(board.connectors.getCount(), 0) << "a missing file empties the map";
    EXPECT_EQ(board.connectors.get("pb0").y, -1);

    resource("karteX.ini", "[Schaltung]\r\nA=1,2\r\n");
    resource("karte.bmp", "kein Bild");
    board.loadImage("karteX");
    EXPECT_EQ(connectors(board), "pb0=11,22 ohnekomma=7,0 keinezahl=0,16 led=31,3 ")
        << "without a dot the last character goes: karte.ini";
    board.fillMap("karteX.ini");
    EXPECT_EQ(connectors(board), "a=1,2 ");
    board.loadImage("karte.bmp");
    EXPECT_EQ(connectors(board), "pb0=11,22 ohnekomma=7,0 keinezahl=0,16 led=31,3 ")
        << "a picture that cannot be loaded still reads its connectors";
}
