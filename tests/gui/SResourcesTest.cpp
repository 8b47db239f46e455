// The resources object: archive reading and removal, lookup, records, styles, languages and the packer.
#include <dirent.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_UTIL/SLanguage.h"
#include "gui/ResourceArchiveFormat.h"
#include "gui/SResources.h"
#include "support/BoxRecorder.h"
#include "support/TempFolder.h"

// Builds small program images with an archive behind them, by hand or with the packer, and checks
// what an SResources object extracts, serves, records and removes. Most tests write their files
// into a temporary folder, point the object at an archive or a program directory, call init() and
// then compare lookups and the collected message boxes. The global resourceArchiveMarker[10]
// decides between archive and directory mode, so it has to be set before init() or readArchive()
// runs. Several checks stand behind the block that holds the object, because its destruction is
// part of what they test.
extern char** environ;

namespace {

// An archive entry in plain form. entryBlock() masks the data while writing it; the name goes into
// the archive readable.
struct Entry {
    std::string name;
    std::string data;
};

// The value as four bytes, lowest first, whatever the byte order of the machine: 200 becomes C8 00
// 00 00, and 4000000000 (0xEE6B2800) becomes 00 28 6B EE.
std::string value32(uint32_t value)
{
    std::string bytes;
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

// One block: a zero tag byte, name length, name, data length, masked data. The data length is a
// parameter of its own so that a test can declare more bytes than follow. The entry "erste.txt"
// with the data "1" takes 1 + 4 + 9 + 4 + 1 = 19 bytes.
std::string entryBlock(const Entry& entry, uint32_t dataLength)
{
    std::string data = entry.data;
    // XOR with the same key undoes itself, so the reader gets the plain bytes back by the same
    // operation.
    for (char& c : data)
        c = static_cast<char>(c ^ resourceArchive::key);
    // The zero tag needs the count and character constructor; a literal "\0" would be taken as an
    // empty string and the tag would be lost.
    return std::string(1, '\0') + value32(static_cast<uint32_t>(entry.name.size())) + entry.name +
           value32(dataLength) + data;
}

// A program image of 200 bytes with the archive of the blocks behind it.
std::string programWithBlocks(const std::string& blocks, uint32_t start = 200)
{
    // The length has to match the default of start: "kivres" begins at offset 200, directly behind
    // these bytes.
    std::string program(200, 'P');
    // The last ten bytes are the trailer, "kivend" and the archive's start offset. Another value
    // for start leaves the archive intact but makes the trailer point elsewhere.
    return program + "kivres" + value32(12) + value32(1) + value32(0) + blocks + "kivend" + value32(start);
}

// Blocks with truthful lengths, in the order of the entries. Names are not checked for duplicates,
// so a test can store one name twice.
std::string programWith(const std::vector<Entry>& entries)
{
    std::string blocks;
    for (const Entry& entry : entries)
        blocks += entryBlock(entry, static_cast<uint32_t>(entry.data.size()));
    return programWithBlocks(blocks);
}

// The names of the extraction directories now present in the temporary folder; empty when that
// folder cannot be opened. Comparing two results shows whether a refused archive left a directory
// behind.
std::vector<std::string> extractionDirectories()
{
    std::vector<std::string> found;
    SString base = SFileSystem::getTempPath();
    if (DIR* dir = opendir(base)) {
        while (dirent* entry = readdir(dir)) {
            // rfind() from position 0 can only match at the start, which makes it a prefix test.
            if (std::string(entry->d_name).rfind("_tmpKivRes", 0) == 0)
                found.push_back(entry->d_name);
        }
        closedir(dir);
    }
    return found;
}

// Runs a program to its end and returns its exit code, or -1 if it could not be started or was
// ended by a signal. The first argument is the path itself; PATH is not searched.
int runProgram(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    // argv needs writable, null-terminated strings. The pointers lead into the by-value copy of
    // the arguments, which must not change or go away before the spawn.
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string readFailed = "Fehler beim Lesen der Resourcen.\r\n";

// Gives each test its own folder with an empty program directory and the archive reader switched
// on. A test that wants directory mode switches the reader off itself.
class SResourcesTest : public testing::Test {
protected:
    void SetUp() override
    {
        resourceArchiveMarker[10] = '1';
        mkdir((folder / "prog").c_str(), 0700);
    }
    // The marker is global to the process, so a test that switched the reader off must not leave
    // it that way for the next.
    void TearDown() override { resourceArchiveMarker[10] = '1'; }

    std::string own(const std::string& name) const { return folder / ("prog/KIV-Resourcen/" + name); }
    // Writes the image and sets both paths, but leaves init() to the test. The archive lies beside
    // the program directory, not in it.
    void prepare(SResources& resources, const std::string& program)
    {
        writeBytes(folder / "pendrix", program);
        resources.setArchivePath((folder / "pendrix").c_str());
        resources.setProgramDirectory((folder / "prog").c_str());
    }
    // Directory mode: the reader is switched off.
    void initFromDirectories(SResources& resources)
    {
        // No archive path is set on this way, so the reader has to be off before init().
        resourceArchiveMarker[10] = '0';
        resources.setProgramDirectory((folder / "prog").c_str());
        resources.init();
    }

    // A test's local SResources is destroyed before the fixture's members, so these files still
    // exist while its destructor runs.
    TempFolder folder;
    // Collects message texts. take() hands over what has come since the previous take(), so an
    // empty result also proves that no further message appeared.
    BoxRecorder boxes;
};

TEST_F(SResourcesTest, ArchiveIsExtractedIntoAPrivateDirectoryAndRemovedWithTheObject)
{
    std::string directory;
    {
        SResources resources;
        // "twice.txt" is stored twice to show that the later entry wins, and "empty.txt" that a
        // data length of 0 still yields a file.
        prepare(resources, programWith({{"about.htm", "<p>Über</p>"},
                                        {"resource.ini", "[Build]\r\nCount=7\r\n"},
                                        {"controlpos.ini", "\r\n"},
                                        {"twice.txt", "alt"},
                                        {"twice.txt", "neu"},
                                        {"empty.txt", ""}}));
        resources.init();
        EXPECT_EQ(boxes.take(), "");
        EXPECT_EQ(resources.layouterAllowed, 0);

        // A copy of the path, because it is needed after the object has gone.
        directory = resources.tempDirectory.getBuffer();
        struct stat info;
        ASSERT_EQ(stat(directory.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        // Only the owner may enter the directory; the mask drops the file type bits from the mode.
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(std::string(SFileSystem::getFileName(directory.c_str())).rfind("_tmpKivRes", 0), 0u);

        EXPECT_STREQ(resources.getFile("About.HTM"), (directory + "/about.htm").c_str());
        EXPECT_EQ(readBytes(directory + "/about.htm"), "<p>Über</p>");
        EXPECT_EQ(readBytes(directory + "/twice.txt"), "neu");
        EXPECT_EQ(readBytes(directory + "/empty.txt"), "");
        // The default is 0, so 7 can only come from the resource.ini of the archive.
        EXPECT_EQ(resources.resourceIni.getValue("Build", "Count", 0), 7);
        EXPECT_STREQ(resources.getFile("fehlt.txt"), "");
    }
    EXPECT_FALSE(pathExists(directory));
    EXPECT_EQ(boxes.take(), "");
}

TEST_F(SResourcesTest, ExtractionDirectoryIsGoneAfterTheProcessExits)
{
    writeBytes(folder / "pendrix", programWith({{"a.txt", "A"}}));
    // The temporary folder belongs to this process, so only the object can remove what the child extracted.
    ASSERT_FALSE(SFileSystem::getTempPath().isEmpty());
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    pid_t child = fork();
    if (child == 0) {
        // Static on purpose: std::exit() runs the destructors of static objects but not those of
        // local ones, and the destructor is what has to remove the directory.
        static SResources resources;
        resources.setArchivePath((folder / "pendrix").c_str());
        resources.readArchive();
        std::string directory = resources.tempDirectory.getBuffer();
        bool extracted = pathExists(directory + "/a.txt");
        // The child's memory is separate from the parent's, so the directory name travels through
        // the pipe.
        if (write(ends[1], directory.data(), directory.size()) < 0)
            extracted = false;
        std::exit(extracted ? 0 : 3);
    }
    // As long as the parent holds a write end itself, read() never reports the end and the loop
    // below would wait forever.
    close(ends[1]);
    std::string directory;
    char buffer[256];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
        directory.append(buffer, static_cast<size_t>(got));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_FALSE(directory.empty());
    EXPECT_FALSE(pathExists(directory));
}

TEST_F(SResourcesTest, DamagedArchiveIsRefusedAndNothingOfItIsServed)
{
    // A sound entry in front of the damage: the reader may already have extracted it when it meets
    // the fault, and even then it must not be served.
    const std::string first = entryBlock({"erste.txt", "1"}, 1);
    struct Damage {
        std::string what;
        std::string program;
        std::string failure;
    };
    // The large length, 4000000000, does not fit a signed 32-bit integer, and the message has to
    // print it unsigned. The two wrong start offsets give no reason, so their message consists of
    // the heading and line ends alone.
    std::vector<Damage> cases = {
        {"no trailer", std::string(300, 'P'), "Ressourcen-Endekennung nicht vorhanden."},
        {"unknown block", programWithBlocks(first + '\x02'), "unbekannte Blockkennung: 2"},
        {"data past the end", programWithBlocks(first + entryBlock({"gross.txt", "abc"}, 4000000000u)),
         "Fehler beim Lesen der Daten: gross.txt 4000000000"},
        {"name past the end", programWithBlocks(first + '\0' + value32(1000000) + "x"),
         "Fehler beim Lesen der Namens-Länge"},
        {"end tag early", programWithBlocks(first + "kaputt"), "Ressourcen-Endekennung an falscher Stelle."},
        {"start below 100", programWithBlocks(first, 50), ""},
        {"start not at the archive", programWithBlocks(first, 150), ""},
    };
    // Entry names must be plain file names. Separators of both kinds, a leading slash, the dot
    // names and the empty name are refused, and so is "a..b", which has no separator at all.
    for (const char* name : {"../entkommen", "sub/x", "a\\b", "/tmp/abs", "..", ".", "a..b", ""})
        cases.push_back({name, programWithBlocks(first + entryBlock({name, "x"}, 1)),
                         std::string("ungültiger Eintragsname: ") + name});

    // Directories that were there before do not count; only a difference to this list is a
    // leftover of a damaged archive.
    const std::vector<std::string> before = extractionDirectories();
    for (const Damage& damage : cases) {
        SResources resources;
        prepare(resources, damage.program);
        resources.init();
        EXPECT_EQ(boxes.take(), readFailed + damage.failure + "\r\n\r\n") << damage.what;
        // The value is 1 after a refusal, as in directory mode, and 0 after an archive was
        // accepted.
        EXPECT_EQ(resources.layouterAllowed, 1) << damage.what;
        EXPECT_TRUE(resources.tempDirectory.isEmpty()) << damage.what;
        EXPECT_STREQ(resources.getFile("erste.txt"), "") << damage.what;
        EXPECT_EQ(extractionDirectories(), before) << damage.what;
    }
    // "../entkommen" taken from an extraction directory would end up directly in the temporary
    // folder.
    EXPECT_FALSE(pathExists(std::string(SFileSystem::getTempPath().getBuffer()) + "entkommen"));
}

TEST_F(SResourcesTest, DataBehindTheArchiveIsReportedAndTheArchiveUsed)
{
    SResources resources;
    // The 37 bytes push the trailer away from the end of the file. The reader has to find it
    // nevertheless and report exactly the surplus.
    prepare(resources, programWith({{"resource.ini", ""}, {"controlpos.ini", ""}, {"a.txt", "A"}}) +
                           std::string(37, 'x'));
    resources.init();
    EXPECT_EQ(boxes.take(), readFailed + "Die Datei ist um 37 Byte zu groß, Ursache kann ein Virenbefall sein.");
    EXPECT_EQ(resources.layouterAllowed, 0);
    EXPECT_EQ(readBytes(resources.getFile("a.txt").getBuffer()), "A");
}

TEST_F(SResourcesTest, SwitchedOffReaderTouchesNothing)
{
    resourceArchiveMarker[10] = '0';
    SResources resources;
    // The path leads to no file, so an attempt to open it would show up as a message or an error
    // result.
    resources.setArchivePath((folder / "fehlt").c_str());
    EXPECT_EQ(resources.readArchive(), 0);
    EXPECT_TRUE(boxes.boxes.empty());
    EXPECT_TRUE(resources.tempDirectory.isEmpty());
}

TEST_F(SResourcesTest, DirectoryModeCreatesItsFilesAndRecordsWhatItServes)
{
    {
        SResources resources;
        initFromDirectories(resources);
        EXPECT_EQ(boxes.take(), "");
        EXPECT_EQ(resources.layouterAllowed, 1);
        EXPECT_EQ(readBytes(own("controlpos.ini")), "\r\n");
        EXPECT_EQ(readBytes(own("resource.ini")), "[StandardResourcePath]\r\n");

        writeBytes(own("burn.bmp"), "B");
        // Asked for in mixed case, found under the name on disk; the record below carries the
        // lower-case name.
        EXPECT_STREQ(resources.getFile("Burn.BMP"), own("burn.bmp").c_str());
        EXPECT_STREQ(resources.getFile("resource.ini"), own("resource.ini").c_str());
        EXPECT_STREQ(resources.getFile("fehlt.bmp"), "");
        // A second request replaces the first record.
        EXPECT_STREQ(resources.getFile("BURN.bmp"), own("burn.bmp").c_str());
        std::string when = resources.resourceIni.getValue("usedResources", "burn.bmp", "").getBuffer();
        int day, month, year, hour, minute, second;
        // Day, month, year and time with leading zeros: 10 + 1 + 8 = 19 characters. The length is
        // checked separately because %2d would also accept a single digit.
        EXPECT_EQ(when.size(), 19u);
        EXPECT_EQ(std::sscanf(when.c_str(), "%2d.%2d.%4d %2d:%2d:%2d", &day, &month, &year, &hour, &minute, &second), 6)
            << when;
        // The whole section is this one line: neither resource.ini, though it was served, nor the
        // missing file is recorded, and the repeated request adds no second line.
        EXPECT_STREQ(resources.resourceIni.getSection("usedResources"), ("burn.bmp=" + when + "\r\n").c_str());
    }
    std::string saved = readBytes(own("resource.ini"));
    EXPECT_NE(saved.find("[usedResources]"), std::string::npos);
    EXPECT_NE(saved.find("burn.bmp="), std::string::npos);
    EXPECT_EQ(saved.find("resource.ini="), std::string::npos);
}

TEST_F(SResourcesTest, WorkingDirectoryIsNeverSearched)
{
    // mkdir() creates one level only, so a parent stands before its subfolders.
    for (const char* dir : {"prog/KIV-Resourcen", "prog/nebenan", "extra", "work", "work/resources", "work/nebenan"})
        mkdir((folder / dir).c_str(), 0700);
    // One absolute and one relative path. The relative one counts from the program directory;
    // work/nebenan is the decoy that would be found if it counted from the working directory.
    writeBytes(own("resource.ini"), "[StandardResourcePath]\r\nweit=" + (folder / "extra") + "\r\nnah=nebenan\r\n");
    writeBytes(folder / "extra/x.txt", "x");
    writeBytes(folder / "prog/nebenan/n.txt", "n");
    for (const char* file : {"work/only.txt", "work/resources/only.txt", "work/nebenan/m.txt"})
        writeBytes(folder / file, "w");

    char previous[4096];
    ASSERT_TRUE(getcwd(previous, sizeof previous));
    ASSERT_EQ(chdir((folder / "work").c_str()), 0);
    SResources resources;
    initFromDirectories(resources);
    EXPECT_STREQ(resources.getFile("x.txt"), (folder / "extra/x.txt").c_str());
    EXPECT_STREQ(resources.getFile("n.txt"), (folder / "prog/nebenan/n.txt").c_str());
    EXPECT_STREQ(resources.getFile("only.txt"), "");
    EXPECT_STREQ(resources.getFile("m.txt"), "");
    // A full path named by the caller stays usable.
    EXPECT_STREQ(resources.getFile((folder / "work/only.txt").c_str()), (folder / "work/only.txt").c_str());
    // The working directory belongs to the whole process, so later tests would inherit it.
    EXPECT_EQ(chdir(previous), 0);
    EXPECT_EQ(boxes.take(), "");
}

TEST_F(SResourcesTest, StylesTakeTheDefaultsAndTheLinesOfControlposIni)
{
    mkdir((folder / "prog/KIV-Resourcen").c_str(), 0700);
    // Overrides one default colour and adds a name that refers to another. "eigen" needs two
    // rounds: {{rahmen}} becomes {{kiv_color_ctrl_border1}}, and that becomes #464650. An unknown
    // name stays as written, braces included.
    writeBytes(own("controlpos.ini"),
               "[Standard-Styles]\r\nkiv_color_win_back=#101010\r\n; Kommentar=#999999\r\n"
               "rahmen={{kiv_color_ctrl_border1}}\r\n"
               "[Control-Styles]\r\nSButton-form=3,3\r\neigen={{rahmen}}/{{kiv_color_ctrl_text}}/{{unbekannt}}\r\n");
    SResources resources;
    initFromDirectories(resources);
    struct Case {
        const char* name;
        const char* style;
    } cases[] = {
        {"SButton-normal", "#101010,#464650,#ffffff,#ffffff"},
        {"SButton-mouseover", "#101010,#464650,#a0ffa0,#a0ffa0"},
        {"SButton-disabled", "#101010,#888899,#bbbbcc,#4c4c6c"},
        {"SButton-selected", "#505082,#464650,#a0a0ff,#a0a0ff"},
        {"SButton-form", "3,3"},
        {"eigen", "#464650/#ffffff/{{unbekannt}}"},
        {"kiv_color_input_back", "#2d2df0"},
        {"; Kommentar", ""},
        {"fehlt", ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(resources.getStyle(c.name), c.style) << c.name;
    EXPECT_EQ(boxes.take(), "");
}

TEST_F(SResourcesTest, ASecondInitServesTheNewProgramFolderAlone)
{
    mkdir((folder / "prog/KIV-Resourcen").c_str(), 0700);
    // A changed default style and a style of its own; after the second init() the first must be
    // back at its default and the second gone.
    writeBytes(own("controlpos.ini"), "[Control-Styles]\r\nSButton-normal=#ff0000,#00ff00\r\nalt=1\r\n");
    writeBytes(own("nur-alt.bmp"), "A");
    writeBytes(own("beide.bmp"), "A");
    SResources resources;
    initFromDirectories(resources);
    ASSERT_STREQ(resources.getStyle("alt"), "1");

    TempFolder second;
    mkdir((second / "KIV-Resourcen").c_str(), 0700);
    // The same name as in the first folder with other content, so a path remembered from the first
    // init() would be noticed. controlpos.ini is left out here; the second init() has to create
    // it.
    writeBytes(second / "KIV-Resourcen/beide.bmp", "B");
    resources.setProgramDirectory(second.path.c_str());
    resources.init();
    EXPECT_STREQ(resources.getFile("beide.bmp"), (second / "KIV-Resourcen/beide.bmp").c_str());
    EXPECT_STREQ(resources.getFile("nur-alt.bmp"), "");
    EXPECT_STREQ(resources.getFile("controlpos.ini"), (second / "KIV-Resourcen/controlpos.ini").c_str());
    EXPECT_STREQ(resources.getStyle("alt"), "");
    EXPECT_STREQ(resources.getStyle("SButton-normal"), "#8c8ca0,#464650,#ffffff,#ffffff");
    EXPECT_EQ(boxes.take(), "");
}

TEST_F(SResourcesTest, UseBeforeInitIsReported)
{
    SResources resources;
    EXPECT_STREQ(resources.getFile("about.htm"), "");
    // The call returns an empty string and not null, and the message names the function and the
    // argument.
    EXPECT_EQ(boxes.take(),
              "Die Funktion SResources::getFile(\"about.htm\") kann erst nach der Initialisierung des "
              "globalResources-Objektes verwendet werden.\r\nSie sollten sie z.B. nicht im Konstrukor des "
              "Main-Fensters sondern besser in onPreCreateWindow() verwenden.");
    EXPECT_STREQ(resources.getStyle("SButton-form"), "");
    EXPECT_EQ(boxes.take(),
              "Die Funktion SResources::getStyle(\"SButton-form\") kann erst nach der Initialisierung des "
              "globalResources-Objektes verwendet werden.\r\nSie sollten sie z.B. nicht im Konstrukor des "
              "Main-Fensters, sondern besser in onPreCreateWindow() verwenden.");
}

TEST_F(SResourcesTest, LanguageFilesAreLoadedFromEveryResourceDirectoryOnce)
{
    for (const char* dir : {"prog/KIV-Resourcen", "extra", "extra/tief"})
        mkdir((folder / dir).c_str(), 0700);
    writeBytes(own("resource.ini"), "[StandardResourcePath]\r\nweit=" + (folder / "extra") + "\r\n");
    // C2 B3 is the superscript three in UTF-8; two of them close an entry.
    writeBytes(own("haupt_en.lng"), "eins=One\xC2\xB3\xC2\xB3");
    writeBytes(folder / "extra/tief/neben_en.lng", "zwei=Two\xC2\xB3\xC2\xB3");
    writeBytes(folder / "extra/anders_fr.lng", "drei=Trois\xC2\xB3\xC2\xB3");
    SResources resources;
    initFromDirectories(resources);

    SLanguage& table = SLanguage::global();
    resources.loadLanguage("en");
    // One entry each from the program's folder and from a subfolder of the further path. The
    // French file is passed over, and a file read twice would not go unnoticed if its entries were
    // added again.
    EXPECT_EQ(table.getEntryCount(), 2);
    EXPECT_STREQ(table.getLanguageCode(), "en");
    // No lookup is called here: the SString itself replaces the marked text by the table's entry
    // for "zwei".
    SString translated = "\xC2\xB3\xC2\xB3zwei\xC2\xB3\xC2\xB3Zwei";
    EXPECT_STREQ(translated, "Two");
    // The table is global, so its entries would otherwise reach into later tests.
    table.clear();
}

TEST_F(SResourcesTest, PackerAppendsTheResourceFolderAndReplacesAnEarlierArchive)
{
    for (const char* dir : {"res", "res/bilder"})
        mkdir((folder / dir).c_str(), 0700);
    writeBytes(folder / "res/About.HTM", "<p>a</p>");
    writeBytes(folder / "res/bilder/burn.bmp", "BMP");
    writeBytes(folder / "res/.versteckt", "v");
    writeBytes(folder / "res/resource.ini", "");
    writeBytes(folder / "res/controlpos.ini", "");
    const std::string image(500, 'P');
    writeBytes(folder / "pendrix", image);
    const std::vector<std::string> pack = {PENDRIX_PACKER, folder / "pendrix", folder / "res"};

    ASSERT_EQ(runProgram(pack), 0);
    const std::string once = readBytes(folder / "pendrix");
    ASSERT_EQ(runProgram(pack), 0);
    // Packing again gives the same bytes, so the earlier archive was replaced and not followed by
    // a second one.
    EXPECT_EQ(readBytes(folder / "pendrix"), once);
    EXPECT_EQ(once.substr(0, image.size()), image);

    {
        SResources resources;
        resources.setArchivePath((folder / "pendrix").c_str());
        resources.setProgramDirectory((folder / "prog").c_str());
        resources.init();
        EXPECT_EQ(boxes.take(), "");
        EXPECT_EQ(readBytes(resources.getFile("about.htm").getBuffer()), "<p>a</p>");
        // The subfolder is not part of the name: files from below the resource folder are found by
        // their file name alone.
        EXPECT_EQ(readBytes(resources.getFile("burn.bmp").getBuffer()), "BMP");
        EXPECT_STREQ(resources.getFile(".versteckt"), "");
    }

    // Two files the lookup could not tell apart: refused, and the program stays as it was.
    writeBytes(folder / "res/bilder/ABOUT.htm", "b");
    // "About.HTM" and "ABOUT.htm" differ only in case and folder, and the lookup regards neither.
    EXPECT_EQ(runProgram(pack), 1);
    EXPECT_EQ(readBytes(folder / "pendrix"), once);
}

TEST_F(SResourcesTest, PackerTakesTheGeneratedFilesFromFurtherFolders)
{
    for (const char* dir : {"res", "made"})
        mkdir((folder / dir).c_str(), 0700);
    writeBytes(folder / "res/resource.ini", "");
    writeBytes(folder / "res/controlpos.ini", "");
    writeBytes(folder / "made/avr.cxf", "MCU");
    writeBytes(folder / "pendrix", std::string(500, 'P'));
    // The folders are packed into one archive, and avr.cxf from the second is served like a file
    // of the first.
    ASSERT_EQ(runProgram({PENDRIX_PACKER, folder / "pendrix", folder / "res", folder / "made"}), 0);
    {
        SResources resources;
        resources.setArchivePath((folder / "pendrix").c_str());
        resources.setProgramDirectory((folder / "prog").c_str());
        resources.init();
        EXPECT_EQ(readBytes(resources.getFile("avr.cxf").getBuffer()), "MCU");
    }
    // A name in two folders is refused like two names in one.
    writeBytes(folder / "res/AVR.cxf", "alt");
    EXPECT_EQ(runProgram({PENDRIX_PACKER, folder / "pendrix", folder / "res", folder / "made"}), 1);
}

}  // namespace
