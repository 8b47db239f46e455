// The assistant's tree entries from the fragments of "assi_tml.htm".
#include "app/HtmlHelper.h"

#include "KIV_SYSTEM/SFileIni.h"
#include "gui/SResources.h"

void HtmlHelper::loadTemplates()
{
    SFileIni ini;
    ini.open(globalResources.getFile("assi_tml.htm"), 0, 0);
    treeEntryTemplate = ini.getSection("treeEntry");
    treeEntryTemplate.trim();
    entryFilterTemplate = ini.getSection("entryFilter");
    entryFilterTemplate.trim();
}

SString HtmlHelper::renderEntry(const SString& id, const SString& title, const SString& content, int expanded) const
{
    SString entry = treeEntryTemplate;
    entry.replace("%plusminus%", expanded ? "minus" : "plus");
    entry.replace("%entryVisibility%", expanded ? "inline" : "none");
    entry.replace("%entryContent%", content);
    entry.replace("%entryID%", id);
    entry.replace("%entryTitle%", title);
    return entry;
}
