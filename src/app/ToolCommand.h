// One build tool's arguments: its parameter template filled, argument by argument, from the build parameter map.
#pragma once

#include <string>
#include <vector>

#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SString.h"

// The template is split into arguments first and each placeholder ("*KEY*") is filled inside
// its own argument, so a file title or value with blanks or quotes stays one argument. The
// source directives' options (a placeholder of COMPOPTIONS or LINKOPTIONS standing alone) become
// arguments of their own, split with quotes honoured; an option that would run another program,
// read an option file or move an output file is refused.
class ToolCommand {
public:
    // 1 when built; 0 with the German line of the refusal in getRefusal().
    int build(const SString& parameterTemplate, SMapStringToString& params);
    // The parameter line that the runner splits back into exactly these arguments.
    SString getParameterLine() const;
    // The file the tool writes: the argument after "-o", else the last argument.
    SString getOutputFile() const;
    const SString& getRefusal() const { return refusal; }
    const std::vector<std::string>& getArguments() const { return arguments; }

    // The option as refused, "" when it may be passed.
    static SString refusedOption(const std::string& option);

private:
    std::vector<std::string> arguments;
    SString refusal;
};
