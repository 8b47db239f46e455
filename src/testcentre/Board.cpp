// The board picture: loading it and reading its connector map.
#include "testcentre/Board.h"

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileIni.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "gui/SResources.h"

Board::Board()
{
    SImageControl::setBackgroundColor(0xFFFFFF);
}

int Board::loadImage(const SString& name)
{
    const int loaded = SImageControl::loadImage(name);
    setStretch(0);
    setProportional(1);
    setTransparentColor(-2);
    setAlign(IMAGE_ALIGN_HCENTER | IMAGE_ALIGN_VCENTER);
    pictureName = name;
    // Without a ".", the cut at -1 keeps all but the last character.
    const int dot = name.findReverse('.');
    fillMap(name.left(dot >= 0 ? dot : name.getLength() - 1) + ".ini");
    return loaded;
}

void Board::fillMap(const SString& iniName)
{
    debug.print("fillMap");
    connectors.removeAll();
    SFileIni file;
    const SString path = globalResources.getFile(iniName);
    if (path.isEmpty() || !file.open(path, 0, 1))
        return;
    SMapStringToString lines;
    file.readSection("Schaltung", lines, 1);
    for (int i = 0; i < lines.getCount(); ++i) {
        SPoint point;
        point.parse(lines.getValueAt(i), ",");
        SString key = lines.getKeyAt(i);
        key.toLower();
        connectors.setAt(key, point);
    }
}
