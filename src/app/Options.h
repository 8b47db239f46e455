// The settings page, and the one way by which the program's pages reach the programming settings.
#pragma once

#include "KIV_EVENT/SEventHandler.h"
#include "KIV_UTIL/SString.h"
#include "app/SHtmlOptions.h"

class MainWnd;
class Worker;

// The programming settings belong to the workflow's settings store, reached only through the
// workflow's event bus (class 20000: 10000 reads, 10001 writes, 10002 clears the priority values).
// User-interface thread only.
class Options : public SHtmlOptions, public SEventHandler {
public:
    Options();
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "Options"; }
    ~Options() override;

    void closePage() override;
    void apply() override;
    int onFillOptionPage() override;

    void init(Worker* worker, MainWnd* mainWnd);
    // The key's priority value ("priority" + the key with its first letter upper-cased) when
    // that is not empty, else the key's own value; defaultValue when there is neither or no
    // workflow answers.
    SString getSetting(const SString& key, const SString& defaultValue);
    SString getSetting(const char* key) { return getSetting(SString(key), SString()); }
    // A programmer search of the kinds "libusb..", "kelvoUsbPro", "kelvoUsb2", "kelvoUsbMini",
    // "kelvoControl" and "telboBoard1" at the port field of the chosen board; the base's folder
    // choosers for anything else.
    int onSearch(const SString& what) override;
    // The port into the port field of the chosen board; the output frame is hidden.
    void onSetPort(const SString& port) override;
    // Ends the running search; it reports its end as any search does.
    void onStopSearch() override;
    // The search's report, while the page is shown.
    void onTimer(int time) override;
    // One piece of the report at the end of the output frame, while the frame is displayed.
    void appendOutput(const SString& text);
    // The job status to the page's script.
    int onEvent(SEvent* event) override;
    // 1 when the settings took the value.
    int setSetting(const SString& key, const SString& value);
    // The tool chain's root found on this computer: a folder whose bin holds avr-gcc; "" for none.
    static SString findWinavr();

    // 1 while the main window shows the page.
    int shown = 0;
    // The build sounds its end when set.
    int beepAfterBuild = 1;
    Worker* worker = nullptr;
    MainWnd* mainWnd = nullptr;

private:
    // The script that fills the list with the choices (text and value) and selects the option of
    // value selected (else the first).
    static SString listScript(const char* id, class SMapStringToString& choices, int textIsKey,
                              const SString& selected);
};
