// The build tools' arguments: placeholders filled per argument, the source's own options checked.
#include "app/ToolCommand.h"

#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_UTIL/SStringList.h"
#include "app/SourceOptions.h"

namespace {

const char* const userOptionKeys[] = {"COMPOPTIONS", "LINKOPTIONS"};

SString text(const std::string& bytes)
{
    return SString::fromBytes(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

int ToolCommand::build(const SString& parameterTemplate, SMapStringToString& params, const SString& tool)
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
        std::vector<std::string> options = SFileSystem::commandArguments(filled);
        SString refused = SourceOptions::refused(tool, options);
        if (!refused.isEmpty()) {
            refusal = "FEHLER: Die Option <b>" + SString::escapeHtml(refused) +
                      "</b> ist in den Optionen des Quelltextes nicht erlaubt: erlaubt sind nur Optionen, die "
                      "keinen Code in die Werkzeuge laden und nur im Ordner der Quelldatei schreiben.<br>";
            arguments.clear();
            return 0;
        }
        arguments.insert(arguments.end(), options.begin(), options.end());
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
