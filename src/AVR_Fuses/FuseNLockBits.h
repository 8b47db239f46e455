// The fuse and lock-bit page of the main window.
#pragma once

#include "AVR_Fuses/FusePageOwner.h"
#include "AVR_Fuses/Fuses.h"
#include "KIV_UTIL/SString.h"
#include "html/SIEControl.h"

class Worker;

// Shows the fuse model of the source's processor in "fusenlock.htm", applies the option clicks
// and reads, writes and resets the bytes through the Worker. Its links run from the message
// queue; a read or write pumps the queue while the programmer works, so a command that arrives
// meanwhile is refused.
class FuseNLockBits : public SIEControl {
public:
    FuseNLockBits();
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "FuseNLockBits"; }
    ~FuseNLockBits() override = default;

    // Rebuilds the model for the current processor with the start values of the settings, else
    // the database's defaults. 0 when no processor is set or the database has none of it: the
    // model is then empty, so nothing of the processor before can reach the chip.
    int init();
    void putInSite(const SString& html, const SString& id);
    void showWait(int show);
    // Writes the model into the loaded page.
    void reloadContent(const SString& url);
    // Writes the model's current values, without the mask rule of the write data.
    void saveChanges();
    // One option click; id is the clicked input's ("Low%20Fuse|3").
    void setFuse(const SString& id);

    int onBeforeNavigate2(const SDispatch& frame, const SString& url, const SString& targetFrame,
                          const SVariant& postData, const SString& headers) override;
    void onPostedLink(const SString& url) override;
    void onDocumentComplete(const SDispatch& frame, const SString& url) override;

    Fuses fuses;
    SString errorText;
    // 1 while the main window shows the page.
    int shown = 0;
    FusePageOwner* owner = nullptr;
    Worker* worker = nullptr;

    // A completed load of the page posted to itself: it is filled outside the engine's callback.
    static constexpr UINT loadedMessage = 0x44B3;

private:
    LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int handled, LRESULT result) override;
    void readFromChip();
    void writeToChip();
    void applyFactoryDefaults();
    // 1 when the values may be written, with the bytes that equal what was read from the chip
    // left out; else a box said why (a byte whose value is unknown, nothing to write), or the
    // user said "Nein" to writing values not read from the chip or to the database's warnings.
    int mayWrite(SMapStringToMem& values, int complete);
    // A read or write through the Worker with the wait notice shown, its lines shown after it.
    int runJob(const char* operation, SMapStringToMem& values);
    // The job's lines of the programming output into the page's message area.
    void showJobOutput();

    // The processor of the model, "" while it is empty.
    SString mcu;
    SString loadedUrl;
    // 1 while a read or write runs.
    int busy = 0;
    // A click was refused meanwhile: the page shows a state the model does not have.
    int clickRefused = 0;
};
