// Burn input files: images read by their kind, splitting ELF files with avr-objcopy, temporary files.
#include "TELBO_BRENNIX_PKG/InputFile.h"

#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_SYSTEM/SMem.h"
#include "KIV_UTIL/SStringList.h"

namespace {

// Every temporary file handed out, in order.
SStringList& tempFiles()
{
    static SStringList list;
    return list;
}

// The sections that the tool chain's linker scripts place in memories of their own above the
// flash (0x810000 and up: EEPROM, fuses, lock bits, signature, user signatures, the reduced
// cores' configuration): everything else that is loaded belongs in the flash.
const char* const outsideFlash[] = {".eeprom", ".fuse", ".lock", ".signature", ".user_signatures", ".config"};

// The one section of each other memory, moved to address 0.
const char* const sectionOf[] = {nullptr, ".eeprom", ".fuse", ".lock"};

// The seconds avr-objcopy may take.
const int splitTimeoutSeconds = 120;

}  // namespace

SString InputFile::createTempName()
{
    SString name = SFileSystem::getTempFileName("kiv", 0);
    tempFiles().add(name);
    return name;
}

void InputFile::deleteTempFiles()
{
    SStringList& list = tempFiles();
    for (int i = 0; i < list.getCount(); ++i)
        if (!list.getAt(i).isEmpty() && SFileFind::exists(list.getAt(i)))
            SFileSystem::deleteFile(list.getAt(i), 1);
    list.removeAll();
}

int InputFile::readFile(const SString& path, SMem& image, SString* error, ImageFile::Kind* kind)
{
    if (path.isEmpty() || !SFileFind::exists(path))
        return 0;
    ImageFile::Kind read = ImageFile::read(path, image, error);
    if (kind)
        *kind = read;
    return read != ImageFile::Refused;
}

void InputFile::addSplitOptions(int memory, SStringList& arguments)
{
    if (memory <= Flash || memory > Lock) {
        for (const char* section : outsideFlash) {
            arguments.add("-R");
            arguments.add(section);
        }
    } else {
        arguments.add("-j");
        arguments.add(sectionOf[memory]);
        arguments.add("--change-section-lma");
        arguments.add(SString(sectionOf[memory]) + "=0");
    }
    arguments.add("-O");
    arguments.add("ihex");
}

SString InputFile::extractElf(const SString& elfFile, int memory, SString* error, const SString& toolFolder)
{
    if (elfFile.isEmpty() || !SFileFind::exists(elfFile))
        return SString();
    SString reason;
    SString tool = SFileSystem::findTool("avr-objcopy", toolFolder);
    SString temp = tool.isEmpty() ? SString() : createTempName();
    if (tool.isEmpty()) {
        reason = "³³errorNoObjcopy³³avr-objcopy wurde nicht gefunden.";
    } else if (temp.isEmpty()) {
        reason = "³³errorTempFile³³Es konnte keine temporäre Datei angelegt werden.";
    } else {
        // An argument vector: a file name can never become an option of the tool.
        SStringList arguments;
        addSplitOptions(memory, arguments);
        arguments.add(SFileSystem::getFullPath(elfFile));
        arguments.add(temp);
        SString parameters = SFileSystem::quoteArguments(arguments);
        int exitCode = -1;
        if (SFileSystem::run(tool, parameters, "", 0, &reason, splitTimeoutSeconds, &exitCode) && exitCode == 0)
            return temp;
        // A split that failed may have left a file in part: it must never be burnt.
        if (reason.isEmpty())
            reason.format("³³errorObjcopyExit³³avr-objcopy endete mit dem Fehlercode %d: %s %s", exitCode,
                          tool.getBuffer(), parameters.getBuffer());
    }
    if (error)
        *error += reason;
    return SString();
}

int InputFile::memoryOf(const SString& memoryName)
{
    if (memoryName == "EEprom")
        return Eeprom;
    if (memoryName == "Fuse")
        return Fuse;
    if (memoryName == "Lock")
        return Lock;
    return Flash;
}

int InputFile::readMemory(const SString& file, const SString& memoryName, const SString& toolFolder, SMem& image)
{
    SString path = file;
    if (SFileSystem::getExtension(file) == "elf")
        path = extractElf(file, memoryOf(memoryName), nullptr, toolFolder);
    return readFile(path, image);
}

int InputFile::getSize(const SString& file, const SString& memoryName, const SString& toolFolder)
{
    SMem image(0);
    return readMemory(file, memoryName, toolFolder, image) ? image.getSize() : 0;
}

SString InputFile::getHexDump(const SString& file, const SString& memoryName, int bytesPerLine,
                              const SString& toolFolder)
{
    SMem image(0);
    readMemory(file, memoryName, toolFolder, image);
    return image.toHexDump(bytesPerLine);
}
