// The serial bootloader's burn dialog: its window, and the protocol with identification, board data,
// memory headers, blocks, checksums and reset.
#include "device/SKelvoControlBurnWnd.h"

#include <chrono>
#include <thread>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_UTIL/STime.h"
#include "device/BootloaderCodes.h"
#include "device/SHexFile.h"
#include "gui/SApplication.h"
#include "platform/MainContext.h"
#include "platform/UiThread.h"

namespace {

constexpr COLORREF blue = 0xFF0000;
constexpr COLORREF green = 0x32C832;
constexpr COLORREF red = 0x0000FF;

// Sum of the bytes, each 0 to 255, without reduction.
int checksum(const SMem& image)
{
    unsigned sum = 0;
    for (int i = 0; i < image.getSize(); i++)
        sum += static_cast<unsigned>(image.getAt(i));
    return static_cast<int>(sum);
}

// A window destroyed after an earlier run is created anew on the next.
void readyForCreation(SWindow& window)
{
    if (window.isCreated() && !window.isWindow()) {
        window.created = 0;
        window.initPending = 1;
        window.handle = nullptr;
    }
}

SString sizeText(const char* what, int size)
{
    return SString(what) + SString::fromInt(size, 1) + " Bytes ...";
}

}  // namespace

SKelvoControlBurnWnd::SKelvoControlBurnWnd() = default;

SKelvoControlBurnWnd::~SKelvoControlBurnWnd()
{
    endBeforeDestruction();
}

void SKelvoControlBurnWnd::setPort(const SString& port)
{
    const int comma = portSettings.find(',');
    portSettings = port + (comma < 0 ? SString(",") : portSettings.mid(comma));
}

void SKelvoControlBurnWnd::requestAbort()
{
    abortFlag = 1;
}

int SKelvoControlBurnWnd::onBootloaderInfo(SStringList&)
{
    return 1;
}

void SKelvoControlBurnWnd::onPreCreateWindow()
{
    designedRect.set(-1, -1, 360, 300, 0);
    device.setBackgroundColor(RGB(255, 255, 255));
    showBadge = 0;
    style = WS_POPUP | WS_CAPTION;
    title = "³³burnDataToKelvoCtrl³³Daten auf kelvoControl brennen";
    SDialog::onPreCreateWindow();
}

void SKelvoControlBurnWnd::onInitWindow()
{
    createCancelButton("³³cancel³³Abbrechen", -90, -30, 80, 20);
    boardPicture.setStretch(0);
    boardPicture.setProportional(0);
    boardPicture.createCtrl(this, "", 0, 0, 350, 210, 0);
    boardPicture.loadImage("reset_ausloesen.bmp");
    statusText.device.setTextColor(RGB(0, 0, 255), -1);
    statusText.createCtrl(this, "", 5, -30, 245, 30, 0);
    progressBar.createCtrl(this, "", 5, -55, 245, 20, 0);
    progressBar.hide();
    start();
}

int SKelvoControlBurnWnd::onCancel()
{
    setWaitCursor(1);
    // The transfer applies the abort text itself when it ends.
    const int running = isRunning();
    if (running)
        abortFlag = 1;
    setWaitCursor(0);
    return running ? 0 : 1;
}

int SKelvoControlBurnWnd::onClose()
{
    if (isRunning()) {
        abortFlag = 1;
        // After a WM_QUIT only what the transfer hands over is served until it ends.
        while (isRunning())
            if (platform::pumpMessagesUntil([this] { return !isRunning(); }, 100) < 0)
                platform::waitForEvents(100);
    }
    SDialog::onClose();
    debug.print("onClose 1");
    return 1;
}

int SKelvoControlBurnWnd::burnModal(SMem* flash, SMem* eeprom)
{
    flashImage = flash;
    eepromImage = eeprom;
    SWindow* owner = parentWindow ? parentWindow : mainWindowPointer;
    for (SWindow* window : {static_cast<SWindow*>(this), static_cast<SWindow*>(&cancelButton),
                            static_cast<SWindow*>(&boardPicture), static_cast<SWindow*>(&statusText),
                            static_cast<SWindow*>(&progressBar)})
        readyForCreation(*window);
    if (!create(owner)) {
        resultText = "³³errorBurn³³Fehler beim Brennen.";
        return 1;
    }
    const int code = showModal(0);
    debug.printf("modalExitCode=%d", code);
    return 1;
}

int SKelvoControlBurnWnd::burnHexFile(const SString& file)
{
    debug.print("SKelvoControlBurnWnd::burnHexFile(..) file= " + file);
    if (!SFileFind::exists(file)) {
        resultText += "³³errorFile³³Fehler: Die Datei " + file + "³³notFound³³ wurde nicht gefunden.\r\n";
        return 0;
    }
    SMem image(0);
    SHexFile hex;
    hex.read(file, image);
    if (image.getSize() == 0) {
        resultText += "³³errorFileData³³Fehler: Die Daten der Datei " + file + "³³notLoaded³³ konnten nicht geladen werden.\r\n";
        return 0;
    }
    return burnModal(&image);
}

// The controls belong to the user-interface thread: the transfer hands its changes over and
// waits for them, while the modal loop or the close handler's wait keeps that thread serving.
void SKelvoControlBurnWnd::showStatus(const SString& text, COLORREF colour, int bold)
{
    platform::callOnUiThread([&] {
        if (!statusText.isWindow())
            return;
        statusText.device.setTextColor(static_cast<int>(colour), -1);
        statusText.device.setBold(bold);
        statusText.setWindowText(text);
        statusText.invalidate();
    });
}

void SKelvoControlBurnWnd::showPicture(const SString& name)
{
    platform::callOnUiThread([&] {
        if (boardPicture.isWindow() && boardPicture.loadImage(name))
            boardPicture.invalidate();
    });
}

void SKelvoControlBurnWnd::showProgress(int visible, int maximum, int position)
{
    platform::callOnUiThread([&] {
        if (!progressBar.isWindow())
            return;
        if (visible)
            progressBar.show(SW_RESTORE);
        if (maximum >= 0)
            progressBar.setRange(0, maximum);
        progressBar.setPos(position);
    });
}

void SKelvoControlBurnWnd::showFinished()
{
    platform::callOnUiThread([&] {
        if (cancelButton.isWindow())
            cancelButton.setWindowText("³³close³³schließen");
        if (closeAfter && handle) {
            debug.print("SKelvoControlBurnWnd::burn(..) closeAfter");
            endDialog(0);
        }
    });
}

void SKelvoControlBurnWnd::testAbort(int& ok) const
{
    if (abortFlag.load())
        ok = 0;
}

int SKelvoControlBurnWnd::readLine(SString& line, int timeoutMs)
{
    return port.read(line, timeoutMs, SString("\n"));
}

int SKelvoControlBurnWnd::identify(SString& reply)
{
    showPicture("reset_ausloesen.bmp");
    showStatus("³³waitKelvoCtrl³³warte auf kelvoControl...", blue, 0);
    port.purge();
    SMem request(0);
    const unsigned char open = BOOT_REQUEST_OPEN, close = BOOT_REQUEST_CLOSE;
    request.append(&open, 1);
    request.append(BOOT_ID_TOKEN, BOOT_TOKEN_LENGTH);
    request.append(&close, 1);
    int ok = 0;
    for (int tries = 0; tries < 20 && !ok && !abortFlag.load(); tries++) {
        debug.print("sende: " + SString::fromBytes(reinterpret_cast<const char*>(request.getBuffer()), 8));
        port.write(request);
        ok = readLine(reply, 200);
        if (!ok && !reply.isEmpty()) {
            SStringList fields;
            fields.split(reply, "\r");
            ok = fields.getCount() >= 9 && fields.getAt(0) == BOOT_ID_TOKEN;
        }
    }
    debug.print("### Antwort von kelvoControl=" + reply);
    if (!ok && !abortFlag.load())
        resultText = "³³errorBootloaderResp³³FEHLER: BootLoader hat nicht geantwortet";
    return ok;
}

int SKelvoControlBurnWnd::checkBoard(const SString& reply, int& blockSize, int& newBaudRate)
{
    showStatus("³³checkAnswer³³prüfe Antwort...", blue, 0);
    SStringList fields;
    fields.split(reply, "\r");
    if (fields.getCount() <= 8) {
        resultText = "³³errorBootloaderInfo³³FEHLER: Der BootLoader hat zu wenig Infos gemeldet";
        return 0;
    }
    if (fields.getAt(0) != BOOT_ID_TOKEN) {
        resultText = "³³errorBootloaderIdent³³FEHLER: BootLoader hat falsche Kennung: " + fields.getAt(0) +
                     "\nSoll: " + BOOT_ID_TOKEN;
        return 0;
    }
    showPicture(fields.getAt(1) == BOOT_BOARD_NAME ? "kelvocontrol_transp.bmp" : "module_transp.bmp");
    blockSize = fields.getAt(6).toInt();
    const int capacity = fields.getAt(7).toInt();
    newBaudRate = fields.getAt(8).toInt();
    SString version = fields.getAt(3);
    version.replace("V", "", 1);
    version.replace(".", "", 1);
    headerFormat = version.toInt() < 110 ? 1 : 2;

    const int eepromSize = eepromImage->getSize();
    int ok = 1;
    if (flashSize > capacity) {
        resultText.format("³³errorProgramSizeFlash³³FEHLER: Das Programm (%d) ist größer als der zur Verfügung "
                          "stehende Platz (%d).", flashSize, capacity);
        ok = 0;
    }
    if (eepromSize > BOOT_EEPROM_CAPACITY) {
        resultText.format("³³errorProgramSizeEeprom³³FEHLER: Die EEPROM-Daten (%d) sind größer als der zur "
                          "Verfügung stehende Platz (%d).", eepromSize, BOOT_EEPROM_CAPACITY);
        ok = 0;
    }
    // A block size of 0 would never advance, and block headers carry at most 16 bits; the
    // first format's headers carry one-byte block lengths and two-byte flash sizes.
    if (ok && (blockSize <= 0 || blockSize > 0xFFFF)) {
        resultText.format("³³errorBlockSize³³FEHLER: Der BootLoader meldet die ungültige Blockgröße %d.", blockSize);
        ok = 0;
    }
    if (ok && headerFormat == 1 && (blockSize > 0xFF || flashSize > 0xFFFF)) {
        resultText.format("³³errorHeaderFormat³³FEHLER: Der BootLoader %s kann höchstens 65.535 Byte in Blöcken "
                          "bis 255 Byte empfangen (Programm %d, Block %d).",
                          fields.getAt(3).getBuffer(), flashSize, blockSize);
        ok = 0;
    }
    const int goOn = onBootloaderInfo(fields);
    return ok && goOn ? 1 : 0;
}

int SKelvoControlBurnWnd::burnMemory(const SMem& image, bool flash, int blockSize, int progressBase)
{
    const int size = image.getSize();
    showStatus(sizeText(flash ? "³³burnFlash³³brenne Flash " : "³³burnEeprom³³brenne EEPROM ", size), blue, 0);
    SMem header(0);
    const bool shortHeader = flash && headerFormat == 1;
    const unsigned char letter = !flash ? 'M' : shortHeader ? 'B' : 'F';
    header.append(&letter, 1);
    const unsigned char zeros[3] = {0, 0, 0};
    header.append(zeros, shortHeader ? 2 : 3);
    const unsigned char sizeBytes[3] = {static_cast<unsigned char>(size & 0xFF),
                                        static_cast<unsigned char>((size >> 8) & 0xFF),
                                        static_cast<unsigned char>((size >> 16) & 0xFF)};
    header.append(sizeBytes, shortHeader ? 2 : 3);
    header.append("\n", 1);
    port.write(header);
    debug.print("Warte auf 'B/F/M'");
    SString reply, communication;
    int ok = readLine(reply, 1000);
    if (reply.getAt(0) != 'B' && reply.getAt(0) != 'F' && reply.getAt(0) != 'M') {
        ok = 0;
        communication = "³³errorCommunicationBFM³³Kommunikationsfehler (B/F/M) mit BootLoader.";
    }
    debug.print("# erhalten: " + reply + " " + communication);
    testAbort(ok);
    const int64_t started = STime::getMilliseconds();

    for (int offset = 0; ok && offset < size; offset += blockSize) {
        showProgress(1, -1, progressBase + offset);
        const int length = size - offset < blockSize ? size - offset : blockSize;
        SMem block(0);
        const unsigned char blockLetter = !flash ? 'm' : shortHeader ? 'b' : 'f';
        const unsigned char lengthBytes[2] = {static_cast<unsigned char>(length & 0xFF),
                                              static_cast<unsigned char>((length >> 8) & 0xFF)};
        block.append(&blockLetter, 1);
        block.append(lengthBytes, shortHeader ? 1 : 2);
        block.append("\n", 1);
        block.append(image.getBuffer() + offset, length);
        debug.printf("SKelvoControlBurnWnd::burn(..) send block: %d, %d, %d", headerFormat, length, size - offset);
        port.write(block);
        ok = readLine(reply, 10000);
        if (reply.getAt(0) != 'b' && reply.getAt(0) != 'f' && reply.getAt(0) != 'm') {
            ok = 0;
            communication = "³³errorCoomunicationBFMSmall³³Kommunikationsfehler (b/f/m) mit BootLoader.";
        }
        debug.print("SKelvoControlBurnWnd::burn(..) erhalten: " + reply + " " + communication);
        testAbort(ok);
    }

    int boardSum = -1;
    if (ok) {
        port.write(SString("e\n"));
        debug.print("Warte auf 'e'");
        ok = readLine(reply, 10000);
        if (reply.getAt(0) != 'e' || reply.getAt(1) != '0') {
            ok = 0;
            debug.print("³³errorCoomunicationE³³Kommunikationsfehler (e) mit BootLoader.");
        } else {
            boardSum = reply.mid(2).toInt();
        }
    }
    transferDuration = static_cast<int>(STime::getMilliseconds() - started);
    if (ok)
        showProgress(1, -1, progressBase + size);
    testAbort(ok);
    if (ok) {
        showStatus("³³checkBurned³³prüfe gebranntes ...", blue, 0);
        const int own = checksum(image);
        debug.printf("Prüfsumme: soll=%d ist=%d", own, boardSum);
        if (own != boardSum) {
            resultText = "³³errorCheckSumBurnedData³³Fehler, falsche Prüfsumme der gebrannten Daten.";
            ok = 0;
        }
        testAbort(ok);
    }
    return ok;
}

void SKelvoControlBurnWnd::onWorkThread()
{
    abortFlag = 0;
    resultText = "";
    SMem noImage(0);
    SMem noEeprom(0);
    SMem* flash = flashImage;
    SMem* eeprom = eepromImage;
    if (!flashImage)
        flashImage = &noImage;
    if (!eepromImage)
        eepromImage = &noEeprom;
    flashSize = flashImage->getSize();
    const int eepromSize = eepromImage->getSize();

    int ok = 1;
    showStatus("³³openPort³³öffne Port...", blue, 0);
    port.settings.fromString(portSettings);
    if (!port.open("", nullptr)) {
        ok = 0;
        SString name = portSettings;
        resultText = "³³errorOpenCom³³Fehler beim Öffnen des COM-Ports: " + name.cutToken(",");
        debug.print("FEHLER: " + resultText);
    }
    SString reply;
    int identified = 0;
    if (ok)
        ok = identified = identify(reply);
    const int64_t started = STime::getMilliseconds();
    int blockSize = 0, newBaudRate = 0;
    if (ok)
        ok = checkBoard(reply, blockSize, newBaudRate);
    if (newBaudRate != 0) {
        debug.printf("ändere Baudrate %d", newBaudRate);
        port.settings.baudRate = newBaudRate;
        port._setState();
        // The line settles. This is the transfer thread: it waits, only the user-interface
        // thread dispatches messages and timers.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    showProgress(ok, flashSize + eepromSize, 0);
    testAbort(ok);

    if (ok)
        ok = burnMemory(*flashImage, true, blockSize, 0);
    if (ok && !abortFlag.load() && eepromSize > 0)
        ok = burnMemory(*eepromImage, false, blockSize, flashSize);
    totalDuration = static_cast<int>(STime::getMilliseconds() - started);
    debug.printf("# timeAll : %d , timeBurn: %d", totalDuration, transferDuration);

    // A board that switched its rate, or whose transfer was broken off, is reset so that it
    // does not stay in the bootloader half-written.
    if (newBaudRate != 0 || (identified && abortFlag.load())) {
        port.write(SString("X\n"));
        debug.print("Warte auf 'X'");
        const int answered = readLine(reply, 1000);
        if (ok && (!answered || reply.getAt(0) != 'X')) {
            ok = 0;
            resultText = "³³errorByReset³³Fehler beim Reset des Controllers nach dem Brennen.";
        }
    }
    port.close(0);
    debug.print("ende Bootloader-Brennen");

    if (ok) {
        showStatus("³³successfulBurn³³OK, erfolgreich gebrannt.", green, 1);
    } else {
        debug.print("############# FEHLER beim Brennnen ##################");
        if (resultText.isEmpty())
            resultText = "³³errorBurn³³Fehler beim Brennen.";
        if (abortFlag.load())
            resultText = "³³cancelled³³Abgebrochen.";
        showStatus(resultText, red, 1);
    }
    showFinished();
    flashImage = flash;
    eepromImage = eeprom;
    debug.print("thread fertig");
}
