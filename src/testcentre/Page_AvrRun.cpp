// The test page of the main window.
#include "testcentre/Page_AvrRun.h"

void Page_AvrRun::onPreCreateWindow()
{
    style = WS_CHILD;
    exStyle |= WS_EX_CLIENTEDGE;
    device.setBackgroundColor(0xFFDDCC);
    showBadge = 0;
}

void Page_AvrRun::onPaint(SDevice* paintDevice)
{
    SRect area = getClientRect();
    paintDevice->setFont("Arial", 12, -2, -2, -2);
    paintDevice->setTextColor(RGB(0, 0, 0x28), -1);
    paintDevice->drawText(area, "Das Testcenter (serielle Verbindung zum Board, Anzeige und Aufzeichnung der Daten) "
                                "ist in dieser Fassung noch nicht enthalten.",
                          "hvw");
}
