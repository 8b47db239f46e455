// Turns what a build tool prints into table rows for the output pane, driven by a conversion schema.
#pragma once

#include "KIV_UTIL/SString.h"
#include "KIV_UTIL/SStringList.h"

// A schema (resource "output_avr_" + language + ".ini") holds the source extensions, the HTML
// templates of a file link, a title, an end and an include row, and text rules. Lines that
// begin with a source file and a line number get a "tumo:" link in front of the message.
// Tool output is outside text: it is HTML-escaped before any rule sees it, so only the
// schema's own templates and rule texts put markup into the page. User-interface thread only.
class HTMLOutputConverter {
public:
    HTMLOutputConverter();
    HTMLOutputConverter(const HTMLOutputConverter&) = delete;
    HTMLOutputConverter& operator=(const HTMLOutputConverter&) = delete;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "HTMLOutputConverter"; }
    virtual ~HTMLOutputConverter();

    // Loads the schema; 1 when loaded or already set, 0 (after an error box) when the file
    // cannot be read, which keeps the templates and rules loaded before.
    int init(const SString& schemaName);
    // The HTML of one piece of output: lines separated by "\n", with or without "\r".
    SString makeHtml(SString text);
    // Applies the rules to every line in turn; a "delete" removes the line from the list.
    static void applyConversions(SStringList& lines, SStringList& rules);
    // Where a reference to a source file (a name with one of the extensions, or of at most
    // four characters when there are none) begins on the line, and its parts; -1 when there
    // is none. pattern is matched behind the extension: "z" reads a line number, "*" skips up
    // to the next pattern character, any other character must stand there.
    static int findFileAndLine(const SString& line, const SString& pattern, SString& before, SString& after,
                               SString& fileWithPath, SString& fileName, SString& lineNumber,
                               SStringList& extensions);

    const SString& getSchemaFile() const { return aktSchemeFile; }

private:
    SString rowOf(const SString& line, SString& lastFileCell);

    SStringList extensions;
    SString linkTemplate;
    SString titleTemplate;
    SString endTemplate;
    SString includeTemplate;
    SStringList conversions;
    SString aktSchemeFile;
};
