// The main window: its members, menus, tool bar and panes, its messages and the output pane's feed.
#include "app/MainWnd.h"

#include <cctype>
#include <string>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SFileSystem.h"
#include "KIV_UTIL/Utf8.h"
#include "gui/SApplication.h"
#include "gui/SApplicationBasic.h"
#include "gui/SResources.h"

namespace {

// Directives are looked for in this many characters at the head of the source.
constexpr int directiveArea = 1000;

struct MenuItem {
    const char* text;  // null: a separator
    void (MainWnd::*handler)();
};

struct Menu {
    const char* title;
    std::initializer_list<MenuItem> items;
};

struct ToolButton {
    int id;  // 0: the next free id; -1: a separator
    const char* caption;
    const char* bitmap;
    int style;
    const char* tip;
    void (MainWnd::*handler)();
};

// Blanks as "&nbsp;", but not inside a tag, where a blank parts the name from the attributes (the
// burn's "<font style=...>"); a quoted value may hold ">".
SString nonBreakingBlanks(const SString& html)
{
    const char* text = html.getBuffer();
    int length = html.getLength();
    std::string result;
    result.reserve(static_cast<size_t>(length));
    bool inTag = false;
    char quote = 0;
    for (int i = 0; i < length; ++i) {
        char c = text[i];
        if (inTag) {
            if (quote)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                inTag = false;
        } else if (c == '<' && i + 1 < length &&
                   (std::isalpha(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '/')) {
            inTag = true;
        } else if (c == ' ') {
            result += "&nbsp;";
            continue;
        }
        result += c;
    }
    return SString::fromBytes(result.data(), static_cast<int>(result.size()));
}

}  // namespace

MainWnd::MainWnd()
{
    windowClassName = "MainWnd";
    assistant.mainWnd = this;
    codeWizard.owner = this;
    welcomePage.owner = this;
    outputWindow.notifyWindow = &editor;
    editor.printRefused = [this] { return refuseWhileBuilding(); };
    savePosition = 1;
    showBadge = 0;
    testPage.owner = this;
    fusePage.owner = this;
    fusePage.worker = &worker;
}

MainWnd::~MainWnd() = default;

void MainWnd::bind(int id, void (MainWnd::*handler)())
{
    messageMap.add(new SMessageMapEntry{WM_COMMAND, id, 0, this, static_cast<void (SWindow::*)()>(handler)});
}

void MainWnd::onPreCreateWindow()
{
    designedRect.width = 790;
    designedRect.height = 580;
    device.setBackgroundColor(-1);
    title = "Telbo Pendrix";
    SFrameWindow::onPreCreateWindow();
}

void MainWnd::onInitWindow()
{
    worker.init(1);
    worker.outputManager.addHandler(&outputWindow);
    settingsPage.init(&worker, this);

    applicationBasic.openUserConfigFile();
    int fontSize = applicationBasic.userConfig.getValue("setup", "fontSize", 12);
    int fontWeight = applicationBasic.userConfig.getValue("setup", "fontWeight", 400);
    editor.setFont(fontSize, "", fontWeight);

    buildMenus();
    buildToolbar();

    settingsPage.designedRect = assistant.designedRect;
    settingsPage.createWindow(this);
    fusePage.designedRect = assistant.designedRect;
    fusePage.createWindow(this);
    editor.createCtrl(this, "", editor.designedRect, 0);

    outputWindow.create(this);
    outputWindow.shown = 0;

    iconStrip.versionText = "V 1.6";
    iconStrip.createWindow(this);
    iconStrip.show(SW_RESTORE);

    messageMap.add(new SMessageMapEntry{MAINWND_LAYOUT, 0, 0, this,
                                        static_cast<void (SWindow::*)()>(&MainWnd::layoutPanes)});

    welcomePage.designedRect = assistant.designedRect;
    welcomePage.createWindow(this);
    welcomePage.navigate(SFileSystem::getFileUrl(globalResources.getFile("welcome.htm")));

    // Keys typed into a page reach the main window's commands through the accelerator step.
    application.addAcceleratorWindow(handle);

    if (applicationBasic.arguments.getCount() > 1) {
        welcomePage.shown = 0;
        openFileByPath(applicationBasic.arguments[1]);
    }
    layoutPanes();
}

void MainWnd::buildMenus()
{
    static const Menu menus[] = {
        {"Datei",
         {{"Neu\tStrg+N", &MainWnd::onButtonNew},
          {"Öffnen\tStrg+O", &MainWnd::onButtonOpen},
          {"Speichern\tStrg+S", &MainWnd::onButtonSave},
          {"Speichern unter ...\tUmsch+Strg+S", &MainWnd::onMenuSaveAs},
          {"Drucken ...\tStrg+P", &MainWnd::onButtonPrint},
          {nullptr, nullptr},
          {"Beenden\tAlt+F4", &MainWnd::onButtonExit}}},
        {"Bearbeiten",
         {{"Rückgängig\tStrg+Z", &MainWnd::onMenuUndo},
          {"Ausschneiden\tStrg+X", &MainWnd::onMenuCut},
          {"Kopieren\tStrg+C", &MainWnd::onMenuCopy},
          {"Einfügen\tStrg+V", &MainWnd::onMenuPaste},
          {nullptr, nullptr},
          {"Suchen\tStrg+F", &MainWnd::onMenuSearch},
          {"Ersetzen\tStrg+H", &MainWnd::onMenuReplace},
          {nullptr, nullptr},
          {"Quelltext ausrichten\tUmsch+Strg+A", &MainWnd::onMenuFormatSource},
          {"Alles markieren\tStrg+A", &MainWnd::onMenuSelectAll},
          {nullptr, nullptr},
          {"Erstellen und Brennen\tStrg+F5", &MainWnd::onBuildBurn},
          {"Testen\tF7", &MainWnd::onMenuTest},
          {nullptr, nullptr},
          {"Lesezeichen umschalten\tStrg+F2", &MainWnd::onMenuBookmarkToggle},
          {"Alle Lesezeichen entfernen\tStrg+Umsch+F2", &MainWnd::onMenuBookmarkClearAll},
          {"Zum vorhergehenden Lesezeichen\tUmsch+F2", &MainWnd::onMenuBookmarkPrevious},
          {"Zum nächsten Lesezeichen\tF2", &MainWnd::onMenuBookmarkNext}}},
        {"Extras",
         {{"Einstellungen\tUmsch+Strg+O", &MainWnd::onMenuSettings},
          {"Fuse- und Lock-Bits", &MainWnd::onMenuFuse},
          {"auf Updates prüfen...", &MainWnd::onButtonCheckUpdate}}},
        {"Hilfe",
         {{"Hilfe zum Pendrix\tF1", &MainWnd::onButtonHelp},
          {"Sprach Referenz\tStrg+F1", &MainWnd::onButtonLanguageHelp},
          {"Telbo-Board Referenz\tUmsch+Strg+F1", &MainWnd::onButtonBoardHelp},
          {nullptr, nullptr},
          {"Über Pendrix", &MainWnd::onMenuAbout}}},
    };
    createMenubar();
    for (const Menu& menu : menus) {
        SPopupMenu* popup = menubar.addMenu(menu.title);
        for (const MenuItem& item : menu.items) {
            if (!item.text)
                popup->addSeparator();
            else
                bind(popup->addItem(item.text, 0, 0), item.handler);
        }
    }
}

void MainWnd::buildToolbar()
{
    static const ToolButton buttons[] = {
        {ID_BUTTON_NEW, "Neu", "new.bmp", 0, "Öffnen einer leeren Quelltextdatei. (Strg+N)", &MainWnd::onButtonNew},
        {ID_BUTTON_OPEN, "Öffnen", "open.bmp", 0, "Suchen und Öffnen einer Quelltextdatei. (Strg+O)",
         &MainWnd::onButtonOpen},
        {ID_BUTTON_SAVE, "Speichern", "save.bmp", 0, "Speichern der aktuellen Quelltextdatei. (Strg+S)",
         &MainWnd::onButtonSave},
        {ID_BUTTON_PRINT, "Drucken...", "print.bmp", 0, "Druckvorschau des aktuellen Quelltextdatei. (Strg+P)",
         &MainWnd::onButtonPrint},
        {ID_BUTTON_BURN, "Brennen", "burn.bmp", 0,
         "Speichern, Kompilieren, Linken und Brennen des Quelltextes. (Strg+F5)", &MainWnd::onBuildBurn},
        {ID_BUTTON_TEST, "Testen", "on_off.bmp", BTNS_CHECK, "Umschalten zur AVR-Run-Testoberfläche. (F7)",
         &MainWnd::onButtonTest},
        {-1, nullptr, nullptr, 0, nullptr, nullptr},
        {ID_BUTTON_SETTINGS, "Einstellung", "setup.bmp", BTNS_CHECK,
         "Öffnet die Hardware- und Programmeinstellungen. (Strg+Umsch+O)", &MainWnd::onButtonSettings},
        {ID_BUTTON_FUSE, "Fuse/Lock", "fuse.bmp", BTNS_CHECK,
         "Öffnen den Assistenten für Fuse- und Lockbit-Einstellungen.", &MainWnd::onButtonFuse},
        {-1, nullptr, nullptr, 0, nullptr, nullptr},
        {0, "Pendrix", "help.bmp", 0, "Öffnen der Hilfe zu diesem Programm. (F1)", &MainWnd::onButtonHelp},
        {0, "Sprache", "help.bmp", 0, "Öffnen der Hilfe zur AVR-Assembler-Syntax. (Strg+F1)",
         &MainWnd::onButtonLanguageHelp},
        {0, "AVR-Board", "help.bmp", 0, "Öffnen der Hilfe zum Tumo-AVR-Board. (Umsch+Strg+F1)",
         &MainWnd::onButtonBoardHelp},
        {-1, nullptr, nullptr, 0, nullptr, nullptr},
        {ID_BUTTON_EXIT, "Beenden", "exit.bmp", 0, "Schließen dieses Programmes. (Alt+F4)", &MainWnd::onButtonExit},
    };
    createToolbar(1);
    for (const ToolButton& button : buttons) {
        if (button.id == -1) {
            toolbar.addSeparator();
            continue;
        }
        int id = toolbar.addButton(button.caption, button.bitmap, button.id, button.style, 0);
        toolbar.setToolTip(id, button.tip);
        bind(id, button.handler);
        if (button.id == ID_BUTTON_TEST)
            testButtonId = id;
        else if (button.id == ID_BUTTON_SETTINGS)
            settingsButtonId = id;
        else if (button.id == ID_BUTTON_FUSE)
            fuseButtonId = id;
    }
    layoutBars();
}

LRESULT MainWnd::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result)
{
    if (window && window == handle) {
        if (message == MAINWND_APPLY_PROGRAMMER_SETTINGS)
            applyProgrammerSettings();
        else if (message == MAINWND_OUTPUT_HIDDEN)
            onOutputHidden();
    }
    if (!handled)
        return SDialog::wndProc(window, message, wParam, lParam, handled, result);
    return result;
}

void MainWnd::onOutputHidden() {}

void MainWnd::onTimer(int)
{
    if (closeAfterSearch && !isBusy()) {
        closeAfterSearch = 0;
        PostMessage(handle, WM_CLOSE, 0, 0);
    }
    // While the settings or the fuse page is shown its own panel takes the programming output.
    if (!outputWindow.shown || settingsPage.shown || fusePage.shown)
        return;
    showWorkerOutput();
}

void MainWnd::showWorkerOutput()
{
    // What has come since the last tick goes into the page at once: each scroll lays the page out.
    SString text, html;
    while (worker.outputManager.getNext(text, 0)) {
        debug.print("MainWnd::onTimer(..) text=\r\n" + text);
        SString part = outputTextToHtml(text);
        debug.print("MainWnd::onTimer(..) html=\r\n" + part);
        html += part;
        text = "";
    }
    if (html.isEmpty())
        return;
    outputWindow.view.write(html);
    outputWindow.view.scrollToEnd();
}

void MainWnd::clearOutput()
{
    outputWindow.clearOutput();
}

int MainWnd::refuseWhileBuilding()
{
    if (!building)
        return 0;
    writeRefusal();
    return 1;
}

void MainWnd::writeRefusal()
{
    outputWindow.view.write("Fehler: Es läuft bereits ein Auftrag. Bitte warten Sie, bis er beendet ist.<br>");
}

int MainWnd::isBusy()
{
    int tool = outputWindow.view.getState();
    return building || worker.isBusy() || outputWindow.view.isRunning() || tool == 1 || tool == 2;
}

SString MainWnd::outputTextToHtml(const SString& text)
{
    // Apostrophes and backslashes stay as they are: the output pane writes the text into the page
    // as a script value, quoted there.
    SString html = text;
    html.replace("\r", "");
    html.replace("\n", "<br>");
    html.replace("\t", "&nbsp;&nbsp;&nbsp;&nbsp;");
    html.trimLeft();
    html.replace("  ", " ", 1);
    html = nonBreakingBlanks(html);
    html.replace("a&nbsp;href", "a href");
    return html;
}

SString MainWnd::getSourceHead()
{
    SString text = editor.getWindowText();
    const char* bytes = text.getBuffer();
    int end = 0;
    for (int characters = 0; characters < directiveArea && end < text.getLength(); ++characters) {
        unsigned int codePoint;
        end += utf8::decode(bytes + end, text.getLength() - end, &codePoint);
    }
    return "\n" + text.left(end);
}

SString MainWnd::getResourceFolder()
{
    SString folder = globalResources.tempDirectory;
    while (folder.getLength() > 1 && folder.endsWith("/"))
        folder.remove(folder.getLength() - 1, 1);
    if (!folder.isEmpty() && SFileFind::exists(folder))
        return folder;
    return applicationBasic.programDirectory + "/KIV-Resourcen";
}
