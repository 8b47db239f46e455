// The logo strip at the bottom of the main window: the maker's logo, a link to the portal, and the version.
#pragma once

#include "gui/SFrameWindow.h"
#include "gui/SImageControl.h"
#include "gui/SStatic.h"

class SIconWindow : public SFrameWindow {
public:
    SIconWindow() = default;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "SIconWindow"; }
    ~SIconWindow() override = default;
    void onInitWindow() override;
    void onPreCreateWindow() override;

    void onLogoClicked();
    // The portal's address from resource.ini ([Deployment] "portal"); "" when none is set.
    static SString portalAddress();
    // The host part of an address ("https://host/path" gives "host").
    static SString hostOf(const SString& address);

    // Read once, when the caption is made.
    SString versionText;
    SImageControl logo;
    SStatic caption;
};
