// The main window: its members and the parts of the build that other stages share.
#include "app/MainWnd.h"

#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_UTIL/Utf8.h"
#include "gui/SApplicationBasic.h"
#include "gui/SResources.h"

namespace {

constexpr int outputPaneHeight = 200;
// Directives are looked for in this many characters at the head of the source.
constexpr int directiveArea = 1000;

}  // namespace

MainWnd::MainWnd()
{
    windowClassName = "MainWnd";
}

MainWnd::~MainWnd() = default;

void MainWnd::onInitWindow()
{
    SFrameWindow::onInitWindow();
    editor.createCtrl(this, "", 0, 0, -1, -1, 1);
    SSize client = getClientSize();
    outputWindow.designedRect.set(0, client.height - outputPaneHeight, client.width, outputPaneHeight, 0);
    outputWindow.create(this);
    outputWindow.shown = 0;
    outputWindow.notifyWindow = &editor;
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
