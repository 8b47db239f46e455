// The bootloader board driver: greeting, identification, 512-byte scrambled blocks with their echo, checksum and exit.
#include "device/SAvrProgControl.h"

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "device/BootloaderCodes.h"
#include "device/SAvrBoardData.h"
#include "device/SComPort.h"
#include "device/SHexFile.h"

namespace {

// The five bytes of a command that carries two 16-bit values, each sent singly.
int sendCommand(SComPort& port, char letter, int first, int second)
{
    const int bytes[5] = {letter, (first >> 8) & 0xFF, first & 0xFF, (second >> 8) & 0xFF, second & 0xFF};
    for (int b : bytes)
        if (!port.writeByte(b))
            return 0;
    return 1;
}

}  // namespace

SAvrProgControl::SAvrProgControl(SAvrBoardData* record) : SAvrProg(record)
{
    debug.print("SAvrProgControl::SAvrProgControl(..)");
}

int SAvrProgControl::execute(SMapStringToMem& jobs)
{
    debug.print("SAvrProgControl::execute(..)");
    errorText = "";
    int ok = 1;
    for (int i = 0; i < jobs.getCount() && ok; i++) {
        SString op, memory, rest;
        splitJobKey(jobs.getKeyAt(i), op, memory, rest);
        if (op == "write" && memory == "flash") {
            SMem image;
            int loaded = 1;
            if (rest == "file")
                loaded = readHexFileToMem(jobs.getValueAt(i), image);
            else
                image = jobs.getValueAt(i);
            ok = loaded ? writeData(image) : 0;
        } else {
            // A job that cannot be carried out fails the run rather than passing unnoticed.
            errorText += "³³errorOpNotSupported³³Fehler: Diese Operation wird nicht unterstützt";
            errorText += "(" + jobs.getKeyAt(i) + ")" + ".\r\n";
            ok = 0;
        }
    }
    return ok;
}

int SAvrProgControl::readHexFileToMem(const SMem& fileName, SMem& image)
{
    debug.print("SAvrProgControl::readHexFileToMem(..)");
    const SString name = SString::fromBytes(reinterpret_cast<const char*>(fileName.getBuffer()), fileName.getSize());
    if (!SFileFind::exists(name)) {
        errorText += "³³errorFile³³Fehler: Die Datei ";
        errorText += "'" + name + "'" + "wurde nicht gefunden.\r\n";
        return 0;
    }
    SHexFile hex;
    if (!hex.read(name, image)) {
        errorText += notIntelHex(name, hex.getErrorText());
        return 0;
    }
    return 1;
}

int SAvrProgControl::writeData(SMem& image)
{
    debug.print("SAvrProgControl::writeData(..)");
    SComPort* port = boardData ? boardData->serialPort : nullptr;
    if (!port || !port->isOpen()) {
        errorText += !port ? "³³errorComPortNotPassed³³Fehler: Es wurde kein Comport übergeben.\r\n"
                           : "³³errorComPortNotOpen³³Fehler: Der Comport ist nicht geöffnet.\r\n";
        return 0;
    }
    const int size = image.getSize();
    // The board erases its flash when it enters burn mode: nothing to burn must not get there.
    if (size == 0) {
        sendText(nothingToBurn("flash"), 2);
        return 1;
    }
    const SString tooLarge =
        imageTooLarge("flash", size, boardData->mcuDatabase ? boardData->mcuDatabase->getFlashSize(boardData->mcuName) : -1);
    if (!tooLarge.isEmpty()) {
        errorText += "Fehler: " + tooLarge + "\r\n";
        return 0;
    }
    if (size > maxImageSize) {
        errorText += "³³errorImageTooLarge³³Fehler: Das Abbild ist mit ";
        errorText += SString::fromInt(size, 1) + " Byte zu groß für das Board (höchstens ";
        errorText += SString::fromInt(maxImageSize, 1) + " Byte).\r\n";
        return 0;
    }
    SString portName = boardData->portSettings;
    portName = portName.cutToken(",");
    port->purge();
    if (!port->configure(portName + ",19200,N,8,1")) {
        debug.print(port->errorText);
        errorText += "Fehler: " + port->errorText + "\r\n";
        port->errorText = "";
        return 0;
    }

    debug.print("reset drücken");
    unsigned char* bytes = image.getBuffer();
    int checksum = CONTROL_CHECKSUM_SEED;
    for (int i = 0; i < size; i++) {
        bytes[i] ^= CONTROL_SCRAMBLE;
        checksum ^= bytes[i];
    }

    SString answer;
    if (!port->read(answer, 5000, SString("\r")) || answer.find(CONTROL_BOARD_NAME) < 0) {
        errorText = "³³errorNoReactKelvoCtrl³³Fehler: kelvoControl reagiert nicht.\r\n";
        return 0;
    }

    int written = port->write(SString(BOOT_ID_TOKEN));
    if (!written)
        errorText += port->errorText;
    int replied = written && port->read(answer, 5000, CONTROL_ANSWER_LENGTH);
    if (!replied || answer.find(CONTROL_ANSWER_TOKEN) < 0) {
        errorText += "³³errorNoRespBoard³³Fehler: keine Antwort von Board auf Brennmodus.";
        errorText.appendFormat("(%d,", replied ? 1 : 0);
        errorText += answer + ").\r\n";
        debug.print(errorText);
        return 0;
    }

    for (int address = 0; address < size; address += CONTROL_BLOCK_SIZE) {
        const int blockSize = size - address < CONTROL_BLOCK_SIZE ? size - address : CONTROL_BLOCK_SIZE;
        debug.printf("schreibe %d Byte (%d,%d,%d,%d): ", blockSize, (address >> 8) & 0xFF, address & 0xFF,
                     (blockSize >> 8) & 0xFF, blockSize & 0xFF);
        int failed = 0;
        SString expected;
        expected.format(" A%02X%02XS%02X%02X", (address >> 8) & 0xFF, address & 0xFF, (blockSize >> 8) & 0xFF,
                        blockSize & 0xFF);
        if (!sendCommand(*port, 'W', address, blockSize) || !port->read(answer, 5000, 11)) {
            failed = 1;
        } else if (answer != expected) {
            errorText += "³³errorSetAdr³³Fehler: setzen der Adresse fehlgeschlagen ";
            errorText += "(" + expected + " != " + answer + ").\r\n";
            debug.print(errorText);
            failed = 1;
        }
        port->purge();
        int received = 0;
        if (!failed) {
            for (int i = 0; i < blockSize && !failed; i++)
                failed = !port->writeByte(bytes[address + i] ^ CONTROL_POSITION_VALUE(i));
            received = !failed && port->read(answer, 10000, 2);
        }
        debug.print("Bestätigung: " + answer + SString(" ok=") + SString::fromInt(received));
        if (failed || !received || answer != CONTROL_BLOCK_OK) {
            errorText += "³³errorWriteBlockOnAdr³³Fehler: beim Schreiben des Blockes auf Adresse ";
            errorText += SString::fromInt(address, 1) + " (" + answer + ") \r\n";
            debug.print(errorText);
            return 0;
        }
    }

    int checked = sendCommand(*port, 'C', 0, size) && port->read(answer, 5000, 2);
    const int external = checked ? (SString("0x") + answer).toInt() : -1;
    debug.printf("Vergleich checksum intern=%d extern=%d", checksum, external);
    if (!checked || external != checksum) {
        errorText += "³³errorCheckFirmWare³³Fehler: beim Überprüfen der Firmware.\r\n";
        return 0;
    }
    port->writeByte('X');
    port->read(answer, 5000, 1);
    debug.print("SAvrProgControl::writeData(..) fertig OK");
    return 1;
}
