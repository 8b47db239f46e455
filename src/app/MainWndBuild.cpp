// The main window's build-and-burn command and the re-applying of the programming settings.
#include "app/MainWnd.h"

// The build road and the board connection's settings are not part of this window yet: the
// command and the message reach these handlers, which do nothing so far.
void MainWnd::onBuildBurn() {}

void MainWnd::applyProgrammerSettings() {}
