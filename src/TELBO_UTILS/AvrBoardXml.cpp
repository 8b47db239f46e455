// The board database.
#include "TELBO_UTILS/AvrBoardXml.h"

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SStringList.h"
#include "gui/SApplicationBasic.h"
#include "gui/SResources.h"
#include "xml/SXmlTag.h"

// The process's board list, built after the MCU database.
AvrBoardXml avrBoardXml __attribute__((init_priority(109)));

SString AvrBoardXml::boardId(int index)
{
    return getAt(index)->getChild("boardId")->getContent();
}

int AvrBoardXml::loadBoardData()
{
    const SString path = globalResources.getFile("boards.xml");
    if (path.isEmpty() || !document.load(path))
        return 0;
    for (SXmlTag* tag = document.getRoot()->getFirstChild(); tag->isValid(); tag = tag->getNextSibling())
        if (tag->getName() == "board")
            add(tag);
    applicationBasic.openUserConfigFile();
    for (int i = 0; i < getCount(); i++) {
        const SString id = boardId(i);
        SXmlTag* options = getAt(i)->getChild("options");
        for (SXmlTag* option = options->getFirstChild(); option->isValid(); option = option->getNextSibling()) {
            const SString optId = option->getChild("optId")->getContent();
            if (optId.isEmpty())
                continue;
            SXmlTag* current = option->getChild("aktWert");
            const SString value = applicationBasic.userConfig.getValue("boardoptions", id + "_" + optId,
                                                                       current->getContent());
            if (current->isValid())
                current->getContent() = value;
            debug.print("AvrBoardXml::loadBoardData(..) " + id + " optId=" + optId + "; value=" + value);
        }
    }
    return 1;
}

int AvrBoardXml::findBoard(const SString& id)
{
    for (int i = 0; i < getCount(); i++)
        if (boardId(i) == id)
            return i;
    return -1;
}

SString AvrBoardXml::getBoardValue(const SString& id, const SString& element)
{
    const int index = findBoard(id);
    if (index < 0)
        return SString();
    SXmlTag* child = getAt(index)->getChild(element);
    return child->isValid() ? child->getContent() : SString();
}

int AvrBoardXml::getOptions(const SString& id, SMapStringToString& options)
{
    const int index = findBoard(id);
    if (index < 0)
        return -1;
    SXmlTag* list = getAt(index)->getChild("options");
    for (SXmlTag* option = list->getFirstChild(); option->isValid(); option = option->getNextSibling()) {
        const SString optId = option->getChild("optId")->getContent();
        if (optId.isEmpty())
            continue;
        const SString value = option->getChild("aktWert")->getContent();
        options.setAt(optId, value);
        debug.print("AvrBoardXml::getOptions(..) optId=" + optId + ", value=" + value);
    }
    return 0;
}

int AvrBoardXml::getBoards(SStringList& ids, SStringList& names)
{
    names.removeAll();
    const int count = getBoardIds(ids);
    for (int i = 0; i < count; i++)
        names.add(getAt(i)->getChild("displayName")->getContent());
    return count;
}

int AvrBoardXml::getBoardIds(SStringList& ids)
{
    ids.removeAll();
    for (int i = 0; i < getCount(); i++)
        ids.add(boardId(i));
    return getCount();
}

SString AvrBoardXml::pictureOf(const SString& id)
{
    for (const char* extension : {".jpg", ".gif", ".png"}) {
        const SString name = id + extension;
        if (!globalResources.getFile(name).isEmpty())
            return name;
    }
    return "nopic.jpg";
}

void AvrBoardXml::fillTemplates(const SString& pageTemplate, SMapStringToString& pages)
{
    if (pages.getCount() == 0)
        for (int i = 0; i < getCount(); i++)
            pages.setAt(boardId(i), SString());
    for (int i = 0; i < pages.getCount(); i++) {
        const SString id = pages.getKeyAt(i);
        if (findBoard(id) < 0)
            continue;
        SString page = pageTemplate;
        page.replace("%NAME%", id);
        page.replace("%BOARDID%", id);
        page.replace("%DISPLAYNAME%", getBoardValue(id, "displayName"));
        page.replace("%BILD%", pictureOf(id));
        pages.getValueAt(i) = page;
    }
}
