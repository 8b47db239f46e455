// Build step: appends the files of the resource folder as the resource archive to the program file.
//
// Usage: resource_packer PROGRAM RESOURCE-FOLDER [FOLDER...]
// The further folders hold files the build made (the MCU database); a name may stand only once
// among all folders. An archive the program file carries already is replaced, so the step may
// run again.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "gui/ResourceArchiveFormat.h"

namespace fs = std::filesystem;

namespace {

// Stores the value in four bytes, lowest byte first, whatever the byte order of the build machine:
// 0x01020304 becomes 04 03 02 01. valueAt reads the same order back.
void appendValue(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The caller must make sure that four bytes exist from pos on; nothing is checked here.
uint32_t valueAt(const std::string& bytes, size_t pos)
{
    uint32_t value = 0;
    // Starts at the highest byte, which is stored last. The cast to unsigned char keeps bytes from
    // 0x80 up from being sign-extended over the bits already gathered.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[pos + i]);
    return value;
}

// The result is false in every case, so a caller can report and give up in one return statement.
bool fail(const std::string& text)
{
    std::fprintf(stderr, "resource_packer: %s\n", text.c_str());
    return false;
}

// Entry names by file, lower case; refuses names the reader would refuse or could not find.
bool collectEntries(const fs::path& folder, std::map<std::string, fs::path>& entries)
{
    std::error_code code;
    fs::recursive_directory_iterator walk(folder, code);
    if (code)
        return fail("Ressourcen-Ordner nicht lesbar: " + folder.string() + ": " + code.message());
    for (const fs::directory_entry& entry : walk) {
        std::string name = entry.path().filename().string();
        // Skipping a folder entry here does not stop the walk from descending into it. Only the
        // bare file name is kept, so files of the same name in two subfolders collide.
        if (!entry.is_regular_file() || name.front() == '.')
            continue;
        std::string lower = name;
        for (char& c : lower) {
            if (static_cast<unsigned char>(c) >= 0x80)
                return fail("Ressourcenname ist nicht ASCII: " + entry.path().string());
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        if (!resourceArchive::isPlainName(lower))
            return fail("ungültiger Ressourcenname: " + entry.path().string());
        // emplace leaves an existing entry untouched, so place then points to the earlier file and
        // the message can name both. Logo.png and logo.PNG count as duplicates, as the key is
        // lower case.
        auto [place, added] = entries.emplace(lower, entry.path());
        if (!added)
            return fail("Ressourcenname doppelt: " + place->second.string() + " und " + entry.path().string());
    }
    return true;
}

// An empty file counts as read and gives empty bytes, because only the input stream's bad state is
// tested at the end.
bool readWhole(const fs::path& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    bytes = content.str();
    return !in.bad();
}

// start is the offset at which the archive will begin in the program file; it goes into the last
// four bytes so that a later run can find the beginning from the end. The map hands out names in
// sorted order, so the layout doesn't depend on the order of the folder walk.
bool buildArchive(const std::map<std::string, fs::path>& entries, uint32_t start, std::string& archive)
{
    archive.append(resourceArchive::magic, resourceArchive::tagLength);
    appendValue(archive, resourceArchive::headerLength);
    appendValue(archive, 1);
    appendValue(archive, 0);
    for (const auto& [name, path] : entries) {
        std::string data;
        if (!readWhole(path, data))
            return fail("Datei nicht lesbar: " + path.string());
        archive += static_cast<char>(resourceArchive::entryBlock);
        appendValue(archive, static_cast<uint32_t>(name.size()));
        archive += name;
        appendValue(archive, static_cast<uint32_t>(data.size()));
        // XOR keeps the length, so the size written before stays right, and applying the same key
        // again restores the data.
        for (char& c : data)
            c = static_cast<char>(c ^ resourceArchive::key);
        archive += data;
    }
    archive.append(resourceArchive::trailerTag, resourceArchive::tagLength);
    appendValue(archive, start);
    // Added in 64 bits so that the sum can't wrap. This also catches a file whose size was cut by
    // the 32-bit cast above, since its full data is in the archive.
    if (uint64_t(start) + archive.size() > UINT32_MAX)
        return fail("Archiv zu groß");
    return true;
}

// The size of the program without an archive it carries already.
uint32_t programSize(const std::string& program)
{
    const size_t trailer = resourceArchive::trailerLength;
    if (program.size() < trailer || program.compare(program.size() - trailer, resourceArchive::tagLength,
                                                    resourceArchive::trailerTag) != 0)
        return static_cast<uint32_t>(program.size());
    uint32_t start = valueAt(program, program.size() - 4);
    // The trailer tag alone could be chance, so the offset must also lead to the magic. The range
    // test comes first because compare throws for a position beyond the end. With a program of
    // 1000 bytes and an archive of 200, the last four bytes hold 1000, and 1000 is returned.
    if (start < program.size() && program.compare(start, resourceArchive::tagLength, resourceArchive::magic) == 0)
        return start;
    return static_cast<uint32_t>(program.size());
}

bool pack(const fs::path& programPath, const std::vector<fs::path>& folders)
{
    std::map<std::string, fs::path> entries;
    for (const fs::path& folder : folders)
        if (!collectEntries(folder, entries))
            return false;
    std::string program;
    if (!readWhole(programPath, program))
        return fail("Programmdatei nicht lesbar: " + programPath.string());
    // Must come before programSize, which narrows the size to 32 bits.
    if (program.size() >= UINT32_MAX)
        return fail("Programmdatei zu groß");
    uint32_t start = programSize(program);
    std::string archive;
    if (!buildArchive(entries, start, archive))
        return false;
    // Cuts off the old archive, if there is one; otherwise start equals the size and nothing
    // changes.
    program.resize(start);
    program += archive;
    // Written beside the program and renamed over it, so a failed step leaves the program as it was.
    fs::path written = programPath;
    written += ".packing";
    {
        std::ofstream out(written, std::ios::binary | std::ios::trunc);
        out.write(program.data(), static_cast<std::streamsize>(program.size()));
        // Closed before the test because buffered data may fail to reach the disk only now.
        out.close();
        if (!out)
            return fail("Schreiben fehlgeschlagen: " + written.string());
    }
    std::error_code code;
    // The new file has default permissions; taking over those of the program keeps it executable
    // after the rename.
    fs::permissions(written, fs::status(programPath).permissions(), code);
    fs::rename(written, programPath, code);
    if (code) {
        fs::remove(written, code);
        return fail("Ersetzen fehlgeschlagen: " + programPath.string());
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Exit code 2 marks a wrong call, 1 a failed packing step.
    if (argc < 3) {
        std::fprintf(stderr, "Aufruf: resource_packer PROGRAMM RESSOURCEN-ORDNER [ORDNER...]\n");
        return 2;
    }
    return pack(argv[1], std::vector<fs::path>(argv + 2, argv + argc)) ? 0 : 1;
}
