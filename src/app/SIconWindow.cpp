// The logo strip: logo, its link to the portal, and the product name with the version.
#include "app/SIconWindow.h"

#include "KIV_SYSTEM/SFileSystem.h"
#include "gui/SResources.h"

void SIconWindow::onPreCreateWindow()
{
    style = WS_CHILD | WS_VISIBLE;
    device.setBackgroundColor(RGB(0xCC, 0xDD, 0xFF));
    SFrameWindow::onPreCreateWindow();
}

void SIconWindow::onInitWindow()
{
    logo.createCtrl(this, "", 70, -35, 125, 25, 0xA000);
    logo.loadImage("telbo.bmp");
    logo.setTransparentColor(-2);
    logo.setStretch(0);
    logo.layouterAllowed = 0;
    // Without a portal the logo is a picture, not a link.
    SString portal = portalAddress();
    if (!portal.isEmpty()) {
        logo.clickable = 1;
        SString host = hostOf(portal);
        logo.addToolTip(host + "\r\nWerkzeuge und Wissen für Mikrocontroller.", host, 1, 200, 1);
        messageMap.add(new SMessageMapEntry{WM_COMMAND, logo.id, 0, this,
                                            static_cast<void (SWindow::*)()>(&SIconWindow::onLogoClicked)});
    }
    caption.createCtrl(this, "Telbo-Pendrix " + versionText, 80, -10, 115, CTRL_KEEP_SIZE, 1);
    caption.device.setFont("Courier New", 9, -2, -2, -2);
    caption.device.setTextColor(RGB(0x00, 0x00, 0x28), -2);
}

void SIconWindow::onLogoClicked()
{
    SString portal = portalAddress();
    if (portal.isEmpty())
        return;
    if (!portal.endsWith("/"))
        portal += "/";
    SFileSystem::run(portal + "start.htm?id=11", "", "", SW_SHOW);
}

SString SIconWindow::portalAddress()
{
    SString address = globalResources.resourceIni.getValue("Deployment", "portal", "");
    return address.trim();
}

SString SIconWindow::hostOf(const SString& address)
{
    SString host = address;
    int scheme = host.find("://");
    if (scheme >= 0)
        host = host.mid(scheme + 3);
    int slash = host.find('/');
    return slash >= 0 ? host.left(slash) : host;
}
