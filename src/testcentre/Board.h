// The picture of the microcontroller board in the test window, with the positions of its named connectors.
#pragma once

#include "gui/SImageControl.h"
#include "testcentre/MapStringToPoint.h"

// The connector file is the picture's name with ".ini" in place of its extension; its section
// [Schaltung] holds one line "name=x,y" per connector, in pixels of the picture.
class Board : public SImageControl {
public:
    Board();
    const char* className() const override { return "Board"; }
    ~Board() override = default;

    // The picture, unscaled, centred, its top-left pixel's colour transparent, and its connectors.
    int loadImage(const SString& name);
    // A missing file or section leaves the map empty; names are stored lower-cased.
    void fillMap(const SString& iniName);

    MapStringToPoint connectors;
    SString pictureName;
};
