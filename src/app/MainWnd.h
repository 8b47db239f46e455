// The IDE's main window: owner of the editor, the panes and pages, the commands, keys and the open history.
#pragma once

#include "AVR_Fuses/FuseNLockBits.h"
#include "KIV_UTIL/SMapStringToString.h"
#include "TELBO_BRENNIX_PKG/Worker.h"
#include "app/AppMessages.h"
#include "app/AvrEditor.h"
#include "app/HTMLOutputWindow.h"
#include "app/HtmlAssi.h"
#include "app/Options.h"
#include "app/PendrixCodeWizard.h"
#include "app/PostLoader.h"
#include "app/SIconWindow.h"
#include "app/WelcomeAssi.h"
#include "gui/SDialog.h"
#include "testcentre/Page_AvrRun.h"

// Private messages of the main window.
constexpr UINT MAINWND_APPLY_PROGRAMMER_SETTINGS = 1972;
constexpr UINT MAINWND_OUTPUT_HIDDEN = 17585;

// Fixed command ids of the tool buttons.
constexpr int ID_BUTTON_NEW = 8001;
constexpr int ID_BUTTON_OPEN = 8002;
constexpr int ID_BUTTON_SAVE = 8003;
constexpr int ID_BUTTON_PRINT = 8004;
constexpr int ID_BUTTON_BURN = 8005;
constexpr int ID_BUTTON_TEST = 8006;
constexpr int ID_BUTTON_EXIT = 8008;
constexpr int ID_BUTTON_FUSE = 8009;
constexpr int ID_BUTTON_SETTINGS = 8010;

// The mode is never stored: every layout derives it from the pages' shown flags and the
// "Testen" button.
class MainWnd : public SDialog, public FusePageOwner, public TestPageOwner {
public:
    enum class Mode { codeWizard, welcome, settings, fuse, test, editor };

    MainWnd();
    ~MainWnd() override;
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "MainWnd"; }
    int onKeyDown(int character, int scanCode, int virtualKey, int firstPress) override;
    void onInitWindow() override;
    void onTimer(int time) override;
    int onClose() override;
    void onPreCreateWindow() override;
    void onSize(int type, int width, int height) override;
    int onHelp(HELPINFO* help) override;
    int translateAccelerator(HWND target, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Re-applies the programming settings to the test page's board connection (message 1972).
    virtual void applyProgrammerSettings();

    // Modes, pages and panes.
    Mode getMode();
    void layoutPanes() override;
    void setToolbarMode(const SString& mode);
    void leaveWelcomePage();
    void showAssistant();
    void clearOutput() override;
    // The keyboard focus to the editor, when it is shown.
    void focusEditor();
    // 1 while a burn, a search or a build tool runs: no second job starts, the window stays open.
    int isBusy();
    // While a build-and-burn request runs its tool bar is greyed, and every command the bar
    // stands for is refused with a line in the output pane, from a button, a menu or a key: 1 then.
    int refuseWhileBuilding();

    // Page commands.
    void onButtonNew();
    void onMenuAbout();
    void onButtonSettings();
    void onButtonFuse();
    void onMenuSettings();
    void onMenuFuse();
    void onButtonTest();
    // The menu's "Testen" switches the test button as F7 does.
    void onMenuTest();
    void onButtonExit();

    // Editor commands and help.
    void onMenuUndo();
    void onMenuCut();
    void onMenuCopy();
    void onMenuPaste();
    void onMenuSelectAll();
    void onMenuFormatSource();
    void onMenuSearch();
    void onMenuReplace();
    void onMenuBookmarkToggle();
    void onMenuBookmarkClearAll();
    void onMenuBookmarkPrevious();
    void onMenuBookmarkNext();
    void onButtonSave();
    void onMenuSaveAs();
    void onButtonPrint();
    void onButtonHelp();
    void onButtonLanguageHelp();
    void onButtonBoardHelp();
    void onButtonCheckUpdate();
    void onBuildBurn();
    void onOutputHidden();

    // Files and the open history.
    void storeOpenHistory();
    void onChangeFile();
    // A path or a whole history entry; 1 when a file was opened, 0 when the save question was
    // cancelled or the file could not be opened.
    int openFileByPath(const SString& entry);
    void onButtonOpen();
    void insertTemplate(const SString& templateFile, const SString& templateName);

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
    // The build parameter map from the settings and the source's directives, with a notice in
    // the output pane for each directive taken or ignored; 0 when no processor is known.
    int readSourceParameters(SMapStringToString& params) override;
    // The map's processor, port and board as the settings' priority values; always 1.
    int setBurnPriorities(SMapStringToString& params) override;
    // The test page's questions: the source's priorities, then the programming settings.
    void takeSourcePriorities() override
    {
        SMapStringToString params;
        readSourceParameters(params);
        setBurnPriorities(params);
    }
    SString getProgrammingSetting(const SString& key) override { return settingsPage.getSetting(key, SString()); }
    // The files this build made, the directives' fuse values and the priorities into the
    // programming settings, then the burn; 1 when it succeeded. The burn's checks end off.
    int buildBurn(SMapStringToString& params, SMapStringToString& tools);
    // The GNU assembler's ".equ" definitions of the processor from the MCU database, written to path.
    void createHeaderFile(const SString& path, const SString& mcu);
    // The edited text's first 1000 characters behind a line feed: where directives are looked for.
    SString getSourceHead();
    // The folder of the generated include files: the archive's extraction folder, else the
    // resource folder beside the program.
    static SString getResourceFolder();

    // A programming job's output text as the output pane shows it.
    static SString outputTextToHtml(const SString& text);
    // The update check's address: endpoint + "?data=" + the build query scrambled with key.
    static SString updateAddress(const SString& endpoint, const SString& build, unsigned char key);

    Page_AvrRun testPage;
    HtmlAssi assistant;
    Options settingsPage;
    AvrEditor editor;
    PendrixCodeWizard codeWizard;
    Worker worker;
    PostLoader postLoader;
    int testButtonId = ID_BUTTON_TEST;
    HTMLOutputWindow outputWindow;
    SIconWindow iconStrip;
    WelcomeAssi welcomePage;
    FuseNLockBits fusePage;
    int fuseButtonId = ID_BUTTON_FUSE;
    int settingsButtonId = ID_BUTTON_SETTINGS;
    // 1 from the save of a build-and-burn request to its coloured end.
    int building = 0;
    // 1 once a close has ended the running search: the window closes when the search is over.
    int closeAfterSearch = 0;

private:
    // A menu entry or tool button and its handler.
    void bind(int id, void (MainWnd::*handler)());
    void buildMenus();
    void buildToolbar();
    int isTestButtonChecked();
    // The tool bar's state for the mode.
    static const char* modeText(Mode mode);
    // The output pane's line for a command refused while a job runs.
    void writeRefusal();
    // Places a page over the work area less the strip, or hides it.
    void placePage(SWindow& page, int show, const SRect& work);
    void openHelp(const char* file);

    // The programming workflow's queued report into the output pane.
    void showWorkerOutput();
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
