// Entry point of Telbo Pendrix.
#include "platform/MessageBox.h"
#include "platform/UiThread.h"

int main()
{
    platform::initUiThread();
    MessageBox(nullptr,
               "Die Anwendnung konnte nicht gestartet \r\nwerden, da kein Hauptfenster existiert.\r\n\r\n"
               "Verwenden Sie den Tumo-Main-Assistenten zur automatischen Erzeugung.",
               "FEHLER", MB_ICONERROR);
    return 0;
}
