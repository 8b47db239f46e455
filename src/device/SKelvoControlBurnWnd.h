// The modal dialog that burns flash and EEPROM images through the maker's serial bootloader, on a transfer thread of its own.
#pragma once

#include <atomic>
#include <mutex>

#include "KIV_SYSTEM/SMem.h"
#include "KIV_SYSTEM/SThread.h"
#include "KIV_UTIL/SString.h"
#include "KIV_UTIL/SStringList.h"
#include "device/SComPort.h"
#include "gui/SDialog.h"
#include "gui/SImageControl.h"
#include "gui/SProgressCtrl.h"
#include "gui/SStatic.h"
#include "platform/WinTypes.h"

// The transfer runs on the object's thread; the user-interface thread only sets the abort
// flag (an atomic) and reads the results after the thread has ended. What the transfer shows
// (status, picture, progress, the button's text) goes through the show operations, which
// carry it to the dialog's controls on the user-interface thread.
class SKelvoControlBurnWnd : public SDialog, public SThread {
public:
    SKelvoControlBurnWnd();
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "SKelvoControlBurnWnd"; }
    ~SKelvoControlBurnWnd() override;
    void onInitWindow() override;
    int onClose() override;
    void onPreCreateWindow() override;
    int onCancel() override;

    // Replaces the port name of the settings text and keeps the rest.
    void setPort(const SString& port);
    // Runs the dialog modally over the parent window (or the main window); always 1, the
    // transfer's verdict is the result text.
    int burnModal(SMem* flash, SMem* eeprom);
    int burnModal(SMem* flash) { return burnModal(flash, nullptr); }
    int burnHexFile(const SString& file);
    // Sets the abort flag; the transfer stops at its next test and reports "Abgebrochen.".
    void requestAbort();
    // The transfer; the images must live until it has ended.
    void onWorkThread() override;
    // The board's data before anything is written; non-zero lets the transfer go on.
    virtual int onBootloaderInfo(SStringList& fields);

    // Failure text (or an info text of the hook); empty after a successful transfer.
    SString resultText;
    SWindow* parentWindow = nullptr;
    int closeAfter = 0;
    int totalDuration = 0;
    int transferDuration = 0;
    SString mode = "burn";
    SMem* flashImage = nullptr;
    SString portSettings = "COM3,19200,N,8,1";
    SComPort port;
    SImageControl boardPicture;
    std::atomic<int> abortFlag{0};
    SStatic statusText;
    SProgressCtrl progressBar;
    int flashSize = 0;
    // 1: two-byte sizes, 'B' and 'b' (bootloader versions below 110); 2: three-byte sizes, 'F' and 'f'.
    int headerFormat = 1;
    SMem* eepromImage = nullptr;

protected:
    virtual void showStatus(const SString& text, COLORREF colour, int bold);
    virtual void showPicture(const SString& name);
    virtual void showProgress(int visible, int maximum, int position);
    virtual void showFinished();

private:
    // ok becomes 0 when the abort flag is set.
    void testAbort(int& ok) const;
    int identify(SString& reply);
    // Checks the board's data; newBaudRate is set whatever the verdict.
    int checkBoard(const SString& reply, int& blockSize, int& newBaudRate);
    int burnMemory(const SMem& image, bool flash, int blockSize, int progressBase);
    int readLine(SString& line, int timeoutMs);
};
