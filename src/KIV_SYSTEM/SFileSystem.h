// Static helpers on paths, files, directories and programs.
#pragma once

#include <string>
#include <vector>

#include "KIV_UTIL/SString.h"

class SStringList;

class SFileSystem {
public:
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SFileSystem"; }
    virtual ~SFileSystem() = default;

    // Path texts; "/" separates folders.
    static SString getDirectory(const SString& path);
    static SString getFileName(const SString& path);
    static SString getFileTitle(const SString& path);
    static SString getExtension(const SString& path);
    // Absolute and with "." and ".." resolved by text; links are not followed and the path
    // need not exist. "" for an empty path.
    static SString getFullPath(const SString& path);
    // 1 when the path stays below the folder it is taken from: relative and without "..".
    static int staysInside(const SString& path);
    static SString getCurrentDirectory();
    // The folder of the program file; the current folder when the command line names none.
    static SString getProgramDirectory();
    // "file://" and the path, with the bytes an address cannot carry escaped.
    static SString getFileUrl(const SString& path);
    // What tells one state of a file's content from another: device, inode, size and the time
    // of the last change to the nanosecond, through links; "" when there is no such file.
    static SString getFileStamp(const SString& path);

    // The program's private temporary folder (made on first use with mode 0700, removed with
    // everything in it when the process exits), ending with "/"; "" when it cannot be made.
    static SString getTempPath();
    // unique 0: a new empty file with a unique name in the temporary folder; otherwise only
    // a name formed from prefix and the number. Both end in ".tmp"; "" on failure.
    static SString getTempFileName(const SString& prefix, int unique);
    // A new empty file named prefix, six random characters and ".tmp" in folder; "" on failure.
    static SString createUniqueFile(const SString& folder, const SString& prefix);

    static int deleteFile(const SString& path, int quiet);
    static int copyFile(const SString& source, const SString& target, int overwrite, int quiet);
    // Creates the directory and its missing parents; an existing directory counts as made.
    static int createDirectory(const SString& path, int quiet);
    // Linux programs carry no version resource: always "" (a missing file also reports why).
    static SString getFileVersion(const SString& path, SString* error = nullptr);

    // The arguments a program receives from a parameter text: blanks separate them outside
    // double quotes, and the quotes themselves are removed ("-U flash:w:\"a b.hex\":i" gives
    // one argument without quotes); a backslash escapes a quote as a Windows program reads it.
    static std::vector<std::string> commandArguments(const SString& parameters);
    // The parameter text that commandArguments splits back into exactly these arguments.
    static SString quoteArguments(SStringList& arguments);

    // The one tool locator: the executable file `name` in preferredFolder when it is there,
    // else the first on PATH. Relative entries of PATH (the current folder among them) are
    // never searched. The tool's full path; "" when there is none.
    static SString findTool(const SString& name, const SString& preferredFolder);
    // The first absolute folder of searchPath (":"-separated) that holds an executable file
    // `name`, without a trailing "/"; "" when none does.
    static SString findOnPath(const SString& name, const SString& searchPath);

    // Opens a document or web address with the desktop's default handler, or starts a program
    // without waiting: a bare name from PATH only; a path when it is a binary or a "#!" script.
    // Any other file is a document and is never run, whatever its executable bit.
    static int run(const SString& program, const SString& parameters, const SString& directory,
                   unsigned short showCmd, SString* error = nullptr);
    // Starts the program (never through a shell: parameters are split into arguments) and
    // waits for its end at most timeoutSeconds, dispatching the user-interface loop meanwhile.
    // 1 when it ended in time, whatever its exit code, which goes to exitCode when given.
    // A program that overruns is left running.
    static int run(const SString& program, const SString& parameters, const SString& directory,
                   unsigned short showCmd, SString* error, int timeoutSeconds,
                   int* exitCode = nullptr);

    // Writes a desktop entry that starts target.
    static int createShortcut(const SString& linkPath, const SString& target, const SString& description,
                              const SString& workingDirectory, const SString& iconPath, int iconIndex);
};
