// The resources object: archive extraction, resource lookup, resource.ini records and the skinned-control styles.
#include "gui/SResources.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>
#include <string>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFile.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_SYSTEM/SMem.h"
#include "KIV_SYSTEM/SSystem.h"
#include "KIV_UTIL/SError.h"
#include "KIV_UTIL/SLanguage.h"
#include "KIV_UTIL/SLanguageFile.h"
#include "KIV_UTIL/STime.h"
#include "gui/ResourceArchiveFormat.h"

// Turns resource names into file paths and style names into style texts. init() tries to unpack
// the archive into a temporary directory and otherwise works with directories on disk;
// archiveInUse keeps that choice for the later lookups, the saving of resource.ini and the
// clean-up. The two ini files are found through the same getFile() that callers use, and the
// styles are then built from controlpos.ini. The program directory and the archive path must be
// set before init(), which reads both.
char resourceArchiveMarker[12] = "kivArchiv:1";

// Made after the timer list, before the colour map.
SResources globalResources __attribute__((init_priority(105)));

namespace {

const char* const ownDirectoryName = "KIV-Resourcen";

int readValue(SFile& file, unsigned int& value)
{
    unsigned char bytes[4];
    if (file.read(reinterpret_cast<char*>(bytes), 4) != 4)
        return 0;
    // The lowest byte comes first: 10 02 00 00 in hex is 0x210, or 528. The top byte is made
    // unsigned before the shift, because a value of 128 or more would not fit a signed int.
    value = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<unsigned int>(bytes[3]) << 24);
    return 1;
}

void createFileIfMissing(const SString& path, const char* content)
{
    // An existing file is left alone, so settings already stored in it survive the next start.
    if (!SFileFind::exists(path))
        SFile::writeFile(path, SString(content));
}

void showError(const SString& text)
{
    error.show(text, 0, "Fehler !", MB_ICONERROR);
}

// The notice for a lookup made before init(); advice is its closing sentence.
void showTooEarly(const char* function, const SString& name, const char* advice)
{
    showError(SString("Die Funktion SResources::") + function + "(\"" + name +
              "\") kann erst nach der Initialisierung des globalResources-Objektes verwendet werden.\r\n" + advice);
}

}  // namespace

SResources::SResources() : archiveKey(resourceArchive::key) {}

SResources::~SResources()
{
    removeExtracted();
    // In archive mode the file behind resourceIni was the extracted copy, which has just been
    // deleted.
    if (!archiveInUse && resourceIni.isOpen())
        resourceIni.save();
}

// ---- the archive

int SResources::readArchive()
{
    // Index 10 is the eleventh and last character. It is '1' in the marker above, so the archive
    // is tried; with '0' the method returns without a message and init() goes on in directory
    // mode.
    if (resourceArchiveMarker[10] == '0')
        return 0;
    SFile archive;
    SFile extracted;
    SString failure;
    int complete = 0;
    int tooLong = 0;
    int size = 0;
    int trailerEnd = 0;
    if (!archive.open(archivePath, "rb", 0)) {
        failure = archive.getErrorText();
    } else {
        size = archive.getSize();
        int blocksStart = 0;
        // The steps must run in this order, and the first failure stops the chain. findTrailer
        // supplies trailerEnd, findBlocks needs it to find blocksStart and leaves the file
        // positioned there, and extractEntries reads on from that place up to where the trailer
        // begins.
        complete = findTrailer(archive, size, failure, trailerEnd, tooLong) &&
                   findBlocks(archive, size, trailerEnd, failure, blocksStart) &&
                   extractEntries(archive, blocksStart, trailerEnd - resourceArchive::trailerLength, failure,
                                  extracted);
    }
    if (complete) {
        // getFile() finds extracted files through its map, not through this path. The entry is
        // needed by loadLanguage(), which searches the resource paths.
        addResourcePath(tempDirectory);
        // Bytes after the trailer only cause a notice, and the archive is used all the same. With
        // a size of 5010 and a trailer ending at 5000, the text reports 10 bytes.
        if (tooLong) {
            SString text("Fehler beim Lesen der Resourcen.\r\nDie Datei ist um ");
            text += size - trailerEnd;
            text += " Byte zu groß, Ursache kann ein Virenbefall sein.";
            showError(text);
        }
    } else {
        // What a damaged archive left behind must not be served.
        removeExtracted();
        showError(SString("Fehler beim Lesen der Resourcen.\r\n") + failure + "\r\n" + archive.getErrorText() + "\r\n" +
                  extracted.getErrorText());
    }
    archive.close();
    return complete;
}

int SResources::findTrailer(SFile& archive, int size, SString& failure, int& trailerEnd, int& tooLong)
{
    const int tagLength = resourceArchive::tagLength;
    const int trailerLength = resourceArchive::trailerLength;
    // In the normal case the trailer is the very end of the file, and reading its tag is enough.
    // Only when that fails is the whole file loaded and searched.
    if (size >= trailerLength && archive.seek(size - trailerLength, 0) &&
        archive.readString(tagLength) == resourceArchive::trailerTag) {
        trailerEnd = size;
        return 1;
    }
    failure = "Ressourcen-Endekennung nicht vorhanden.";
    SMem whole(size);
    if (size <= 0 || !archive.seek(0, 0) || archive.read(reinterpret_cast<char*>(whole.getBuffer()), size) != size)
        return 0;
    // The search runs backwards, so the tag nearest the end counts if the same bytes also occur
    // earlier.
    int found = whole.findReverse(resourceArchive::trailerTag, tagLength, size);
    // A hit at offset 0 would leave no room for blocks before it, and one too close to the end
    // belongs to a trailer that is cut off.
    if (found <= 0 || found + trailerLength > size)
        return 0;
    trailerEnd = found + trailerLength;
    tooLong = 1;
    return 1;
}

int SResources::findBlocks(SFile& archive, int size, int trailerEnd, SString& failure, int& blocksStart)
{
    unsigned int start = 0;
    // The last four bytes of the trailer hold the offset at which the archive's opening tag lies.
    if (!archive.seek(trailerEnd - 4, 0) || !readValue(archive, start)) {
        failure = "Konnte Startoffset nicht lesen.";
        return 0;
    }
    if (start < 100 || start > static_cast<unsigned int>(size))
        return 0;
    if (!archive.seek(static_cast<int>(start), 0) ||
        archive.readString(resourceArchive::tagLength) != resourceArchive::magic)
        return 0;
    unsigned int header = 0, first = 0, second = 0;
    // The sums are made in 64 bits: a header length near the top of the unsigned range could wrap
    // round in 32 bits and pass the comparison below.
    const int64_t blocksEnd = trailerEnd - resourceArchive::trailerLength;
    const int64_t headerEnd = int64_t(start) + resourceArchive::tagLength;
    if (!readValue(archive, header) || !readValue(archive, first) || !readValue(archive, second) ||
        header < 8 || headerEnd + header > blocksEnd) {
        failure = "Ressourcen-Kopf beschädigt.";
        return 0;
    }
    // The header length counts from the end of the opening tag. If the tag ends at 5012 and the
    // length is 40, the blocks begin at 5052.
    blocksStart = static_cast<int>(headerEnd + header);
    // The header may be longer than the values read from it, so the file is moved to the first
    // block explicitly.
    return archive.seek(blocksStart, 0);
}

// Reads the blocks one after another and writes each entry to a file of its own. An entry is an id
// byte, a four-byte name length, the name, a four-byte data length and the data. Any return of 0
// may leave a directory and some files behind; readArchive() then removes them.
int SResources::extractEntries(SFile& archive, int blocksStart, int blocksEnd, SString& failure, SFile& extracted)
{
    SString pattern = SFileSystem::getTempPath();
    if (pattern.isEmpty()) {
        failure = "Das temporäre Verzeichnis ist nicht verfügbar.";
        return 0;
    }
    pattern.appendFormat("_tmpKivRes%lld_XXXXXX", static_cast<long long>(std::time(nullptr)));
    // mkdtemp replaces the six X in place and so needs a buffer it may write to.
    std::string directory(pattern.getBuffer());
    // mkdtemp makes a directory of a name nobody else holds, readable by this user only.
    if (!mkdtemp(directory.data())) {
        failure = SString("Fehler beim Anlegen des Verzeichnisses: ") + pattern + "\r\n" + SSystem::getErrorText(errno);
        return 0;
    }
    // Stored before the first entry is read, so that removeExtracted() finds the directory if a
    // later step fails.
    tempDirectory = directory.c_str();

    // Counts the file offset alongside the reads, in 64 bits so that adding an unsigned length
    // cannot wrap.
    int64_t position = blocksStart;
    for (;;) {
        unsigned char id = 0;
        if (archive.read(reinterpret_cast<char*>(&id), 1) != 1) {
            failure = "Fehler beim Lesen der Kennung";
            return 0;
        }
        position += 1;
        if (id == resourceArchive::endBlock) {
            // The end id has to be the very byte at which the trailer begins. With a trailer at
            // 9000, position is 9001 once the id is read, and 9001 - 1 matches; an end id met
            // earlier means damaged blocks.
            if (position - 1 != blocksEnd) {
                failure = "Ressourcen-Endekennung an falscher Stelle.";
                return 0;
            }
            return 1;
        }
        if (id != resourceArchive::entryBlock) {
            failure.format("unbekannte Blockkennung: %d", id);
            return 0;
        }
        // Lengths are checked against the blocks' end before anything is read or allocated.
        unsigned int nameLength = 0;
        if (!readValue(archive, nameLength) || position + 4 + nameLength > blocksEnd) {
            failure = "Fehler beim Lesen der Namens-Länge";
            return 0;
        }
        // Moves past the length field and the name together: with the id at 5052, position was
        // 5053, and a name of 8 characters takes it to 5065.
        position += 4 + nameLength;
        std::string name(nameLength, '\0');
        if (archive.read(name.data(), static_cast<int>(nameLength)) != static_cast<int>(nameLength)) {
            failure = "Fehler beim Lesen des Namens";
            return 0;
        }
        unsigned int dataLength = 0;
        if (!readValue(archive, dataLength)) {
            failure = "Fehler beim Lesen der Daten-Länge";
            return 0;
        }
        position += 4;
        SString entryName;
        entryName.assign(name.data(), static_cast<int>(name.size()));
        // The name becomes part of a path below, so it has to pass this check before any file is
        // created from it.
        if (!resourceArchive::isPlainName(name)) {
            failure = SString("ungültiger Eintragsname: ") + entryName;
            return 0;
        }
        if (position + dataLength > blocksEnd) {
            failure.format("Fehler beim Lesen der Daten: %s %u", entryName.getBuffer(), dataLength);
            return 0;
        }
        position += dataLength;
        // An empty entry still gets a one-byte buffer and becomes an empty file. With nothrow, a
        // lack of memory ends in the message below instead of an exception.
        std::unique_ptr<char[]> data(new (std::nothrow) char[dataLength > 0 ? dataLength : 1]);
        if (!data) {
            failure.format("Speicheranforderung schlug fehl: %u", dataLength);
            return 0;
        }
        // The cast keeps the value, because the length was checked against blocksEnd, which is
        // itself an int.
        const int length = static_cast<int>(dataLength);
        if (archive.read(data.get(), length) != length) {
            failure.format("Fehler beim Lesen der Daten: %s %u", entryName.getBuffer(), dataLength);
            return 0;
        }
        // The data is stored XORed with a single key byte, and applying the same byte again
        // restores it.
        for (int i = 0; i < length; ++i)
            data[i] = static_cast<char>(data[i] ^ archiveKey);
        SString path = tempDirectory + "/" + entryName;
        // Noted before the write, so that a half-written file is removed with the rest.
        extractedFiles.setAt(entryName, path);
        if (!extracted.create(path, 0)) {
            failure = SString("Fehler beim Anlegen des Tempfiles: ") + path;
            return 0;
        }
        if (!extracted.write(data.get(), length)) {
            failure = SString("Fehler beim Schreiben des Tempfiles: ") + path;
            return 0;
        }
        // The same SFile object is used for the next entry, so it is closed first.
        extracted.close();
    }
}

void SResources::removeExtracted()
{
    // The files go first, because rmdir removes only an empty directory.
    for (int i = 0; i < extractedFiles.getCount(); ++i)
        unlink(extractedFiles.getValueAt(i));
    extractedFiles.removeAll();
    if (!tempDirectory.isEmpty())
        rmdir(tempDirectory);
    // With the list and the name cleared, a further call does nothing. That matters because
    // init(), a failed readArchive() and the destructor all call this method.
    tempDirectory = "";
}

// ---- start

SString SResources::ownResourceDirectory() const
{
    // Callers test for the empty result and then leave out the program's own directory.
    if (programDirectory.isEmpty())
        return SString();
    SString directory = programDirectory;
    // "/opt/app" and "/opt/app/" both lead to "/opt/app/KIV-Resourcen".
    if (!directory.endsWith("/"))
        directory += "/";
    return directory + ownDirectoryName;
}

void SResources::init()
{
    // A second start serves the new program folder alone: nothing found for an earlier one stays.
    removeExtracted();
    resourcePaths.removeAll();
    styles.removeAll();
    // Has to be set before the ini files are opened, because openIni() goes through getFile(),
    // which otherwise shows the notice about a call made too early.
    initialised = 1;
    archiveInUse = readArchive();
    // readArchive() returns 0 or 1, so the layouter is allowed exactly when the directories on
    // disk are in use.
    layouterAllowed = 1 - archiveInUse;
    SString ownDirectory = ownResourceDirectory();
    if (!ownDirectory.isEmpty()) {
        if (!archiveInUse) {
            if (!SFileFind::exists(ownDirectory))
                SFileSystem::createDirectory(ownDirectory, 0);
            createFileIfMissing(ownDirectory + "/controlpos.ini", "\r\n");
            createFileIfMissing(ownDirectory + "/resource.ini", "[StandardResourcePath]\r\n");
        }
        // In directory mode this is the first path added, so a file here wins over one of the same
        // name in the directories from resource.ini.
        addResourcePath(ownDirectory);
    }

    // resource.ini must be open before the remaining directories are known, since it lists them.
    // In directory mode it is therefore looked for in the program's own directory.
    openIni(resourceIni, "resource.ini");
    SStringList keys;
    SStringList directories;
    resourceIni.readSection("StandardResourcePath", keys, &directories, 1);
    for (int i = 0; i < directories.getCount(); ++i) {
        SString directory = directories.getAt(i);
        if (directory.isEmpty())
            continue;
        // A relative entry means a folder beside the program, not one below the working directory.
        if (!directory.startsWith("/"))
            directory = SFileSystem::getFullPath(programDirectory + "/" + directory);
        addResourcePath(directory);
    }
    openIni(controlPositions, "controlpos.ini");
    // Comes last because the style sections are read from controlPositions, opened just above.
    buildStyles();
}

void SResources::openIni(SFileIni& ini, const char* name)
{
    SString path = getFile(name);
    // The extracted copy is thrown away at exit, so changes to it are never written.
    if (!ini.open(path, 0, archiveInUse))
        showError(SString("Fehler: ") + name + " konnte nicht verwendet werden.\r\n" + path);
}

// ---- lookup

SString SResources::getFile(const SString& name)
{
    // The notice does not end the call; the lookup continues with whatever paths have been added
    // so far.
    if (!initialised)
        showTooEarly("getFile", name,
                     "Sie sollten sie z.B. nicht im Konstrukor des Main-Fensters sondern besser in onPreCreateWindow() "
                     "verwenden.");
    SString lower = name;
    lower.toLower();
    if (archiveInUse) {
        SString path;
        if (extractedFiles.lookup(lower, path))
            return path;
        // In archive mode the resource directories are not searched: a name that was not extracted
        // is found only as an absolute path.
        return explicitPath(name);
    }
    // Both spellings are tried in one directory before the next is searched. "Logo.BMP" is looked
    // for as given, then as "logo.bmp", and the first hit ends the search.
    for (int i = 0; i < resourcePaths.getCount(); ++i) {
        SString directory = resourcePaths.getAt(i) + "/";
        // The archive stores lower-case names; files on disk may be asked for in any case.
        SString path = directory + name;
        if (!SFileFind::exists(path) && lower != name)
            path = directory + lower;
        if (SFileFind::exists(path)) {
            // The two ini files are looked up while init() is still opening them, so recording
            // resource.ini would write into an object that is not loaded yet.
            if (name != "resource.ini" && name != "controlpos.ini")
                recordUse(name);
            return path;
        }
    }
    return explicitPath(name);
}

SString SResources::explicitPath(const SString& name)
{
    if (name.startsWith("/") && SFileFind::exists(name))
        return name;
    return SString();
}

void SResources::recordUse(const SString& name)
{
    SString key = name;
    // Requests for "Logo.bmp" and "logo.bmp" share one key this way, which holds the time of the
    // latest use.
    key.toLower();
    key.trim();
    STime now;
    now.setNow();
    // Only the shared ini object needs the lock; the key and the time are local to the call.
    std::lock_guard<std::mutex> lock(recordMutex);
    resourceIni.setValue("usedResources", key, now.format("%d.%m.%Y %H:%M:%S"));
}

// ---- styles

SString SResources::getStyle(const SString& name)
{
    if (!initialised)
        showTooEarly("getStyle", name,
                     "Sie sollten sie z.B. nicht im Konstrukor des Main-Fensters, sondern besser in "
                     "onPreCreateWindow() verwenden.");
    SString style;
    styles.lookup(name, style);
    return style;
}

void SResources::readStyleSection(const char* section)
{
    SStringList keys;
    SStringList values;
    controlPositions.readSection(section, keys, &values, 1);
    // Placeholders are filled from the styles known at that moment, so an entry can refer to
    // earlier ones of its own section but not to later ones.
    for (int i = 0; i < keys.getCount(); ++i)
        styles.setAt(keys.getAt(i), styles.substitute(values.getAt(i), "{{", "}}"));
}

void SResources::buildStyles()
{
    static const char* const colours[][2] = {
        {"kiv_color_win_back", "#8c8ca0"},      {"kiv_color_win_back_contrast", "#505082"},
        {"kiv_color_ctrl_border1", "#464650"},  {"kiv_color_ctrl_border2", "#ffffff"},
        {"kiv_color_ctrl_text", "#ffffff"},     {"kiv_color_input_text", "#000000"},
        {"kiv_color_input_back", "#2d2df0"},
    };
    static const char* const buttons[][2] = {
        {"SButton-form", "7,7"},
        {"SButton-normal",
         "{{kiv_color_win_back}},{{kiv_color_ctrl_border1}},{{kiv_color_ctrl_border2}},{{kiv_color_ctrl_text}}"},
        {"SButton-selected", "{{kiv_color_win_back_contrast}},{{kiv_color_ctrl_border1}},#a0a0ff,#a0a0ff"},
        {"SButton-mouseover", "{{kiv_color_win_back}},{{kiv_color_ctrl_border1}},#a0ffa0,#a0ffa0"},
        {"SButton-disabled", "{{kiv_color_win_back}},#888899,#bbbbcc,#4c4c6c"},
    };
    // The order decides which value counts. Default colours come first, then "Standard-Styles" may
    // replace them, and only then are the button styles filled in. If that section sets
    // kiv_color_win_back to #000000, SButton-normal becomes "#000000,#464650,#ffffff,#ffffff".
    for (const auto& colour : colours)
        styles.setAt(colour[0], colour[1]);
    readStyleSection("Standard-Styles");
    for (const auto& button : buttons)
        styles.setAt(button[0], styles.substitute(button[1], "{{", "}}"));
    // Read last, so an entry here replaces a built-in button style. A colour changed at this point
    // no longer reaches the button styles, whose placeholders are already filled.
    readStyleSection("Control-Styles");
}

// ---- languages

void SResources::loadLanguage(const SString& languageCode)
{
    // Refills the one global table. Call it after init(), which sets up the resource paths
    // searched below.
    SLanguage& table = SLanguage::global();
    table.clear();
    if (!languageCode.isEmpty())
        table.setLanguageCode(languageCode);
    // The code "de" gives the pattern "*_de.lng".
    SString pattern = SString("*_") + languageCode + ".lng";

    SStringList files;
    auto addPlainFiles = [&](const SString& directory) {
        SFileFind find;
        for (int more = find.findFirst(directory + "/" + pattern); more; more = find.findNext()) {
            if (!find.isDirectory() && !find.isDots())
                files.add(find.getPath(), 1);
        }
    };
    if (!programDirectory.isEmpty())
        addPlainFiles(programDirectory);
    for (int i = 0; i < resourcePaths.getCount(); ++i)
        SFileFind::findAll(resourcePaths.getAt(i), files, pattern);
    SString ownDirectory = ownResourceDirectory();
    if (!ownDirectory.isEmpty())
        addPlainFiles(ownDirectory);

    // The files are loaded in the order they were collected: the program directory, the resource
    // paths, then the program's own resource directory.
    for (int i = 0; i < files.getCount(); ++i) {
        debug.print(SString("SResources::loadLanguage(..) Datei: ") + files.getAt(i));
        SLanguageFile::load(table, files.getAt(i));
    }
    debug.printf("SResources::loadLanguage(..) %d Sprachdateien geladen", files.getCount());
    for (int i = 0; i < files.getCount(); ++i)
        debug.print(SString("-----") + files.getAt(i));
    // Errors are gathered in the table over all files and go to the debug output only, so a faulty
    // language file does not interrupt the user.
    if (!table.getLoadErrors().isEmpty())
        debug.print(SString("SResources::loadLanguage(..) #### FEHLER #### ") + table.getLoadErrors());
}
