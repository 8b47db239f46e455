// The program's single top-level window: it owns the editor and the panes and runs the build.
#pragma once

#include "KIV_UTIL/SMapStringToString.h"
#include "app/AvrEditor.h"
#include "app/HTMLOutputWindow.h"
#include "app/Options.h"
#include "gui/SFrameWindow.h"

class ToolCommand;

class MainWnd : public SFrameWindow {
public:
    MainWnd();
    ~MainWnd() override;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "MainWnd"; }
    void onInitWindow() override;

    // ---- Build steps: tool chain, include files, compile, link and HEX conversion ----
    // A stage takes the build's tool map and parameter map and returns 1 to go on, 0 to stop;
    // its own lines in the output pane say why it stopped.

    // The language and dialect of the edited source (its extension or a language directive)
    // and the tools and parameter templates of its steps, into tools.
    int detectTools(SMapStringToString& tools);
    // 1 when the binutils that avr-gcc needs are found beside it (on Linux no registry is written).
    int checkWinAvrRegistry(const SString& winavrPath);
    // For the GNU assembler the include files, then the compile or assemble step.
    int compileSource(SMapStringToString& params, SMapStringToString& tools);
    // The link step and the ELF-to-HEX conversion (and an EEPROM conversion a tool map names).
    int linkAndConvert(SMapStringToString& params, SMapStringToString& tools);
    // The GNU assembler's ".equ" definitions of the processor from the MCU database, written to path.
    void createHeaderFile(const SString& path, const SString& mcu);
    // The edited text's first 1000 characters behind a line feed: where directives are looked for.
    SString getSourceHead();
    // The folder of the generated include files: the archive's extraction folder, else the
    // resource folder beside the program.
    static SString getResourceFolder();

    AvrEditor editor;
    HTMLOutputWindow outputWindow;
    Options options;

private:
    // Runs one tool step; 0 when it cannot start, is refused, is cancelled, exits non-zero or
    // leaves no output file.
    int runToolStep(SMapStringToString& params, SMapStringToString& tools, const char* programKey,
                    const char* templateKey, const char* header, const char* label);
    void writeIncludeFiles(SMapStringToString& params);
    int detectCTools(SMapStringToString& tools);
    void detectGnuAssemblerTools(SMapStringToString& tools);
    int detectAtmelAssemblerTools(SMapStringToString& tools);
    void detectLanguage(SMapStringToString& tools);
};
