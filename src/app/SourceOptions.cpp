// The directive options each build tool accepts: tables of option forms with the forms of their values.
#include "app/SourceOptions.h"

#include <span>

#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_UTIL/SRegExp.h"
#include "KIV_UTIL/SStringList.h"

namespace {

// Where an option's value stands: none, joined to the spelling ("-DX"), as the next argument
// ("-u X"), or either.
enum class Takes { nothing, joined, separate, either };

struct Form;
using Table = std::span<const Form>;

struct Form {
    const char* spelling;
    Takes takes = Takes::nothing;
    // The value's whole form as a regular expression; nullptr: any text that is not empty.
    const char* value = nullptr;
    // The value (its first group, when the form has one) names a file the tool writes.
    bool writes = false;
    // The value is a list of options of another tool, split at "," when it is joined.
    Table group = {};
};

const char symbol[] = "[A-Za-z_.$][A-Za-z0-9_.$]*";
const char macro[] = "[A-Za-z_][A-Za-z0-9_]*";
const char library[] = "[A-Za-z0-9_+.-]+";
const char address[] = "0[xX][0-9A-Fa-f]+|[0-9]+";
const char sectionAddress[] = "\\.[A-Za-z0-9_.]+=(?:0[xX][0-9A-Fa-f]+|[0-9]+)";
const char definition[] = "[A-Za-z_.$][A-Za-z0-9_.$]*=.+";
// Target options, for the compiler and the assembler alike (-mmcu=atmega8, -mrelax).
const char machine[] = "[a-z0-9][a-z0-9-]*(?:=[A-Za-z0-9_.+-]+)?";

// avr-ld, also behind avr-gcc's -Wl, and -Xlinker. No plugin, script, option file or output.
const Form linkerForms[] = {
    {"--gc-sections"},
    {"--no-gc-sections"},
    {"--print-gc-sections"},
    {"--print-memory-usage"},
    {"--relax"},
    {"-s"},
    {"--strip-all"},
    {"-S"},
    {"--strip-debug"},
    {"--cref"},
    {"-M"},
    {"--print-map"},
    {"--warn-common"},
    {"--fatal-warnings"},
    {"--no-warn-mismatch"},
    {"--sort-common"},
    {"--start-group"},
    {"--end-group"},
    {"--whole-archive"},
    {"--no-whole-archive"},
    {"-u", Takes::separate, symbol},
    {"--undefined=", Takes::joined, symbol},
    {"--undefined", Takes::separate, symbol},
    {"--require-defined=", Takes::joined, symbol},
    {"--require-defined", Takes::separate, symbol},
    {"-e", Takes::separate, symbol},
    {"--entry=", Takes::joined, symbol},
    {"--wrap=", Takes::joined, symbol},
    {"-l", Takes::either, library},
    {"-L", Takes::either},
    {"-Map=", Takes::joined, nullptr, true},
    {"-Map", Takes::separate, nullptr, true},
    {"--section-start=", Takes::joined, sectionAddress},
    {"--section-start", Takes::separate, sectionAddress},
    {"-Ttext=", Takes::joined, address},
    {"-Tdata=", Takes::joined, address},
    {"-Tbss=", Takes::joined, address},
    {"-Ttext", Takes::separate, address},
    {"-Tdata", Takes::separate, address},
    {"-Tbss", Takes::separate, address},
    {"--defsym=", Takes::joined, definition},
    {"--defsym", Takes::separate, definition},
};

// avr-as, also behind avr-gcc's -Wa,: listings and dependencies only into the source's folder.
const Form assemblerForms[] = {
    {"-m", Takes::joined, machine},
    {"-I", Takes::either},
    {"--defsym", Takes::separate, definition},
    {"-g"},
    {"--gen-debug"},
    {"--gstabs"},
    {"--gstabs+"},
    {"--gdwarf-2"},
    {"--gdwarf-sections"},
    {"-W"},
    {"--no-warn"},
    {"--warn"},
    {"--fatal-warnings"},
    {"-L"},
    {"--keep-locals"},
    {"-a", Takes::joined, "[cdghlmns]*(?:=(.+))?", true},
    {"--MD", Takes::separate, nullptr, true},
};

// The preprocessor behind avr-gcc's -Wp,: definitions and include folders.
const Form preprocessorForms[] = {
    {"-D", Takes::either},
    {"-U", Takes::either, macro},
    {"-I", Takes::either},
};

// avr-gcc, compiling and linking. No plugin (-fplugin), driver rule file (-specs), wrapper, tool folder (-B) or
// output name; dependency files only into the source's folder.
const Form compilerForms[] = {
    {"-D", Takes::either},
    {"-U", Takes::either, macro},
    {"-I", Takes::either},
    {"-O", Takes::joined, "0|1|2|3|s|g|fast|"},
    {"-std=", Takes::joined, "[a-z0-9+]+"},
    {"-W", Takes::joined, "[A-Za-z0-9_+=-]+"},
    {"-w"},
    {"-pedantic"},
    {"-pedantic-errors"},
    {"-ansi"},
    // A value without "/" puts what it writes into the working folder, the source's.
    {"-f", Takes::joined, "(?!plugin)[a-z0-9][a-z0-9-]*(?:=[A-Za-z0-9_.:+-]*)?"},
    {"-m", Takes::joined, machine},
    {"-g", Takes::joined, "[a-z0-9-]*"},
    {"-l", Takes::either, library},
    {"-L", Takes::either},
    {"-u", Takes::either, symbol},
    {"-nostartfiles"},
    {"-nostdlib"},
    {"-nodefaultlibs"},
    {"-M"},
    {"-MM"},
    {"-MD"},
    {"-MMD"},
    {"-MP"},
    {"-MG"},
    {"-MF", Takes::either, nullptr, true},
    {"-MT", Takes::either},
    {"-MQ", Takes::either},
    {"-Wl,", Takes::joined, nullptr, false, linkerForms},
    {"-Xlinker", Takes::separate, nullptr, false, linkerForms},
    {"-Wa,", Takes::joined, nullptr, false, assemblerForms},
    {"-Wp,", Takes::joined, nullptr, false, preprocessorForms},
};

// avra takes every value as the next argument.
const Form atmelAssemblerForms[] = {
    {"-D", Takes::separate},
    {"--define", Takes::separate},
    {"-I", Takes::separate},
    {"--includepath", Takes::separate},
    {"-l", Takes::separate, nullptr, true},
    {"--listfile", Takes::separate, nullptr, true},
    {"-m", Takes::separate, nullptr, true},
    {"--mapfile", Takes::separate, nullptr, true},
    {"-d", Takes::separate, nullptr, true},
    {"--debugfile", Takes::separate, nullptr, true},
    {"-O", Takes::separate, "[ewi]"},
    {"--overlap", Takes::separate, "[ewi]"},
    {"--listmac"},
    {"--max_errors", Takes::separate, "[0-9]+"},
};

const struct {
    const char* name;
    Table forms;
} toolTables[] = {
    {"avr-gcc", compilerForms},
    {"avr-as", assemblerForms},
    {"avr-ld", linkerForms},
    {"avra", atmelAssemblerForms},
};

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// The form an argument is spelt in: the longest spelling it is ("-Map") or begins with where
// a value may be joined ("-Map=prog.map"); nullptr for none.
const Form* formOf(Table table, const std::string& argument)
{
    const Form* best = nullptr;
    size_t bestLength = 0;
    for (const Form& form : table) {
        const size_t length = std::char_traits<char>::length(form.spelling);
        const bool joinable = form.takes == Takes::joined || form.takes == Takes::either;
        const bool spelt = argument == form.spelling || (joinable && startsWith(argument, form.spelling));
        if (spelt && length > bestLength) {
            best = &form;
            bestLength = length;
        }
    }
    return best;
}

SString text(const std::string& bytes)
{
    return SString::fromBytes(bytes.data(), static_cast<int>(bytes.size()));
}

SString refusedIn(Table table, const std::vector<std::string>& arguments);

// Whether the value fits its form: its pattern, a file that stays in the source's folder, or
// a list of options that the group's tool takes.
bool valueFits(const Form& form, const std::vector<std::string>& values)
{
    if (!form.group.empty())
        return refusedIn(form.group, values).isEmpty();
    const SString value = text(values.front());
    if (!form.value)
        return !value.isEmpty() && (!form.writes || SFileSystem::staysInside(value));
    SRegExp pattern;
    if (!pattern.setPattern(SString("%^(?:") + form.value + ")$%D") || pattern.findOne(value, 0) < 0)
        return false;
    if (!form.writes)
        return true;
    // A pattern names the file in its first group; without that group there is no file.
    SStringList groups;
    pattern.getGroups(groups);
    return groups.getCount() < 2 || SFileSystem::staysInside(groups.getAt(1));
}

// "" when the tool of the table takes these arguments; else the first refused one as written.
SString refusedIn(Table table, const std::vector<std::string>& arguments)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // An empty argument is named as it was written.
        if (argument.empty())
            return "\"\"";
        // The GNU tools read an argument that begins with "@" as a file of further options,
        // wherever it stands.
        if (startsWith(argument, "@"))
            return text(argument);
        const Form* form = formOf(table, argument);
        if (!form)
            return text(argument);
        if (form->takes == Takes::nothing)
            continue;
        std::string written = argument;
        std::vector<std::string> values;
        const bool apart =
            form->takes == Takes::separate || (form->takes == Takes::either && argument == form->spelling);
        if (!apart) {
            const std::string value = argument.substr(std::char_traits<char>::length(form->spelling));
            if (form->group.empty()) {
                values.push_back(value);
            } else {
                SStringList pieces;
                pieces.split(text(value), ",");
                for (int p = 0; p < pieces.getCount(); ++p)
                    values.emplace_back(pieces.getAt(p).getBuffer(), static_cast<size_t>(pieces.getAt(p).getLength()));
            }
        } else {
            if (i + 1 >= arguments.size())
                return text(written);
            values.push_back(arguments[++i]);
            written += " " + values.back();
            if (form->group.empty() && startsWith(values.back(), "@"))
                return text(written);
            // A group given as separate values in a row ("-Xlinker -Map -Xlinker x.map") is one list.
            while (!form->group.empty() && i + 2 < arguments.size() && arguments[i + 1] == argument) {
                i += 2;
                values.push_back(arguments[i]);
                written += " " + argument + " " + arguments[i];
            }
        }
        if (!valueFits(*form, values))
            return text(written);
    }
    return SString();
}

}  // namespace

SString SourceOptions::refused(const SString& tool, const std::vector<std::string>& options)
{
    if (options.empty())
        return SString();
    const SString name = SFileSystem::getFileName(tool);
    for (const auto& known : toolTables)
        if (name == known.name)
            return refusedIn(known.forms, options);
    // A tool without a table takes no options from the source.
    return text(options.front());
}
