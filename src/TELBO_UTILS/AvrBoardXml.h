// The board database over boards.xml: ids, display names, pictures and options whose values the user configuration can override.
#pragma once

#include "KIV_UTIL/SString.h"
#include "KIV_UTIL/TypedList.h"
#include "xml/SXmlFile.h"

class SMapStringToString;
class SStringList;
class SXmlTag;

// The list holds the board elements of the document; it owns its cells, the document owns
// the tags. Used on the user-interface thread only.
class AvrBoardXml : public TypedList<SXmlTag*> {
public:
    AvrBoardXml() = default;
    const char* className() const override { return "AvrBoardXml"; }
    ~AvrBoardXml() override = default;

    // 1 when boards.xml was loaded; stored option values ("boardoptions", board id + "_" +
    // option id) replace the options' aktWert.
    int loadBoardData();
    // Index of the first board with exactly that id; -1 when none.
    int findBoard(const SString& boardId);
    // The content of that child of the board; "" when the board or the child is missing.
    SString getBoardValue(const SString& boardId, const SString& element);
    // Sets options[optId] = aktWert for each option with an id; -1 for an unknown board, else 0.
    int getOptions(const SString& boardId, SMapStringToString& options);
    int getBoards(SStringList& ids, SStringList& names);
    int getBoardIds(SStringList& ids);
    // Fills a copy of the template per board named by a key of pages (every board when pages
    // is empty): %NAME% and %BOARDID%, %DISPLAYNAME%, %BILD% (the picture's resource name).
    void fillTemplates(const SString& pageTemplate, SMapStringToString& pages);

    SXmlFile document;

private:
    SString boardId(int index);
    SString pictureOf(const SString& boardId);
};

// The process's board list.
extern AvrBoardXml avrBoardXml;
