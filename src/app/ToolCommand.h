// One build tool's arguments: its parameter template filled, argument by argument, from the build parameter map.
#pragma once

#include <string>
#include <vector>

#include "KIV_UTIL/SMapStringToString.h"
#include "KIV_UTIL/SString.h"

// The template is split into arguments first and each placeholder ("*KEY*") is filled inside
// its own argument, so a file title or value with blanks or quotes stays one argument. The
// source directives' options (a placeholder of COMPOPTIONS or LINKOPTIONS standing alone) become
// arguments of their own, split with quotes honoured, and pass only in the forms the tool's
// table accepts (SourceOptions).
class ToolCommand {
public:
    // 1 when built for the tool (its path); 0 with the German line of the refusal in getRefusal().
    int build(const SString& parameterTemplate, SMapStringToString& params, const SString& tool);
    // The parameter line that the runner splits back into exactly these arguments.
    SString getParameterLine() const;
    // The file the tool writes: the argument after "-o", else the last argument.
    SString getOutputFile() const;
    const SString& getRefusal() const { return refusal; }
    const std::vector<std::string>& getArguments() const { return arguments; }

private:
    std::vector<std::string> arguments;
    SString refusal;
};
