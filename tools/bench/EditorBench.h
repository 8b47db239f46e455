// Shared setup of the editor benchmarks: the user-interface thread, empty resources in a private folder, the control shown in a frame.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "KIV_COLOREDIT/SColorEdit.h"
#include "gui/SResources.h"
#include "platform/MessageBox.h"
#include "platform/UiThread.h"

class BenchFrame : public SWindow {
public:
    const char* className() const override { return "BenchFrame"; }
};

// The editor benchmarks' program: boxes go to stderr, the resources are read empty from a new
// folder that goes again with the object.
class EditorBench {
public:
    EditorBench()
    {
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        if (!platform::initUiThread()) {
            std::fprintf(stderr, "needs a display (xvfb-run)\n");
            return;
        }
        setMessageBoxPresenter([](const MessageBoxRequest& request) {
            std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
            return IDOK;
        });
        char pattern[] = "/tmp/bench-editor-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        folder = pattern;
        resourceArchiveMarker[10] = '0';
        globalResources.setProgramDirectory(folder.c_str());
        globalResources.init();
        resourceArchiveMarker[10] = '1';
        globalResources.resourceIni.open((folder + "/KIV-Resourcen/resource.ini").c_str(), 0, 1);
    }
    ~EditorBench()
    {
        // The resources save their ini file as the program ends, after the folder is gone.
        setMessageBoxPresenter([](const MessageBoxRequest&) { return IDOK; });
        if (!folder.empty())
            std::filesystem::remove_all(folder);
    }
    bool ready() const { return !folder.empty(); }

    // The control filling a shown 1,000 x 800 frame.
    void show(SColorEdit& editor)
    {
        frame.designedRect = SRect(0, 0, 1000, 800, 0);
        frame.create(nullptr);
        frame.setWindowRect(0, 0, 1000, 800, 1);
        frame.show(SW_SHOW);
        editor.createCtrl(&frame, "", 0, 0, 980, 760, 0);
        editor.show(SW_SHOW);
    }

    std::string folder;
    BenchFrame frame;
};
