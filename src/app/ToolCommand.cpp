// The build tools' arguments: placeholders filled per argument, the source's own options checked.
#include "app/ToolCommand.h"

#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_UTIL/SStringList.h"

namespace {

const char* const userOptionKeys[] = {"COMPOPTIONS", "LINKOPTIONS"};

// Options that run other programs (-wrapper, -fplugin, -specs, -B), read option files (@file)
// or put an output somewhere else (-o); each also in its joined forms ("-Bdir", "-ofile", "-specs=x").
const char* const refusedPrefixes[] = {"-wrapper", "-fplugin", "-specs", "--specs", "-B", "@", "-o"};

SString text(const std::string& bytes)
{
    return SString::fromBytes(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

SString ToolCommand::refusedOption(const std::string& option)
{
    for (const char* prefix : refusedPrefixes)
        if (option.rfind(prefix, 0) == 0)
            return text(option);
    return SString();
}

int ToolCommand::build(const SString& parameterTemplate, SMapStringToString& params)
{
    arguments.clear();
    refusal = "";
    for (const std::string& argument : SFileSystem::commandArguments(parameterTemplate)) {
        SString filled = params.substitute(text(argument), "*", "*");
        bool userOptions = false;
        for (const char* key : userOptionKeys)
            userOptions = userOptions || argument == std::string("*") + key + "*";
        if (!userOptions) {
            arguments.emplace_back(filled.getBuffer(), static_cast<size_t>(filled.getLength()));
            continue;
        }
        for (const std::string& option : SFileSystem::commandArguments(filled)) {
            SString refused = refusedOption(option);
            if (!refused.isEmpty()) {
                refusal = "FEHLER: Die Option <b>" + SString::escapeHtml(refused) +
                          "</b> ist in den Optionen des Quelltextes nicht erlaubt: sie startet andere Programme, "
                          "liest Dateien mit Optionen oder lenkt eine Ausgabedatei um.<br>";
                arguments.clear();
                return 0;
            }
            arguments.push_back(option);
        }
    }
    return 1;
}

SString ToolCommand::getParameterLine() const
{
    SStringList list;
    for (const std::string& argument : arguments)
        list.add(text(argument));
    return SFileSystem::quoteArguments(list);
}

SString ToolCommand::getOutputFile() const
{
    for (size_t i = 0; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "-o")
            return text(arguments[i + 1]);
    return arguments.empty() ? SString() : text(arguments.back());
}
