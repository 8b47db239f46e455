// Open-history entries: the path and the editor state told apart by the state's form.
#include "KIV_SYSTEM/SHistoryEntry.h"

#include "KIV_UTIL/SRegExp.h"

namespace {

const char editorState[] = "%^(?:-?[0-9]+;){7}(?:-?[0-9]+,-?[0-9]+,-?[0-9]+(?:'-?[0-9]+,-?[0-9]+,-?[0-9]+)*)?;$%D";

}  // namespace

void SHistoryEntry::split(const SString& entry, SString& path, SString& state)
{
    const int equals = entry.findReverse('=');
    SRegExp form;
    if (equals >= 0 && form.findOne(entry.mid(equals + 1), editorState, 0) == 0) {
        path = entry.left(equals);
        state = entry.mid(equals + 1);
    } else {
        path = entry;
        state = "";
    }
}

SString SHistoryEntry::pathOf(const SString& entry)
{
    SString path, state;
    split(entry, path, state);
    return path;
}
