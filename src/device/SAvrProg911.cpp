// The AVR910/AVR109 driver: wire commands, block and byte transfers, verification and job maps.
#include "device/SAvrProg911.h"

#include <vector>

#include "KIV_SYSTEM/SDebug.h"
#include "KIV_SYSTEM/SFileFind.h"
#include "KIV_SYSTEM/SMapStringToMem.h"
#include "KIV_UTIL/STime.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "device/ImageFile.h"
#include "device/ProgrammerCodes.h"
#include "device/SAvrBoardData.h"
#include "device/SComPort.h"
#include "device/SHexFile.h"

namespace {

SString record(const char* format, int a, int b)
{
    SString text;
    text.format(format, a, b);
    return text;
}

const char* const autoIncText = "³³errorAutoIncReq³³Fehler: AutoIncrement wird benötigt aber nicht unterstützt.\r\n";
const char* const readDataText = "³³errorReadData³³Fehler: beim Lesen der Daten.\r\n";
const char* const blockWriteText = "³³errorWriteData³³Fehler: beim Schreiben der Daten.\r\n";
const char* const byteWriteText = "³³errorWriteData³³Fehler: beim schreiben der Daten.\r\n";

}  // namespace

SAvrProg911::SAvrProg911(SAvrBoardData* record_)
{
    boardData = record_;
    debug.print("AvrProg911 erstellt");
}

SAvrProg911::~SAvrProg911()
{
    debug.print("AvrProg911 zerstört");
}

int SAvrProg911::advancedBlockMode() const
{
    return blockMode == 1 && (versionMajor > 2 || (versionMajor == 2 && versionMinor > 2)) ? 1 : 0;
}

int SAvrProg911::send(const void* bytes, int count)
{
    port->purge();
    return port->write(bytes, count);
}

int SAvrProg911::sendByte(int value)
{
    const unsigned char byte = static_cast<unsigned char>(value);
    return send(&byte, 1);
}

int SAvrProg911::sendSingly(const unsigned char* bytes, int count)
{
    port->purge();
    for (int i = 0; i < count; i++)
        if (!port->writeByte(bytes[i]))
            return 0;
    return 1;
}

int SAvrProg911::receive(SMem& reply, int count, int timeoutMs)
{
    return port->read(reply, timeoutMs, count);
}

int SAvrProg911::acknowledged(int timeoutMs)
{
    SMem reply;
    return receive(reply, 1, timeoutMs) && reply.getAt(0) == AVR910_ACK ? 1 : 0;
}

int SAvrProg911::sizeAllowed(bool flash, int size)
{
    if (size >= 0 && size <= (flash ? maxFlashSize : maxEepromSize))
        return 1;
    errorText.appendFormat("³³errorImageSize³³Fehler: %d Bytes sind mehr, als der Programmer adressieren kann.\r\n",
                           size);
    return 0;
}

int SAvrProg911::takeReply(char command, const SMem& reply)
{
    const int size = reply.getSize();
    switch (command) {
    case AVR910_IDENTIFY:
        return size == AVR910_PROGRAMMER_ID_LENGTH &&
                       SString::fromBytes(reinterpret_cast<const char*>(reply.getBuffer()), size) == AVR910_PROGRAMMER_ID
                   ? 1
                   : 0;
    case AVR910_SOFTWARE_VERSION:
        if (size < 2)
            return 0;
        versionMajor = static_cast<uint8_t>(reply.getAt(0) - '0');
        versionMinor = static_cast<uint8_t>(reply.getAt(1) - '0');
        return 1;
    case AVR910_READ_SIGNATURE:
        if (size < 3)
            return 0;
        signature0 = static_cast<uint8_t>(reply.getAt(0));
        signature1 = static_cast<uint8_t>(reply.getAt(1));
        signature2 = static_cast<uint8_t>(reply.getAt(2));
        return 1;
    case AVR910_AUTO_INCREMENT:
        if (size < 1)
            return 0;
        autoIncrement = reply.getAt(0) == AVR910_YES ? 1 : 0;
        return 1;
    case AVR910_BLOCK_SUPPORT:
        // Anything but 'Y' and a block size means byte mode; a block size of 0 is refused.
        blockMode = 0;
        if (size < 3 || reply.getAt(0) != AVR910_YES)
            return 1;
        blockSizeHigh = static_cast<uint8_t>(reply.getAt(1));
        blockSizeLow = static_cast<uint8_t>(reply.getAt(2));
        if (blockSize() == 0)
            return 0;
        blockMode = 1;
        return 1;
    default:
        return 0;
    }
}

uint32_t SAvrProg911::checksumOfReply(const SMem& reply)
{
    if (reply.getSize() < 4)
        return 0;
    const unsigned char* r = reply.getBuffer();
    return uint32_t(r[0]) << 24 | uint32_t(r[1]) << 16 | uint32_t(r[2]) << 8 | r[3];
}

int SAvrProg911::readProgrammerInfo()
{
    struct Step {
        char command;
        int count;
        const char* failText;
    };
    static const Step steps[] = {
        {AVR910_IDENTIFY, AVR910_PROGRAMMER_ID_LENGTH,
         "³³errorTimeOutNo9xx³³Fehler: Timeout oder kein avr9xx Programmer.\r\n"},
        {AVR910_SOFTWARE_VERSION, 2, "³³errorReadSwVer³³Fehler: Timeout beim Lesen der Software-Version.\r\n"},
        {AVR910_READ_SIGNATURE, 3, "³³errorReadSig³³Fehler: Timeout beim Lesen der Signatur.\r\n"},
        {AVR910_AUTO_INCREMENT, 1, "³³errorReadAutoInc³³Fehler: Timeout beim Auslesen von Auto-Increment.\r\n"},
    };
    port->purge();
    SMem reply;
    for (const auto& step : steps) {
        if (!sendByte(step.command) || !receive(reply, step.count, 2000) || !takeReply(step.command, reply)) {
            errorText += step.failText;
            return 0;
        }
    }
    // A programmer without block mode does not answer with three bytes: the short time-out
    // only decides for byte mode.
    blockMode = 0;
    if (sendByte(AVR910_BLOCK_SUPPORT) && receive(reply, 3, 200) && !takeReply(AVR910_BLOCK_SUPPORT, reply)) {
        errorText += "³³errorBlockSize³³Fehler: Der Programmer meldet Blockmode mit der Blockgröße 0.\r\n";
        return 0;
    }
    return 1;
}

int SAvrProg911::chipErase()
{
    if (sendByte(AVR910_CHIP_ERASE) && acknowledged(2000))
        return 1;
    errorText += "³³timeOutChipErase³³Fehler: Timeout oder Fehler beim Löschen des Chips.\r\n";
    return 0;
}

int SAvrProg911::setAddress(bool flash, int size, bool onePiece, const char* failText, uint32_t at)
{
    const bool wide = flash && size >= 0x20000;
    const unsigned char shortAddress[] = {AVR910_SET_ADDRESS, static_cast<unsigned char>(at >> 8),
                                          static_cast<unsigned char>(at)};
    const unsigned char longAddress[] = {AVR910_SET_LONG_ADDRESS, static_cast<unsigned char>(at >> 16),
                                         static_cast<unsigned char>(at >> 8), static_cast<unsigned char>(at)};
    const unsigned char* command = wide ? longAddress : shortAddress;
    const int length = wide ? 4 : 3;
    const int sent = onePiece ? send(command, length) : sendSingly(command, length);
    if (sent && acknowledged(2000))
        return 1;
    errorText += failText;
    return 0;
}

int SAvrProg911::readMemory(bool flash, SMem& image, int size)
{
    if (!autoIncrement) {
        errorText += autoIncText;
        return 0;
    }
    if (!sizeAllowed(flash, size))
        return 0;
    image.setSize(size);
    if (!setAddress(flash, size, flash,
                    flash ? "³³errorWriteAdr³³Fehler: beim schreiben der Adresse.\r\n"
                          : "³³errorWriteAdr³³Fehler: beim Schreiben der Adresse.\r\n"))
        return 0;
    const char* const progress = flash ? "flash|read|%d|%d" : "eeprom|read|%d|%d";
    int ok = 1;
    SMem reply;
    if (blockMode) {
        const int block = blockSize();
        // Room for one whole block reply; never smaller than before, so that the longer
        // replies of later commands still fit.
        if (port->receiveBuffer.getCapacity() < block)
            port->receiveBuffer.setSize(block);
        for (int pos = 0; pos < size && ok; pos += block) {
            const int length = size - pos < block ? size - pos : block;
            sendStatus(record(progress, pos, size), 2);
            const unsigned char command[] = {AVR910_BLOCK_READ, static_cast<unsigned char>(length >> 8),
                                             static_cast<unsigned char>(length),
                                             static_cast<unsigned char>(flash ? AVR910_MEMORY_FLASH : AVR910_MEMORY_EEPROM)};
            if (!flash)
                debug.printf("read block: Adr=%d von %d; Block=%d blockH=%d; blockL=%d", pos, size, length,
                             length >> 8, length & 0xFF);
            ok = (flash ? send(command, 4) : sendSingly(command, 4)) && receive(reply, length, flash ? 5000 : 2000);
            if (ok)
                std::copy(reply.getBuffer(), reply.getBuffer() + length, image.getBuffer() + pos);
        }
    } else if (flash) {
        for (int i = 0; i < size && ok; i += 2) {
            ok = sendByte(AVR910_READ_FLASH) && receive(reply, 2, 2000);
            if (ok) {
                image.setAt(i, static_cast<char>(reply.getAt(1)));
                if (i + 1 < size)
                    image.setAt(i + 1, static_cast<char>(reply.getAt(0)));
            }
        }
    } else {
        for (int i = 0; i < size && ok; i++) {
            ok = sendByte(AVR910_READ_EEPROM) && receive(reply, 1, 2000);
            if (ok)
                image.setAt(i, static_cast<char>(reply.getAt(0)));
        }
    }
    if (!ok) {
        errorText += readDataText;
        return 0;
    }
    sendStatus(record(progress, size, size), 2);
    return 1;
}

int SAvrProg911::readFlash(SMem& image, int size)
{
    return readMemory(true, image, size);
}

int SAvrProg911::readEeprom(SMem& image, int size)
{
    return readMemory(false, image, size);
}

int SAvrProg911::transferFlash(const SMem& image)
{
    const int size = image.getSize();
    // Checked before the erase: a write that cannot run must not leave an erased chip.
    if (!autoIncrement) {
        errorText += "³³errorAutoIncRequ³³Fehler: AutoIncrement wird benötigt aber nicht unterstützt.\r\n";
        return 0;
    }
    if (!sizeAllowed(true, size) || !chipErase())
        return 0;
    if (!setAddress(true, size, true, "³³errorWriteAdr³³Fehler: beim Schreiben der Adresse.\r\n"))
        return 0;
    const unsigned char* data = image.getBuffer();
    int ok = 1;
    if (blockMode) {
        const int block = blockSize();
        const int64_t start = STime::getMilliseconds();
        debug.printf("send in blockmode: %d bytes, blocksize=%d", size, block);
        for (int pos = 0; pos < size && ok; pos += block) {
            const int length = size - pos < block ? size - pos : block;
            sendStatus(record("flash|write|%d|%d", pos, size), 2);
            SMem command(0);
            const unsigned char header[] = {AVR910_BLOCK_WRITE, static_cast<unsigned char>(length >> 8),
                                            static_cast<unsigned char>(length), AVR910_MEMORY_FLASH};
            command.append(header, 4);
            command.append(data + pos, length);
            ok = send(command.getBuffer(), command.getSize()) && acknowledged(4000);
        }
        debug.printf("Blockmode brennen: ok=%d, Zeit: %d ms für %d Bytes", ok,
                     static_cast<int>(STime::getMilliseconds() - start), size);
        if (!ok)
            errorText += blockWriteText;
    } else {
        debug.printf("send ohne blockmode: %d bytes", size);
        // 'c' and 'C' only load the chip's page buffer: a paged chip keeps nothing until 'm'.
        const int page = boardData->mcuDatabase ? boardData->mcuDatabase->getFlashPageSize("") : 0;
        int i = 0;
        for (; i < size && ok; i += 2) {
            const unsigned char low[] = {AVR910_LOAD_FLASH_LOW, data[i]};
            const unsigned char high[] = {AVR910_LOAD_FLASH_HIGH, i + 1 < size ? data[i + 1] : static_cast<unsigned char>(0)};
            ok = send(low, 2) && acknowledged(2000) && send(high, 2) && acknowledged(2000);
            if (ok && page > 0 && ((i + 2) % page == 0 || i + 2 >= size))
                ok = writePage(i, i + 2, size);
        }
        debug.printf("send ohne blockmode fertig (ok=%d; i=%d)", ok, i);
        if (!ok)
            errorText += byteWriteText;
    }
    if (ok)
        sendStatus(record("flash|write|%d|%d", size, size), 2);
    return ok;
}

int SAvrProg911::writePage(int byteAddress, int next, int size)
{
    const int page = boardData->mcuDatabase->getFlashPageSize("");
    // 'm' writes the page that holds the address register, which the loads moved past it.
    const char* failText = "³³errorWriteAdr³³Fehler: beim Schreiben der Adresse.\r\n";
    if (!setAddress(true, size, true, failText, uint32_t(byteAddress - byteAddress % page) / 2))
        return 0;
    if (!sendByte(AVR910_WRITE_PAGE) || !acknowledged(2000))
        return 0;
    return next >= size || setAddress(true, size, true, failText, uint32_t(next) / 2);
}

int SAvrProg911::transferEeprom(const SMem& image)
{
    const int size = image.getSize();
    if (!autoIncrement) {
        errorText += autoIncText;
        return 0;
    }
    if (!sizeAllowed(false, size) ||
        !setAddress(false, size, false, "³³errorWriteAdr³³Fehler: beim schreiben der Adresse.\r\n"))
        return 0;
    const unsigned char* data = image.getBuffer();
    int ok = 1;
    if (blockMode) {
        const int block = blockSize();
        const int64_t start = STime::getMilliseconds();
        for (int pos = 0; pos < size && ok; pos += block) {
            const int length = size - pos < block ? size - pos : block;
            sendStatus(record("eeprom|write|%d|%d", pos, size), 2);
            const unsigned char header[] = {AVR910_BLOCK_WRITE, static_cast<unsigned char>(length >> 8),
                                            static_cast<unsigned char>(length), AVR910_MEMORY_EEPROM};
            ok = sendSingly(header, 4);
            for (int i = 0; i < length && ok; i++)
                ok = port->writeByte(data[pos + i]);
            debug.printf("send block: Adr=%d", pos);
            ok = ok && acknowledged(4000);
        }
        debug.printf("Blockmode brennen: ok=%d, Zeit: %d ms für %d Bytes", ok,
                     static_cast<int>(STime::getMilliseconds() - start), size);
        if (!ok)
            errorText += blockWriteText;
    } else {
        for (int i = 0; i < size && ok; i++) {
            const unsigned char command[] = {AVR910_WRITE_EEPROM, data[i]};
            ok = send(command, 2) && acknowledged(2000);
        }
        if (!ok)
            errorText += byteWriteText;
    }
    if (ok)
        sendStatus(record("eeprom|write|%d|%d", size, size), 2);
    return ok;
}

int SAvrProg911::verify(bool flash, const SMem& image)
{
    const int size = image.getSize();
    const int64_t start = STime::getMilliseconds();
    if (flash && advancedBlockMode()) {
        int sum = 0;
        int ok = readCheckSum(&sum, size);
        debug.printf("Ermitteln der Prüfsummen und Vergleich ok=%d, Zeit=%d ms für %d Bytes", ok,
                     static_cast<int>(STime::getMilliseconds() - start), size);
        if (!ok) {
            errorText += "³³errorBuildCheckSum³³Fehler: beim Ermitteln der Prüfsumme.\r\n";
            return 0;
        }
        uint32_t own = 0;
        for (int i = 0; i < size; i++)
            own += image.getBuffer()[i];
        if (static_cast<int>(own) != sum) {
            debug.printf("Fehler: beim Vergleich der Prüfsummen: soll=%d ist=%d", static_cast<int>(own), sum);
            errorText += "³³errorCompCheckSum³³Fehler: beim Vergleich der Prüfsumme.\r\n";
            return 0;
        }
        return 1;
    }
    SMem back;
    // The EEPROM read-back sends no records of its own.
    SEventManager* events = boardData->eventManager;
    if (!flash)
        boardData->eventManager = nullptr;
    const int ok = readMemory(flash, back, size);
    boardData->eventManager = events;
    debug.printf("Auslesen der Daten. ok=%d, Zeit=%d ms für %d Bytes", ok,
                 static_cast<int>(STime::getMilliseconds() - start), size);
    if (!ok) {
        errorText += "³³errorReadWrittenData³³Fehler: beim Lesen der geschriebenen Daten.\r\n";
        return 0;
    }
    for (int i = 0; i < size; i++) {
        if (image.getBuffer()[i] != back.getBuffer()[i]) {
            errorText += "³³errorCheckWrittenData³³Fehler: beim Überprüfen der geschriebenen Daten.\r\n";
            errorText.appendFormat("³³firstDiff³³\tErste Abweichung bei Byte %d , '0x%02X' != '0x%02X'\r\n", i,
                                   image.getBuffer()[i], back.getBuffer()[i]);
            return 0;
        }
    }
    return 1;
}

int SAvrProg911::writeFlash(const SMem& image)
{
    return writeAndVerify(true, image);
}

int SAvrProg911::writeEeprom(const SMem& image)
{
    return writeAndVerify(false, image);
}

int SAvrProg911::writeAndVerify(bool flash, const SMem& image)
{
    const int size = image.getSize();
    const SString memory = flash ? "flash" : "eeprom";
    int ok = flash ? transferFlash(image) : transferEeprom(image);
    if (ok) {
        sendStatus(record((memory + "|verify|%d|%d").getBuffer(), size, size), 2);
        ok = verify(flash, image);
    }
    sendStatus(record((memory + (ok ? "|ok|%d|%d" : "|error|%d|%d")).getBuffer(), size, size), 2);
    return ok;
}

int SAvrProg911::readByteCommand(char command, SMem& value, const char* failText)
{
    SMem reply;
    if (sendByte(command) && receive(reply, 1, 2000)) {
        value.setSize(1);
        value.setAt(0, static_cast<char>(reply.getAt(0)));
        return 1;
    }
    errorText += failText;
    return 0;
}

int SAvrProg911::readLowFuse(SMem& value)
{
    return readByteCommand(AVR910_READ_LOW_FUSE, value, "³³errorReadLowFuse³³Fehler: beim Lesen von Low-Fuse.\r\n");
}

int SAvrProg911::readHighFuse(SMem& value)
{
    return readByteCommand(AVR910_READ_HIGH_FUSE, value, "³³errorReadHighFuse³³Fehler: beim Lesen von High-Fuse.\r\n");
}

int SAvrProg911::readExtendedFuse(SMem& value)
{
    return readByteCommand(AVR910_READ_EXTENDED_FUSE, value, "³³errorReadExtendedFuse³³Fehler: beim Lesen von Extended-Fuse.\r\n");
}

int SAvrProg911::readLock(SMem& value)
{
    return readByteCommand(AVR910_READ_LOCK, value, "³³errorReadLock³³Fehler: beim Lesen der Lockbits.\r\n");
}

int SAvrProg911::writeByteCommand(int command, const SMem& value, const char* name, const char* failText)
{
    const unsigned char bytes[] = {static_cast<unsigned char>(command),
                                   static_cast<unsigned char>(value.getSize() > 0 ? value.getAt(0) : 0)};
    const int ok = send(bytes, 2) && acknowledged(2000);
    SString status(name);
    status += ok ? "|ok" : "|error";
    sendStatus(status, 2);
    if (!ok)
        errorText += failText;
    return ok;
}

int SAvrProg911::writeLowFuse(const SMem& value)
{
    const int byte = value.getSize() > 0 ? value.getAt(0) : 0;
    debug.printf("write LowFuse: %d %X", byte, static_cast<unsigned>(byte));
    const int ok = writeByteCommand(AVR910_WRITE_LOW_FUSE, value, "lfuse",
                                    "³³errorWriteLowFuse³³Fehler: beim Schreiben von Low-Fuse.\r\n");
    debug.printf("write LowFuse return: ok=%d", ok);
    return ok;
}

int SAvrProg911::writeHighFuse(const SMem& value)
{
    return writeByteCommand(AVR910_WRITE_HIGH_FUSE, value, "hfuse",
                            "³³errorWriteHighFuse³³Fehler: beim Schreiben von High-Fuse.\r\n");
}

int SAvrProg911::writeExtendedFuse(const SMem& value)
{
    return writeByteCommand(AVR910_WRITE_EXTENDED_FUSE, value, "efuse",
                            "³³errorWriteExtendedFuse³³Fehler: beim Schreiben von Extended-Fuse.\r\n");
}

int SAvrProg911::writeLock(const SMem& value)
{
    return writeByteCommand(AVR910_WRITE_LOCK, value, "lock", "³³errorWriteLock³³Fehler: beim Schreiben der Lockbits.\r\n");
}

int SAvrProg911::universalCommand(const SMem& command, unsigned char* result)
{
    unsigned char bytes[4] = {AVR910_UNIVERSAL};
    for (int i = 0; i < 3; i++)
        bytes[i + 1] = static_cast<unsigned char>(command.getAt(i));
    SMem reply;
    if (sendSingly(bytes, 4) && receive(reply, 2, 2000) && reply.getAt(1) == AVR910_ACK) {
        *result = static_cast<unsigned char>(reply.getAt(0));
        return 1;
    }
    errorText += "³³errorUniCommand³³Fehler: bei 'Universal Command'.\r\n";
    return 0;
}

int SAvrProg911::newUniversalCommand(const SMem& command, char* result)
{
    unsigned char bytes[5] = {AVR910_NEW_UNIVERSAL};
    for (int i = 0; i < 4; i++)
        bytes[i + 1] = static_cast<unsigned char>(command.getAt(i));
    SMem reply;
    if (sendSingly(bytes, 5) && receive(reply, 2, 2000) && reply.getAt(1) == AVR910_ACK) {
        *result = static_cast<char>(reply.getAt(0));
        return 1;
    }
    errorText += "³³errorUniCommand³³Fehler: bei 'New Universal Command'.\r\n";
    return 0;
}

int SAvrProg911::readCalibration(SMem& value, int count)
{
    value.setSize(count);
    debug.printf("SAvrProg911::readCalibration(..) Anzahl: %d", count);
    for (int i = 0; i < count; i++) {
        SMem command(0);
        const unsigned char bytes[] = {0x38, 0x00, static_cast<unsigned char>(i)};
        command.append(bytes, 3);
        unsigned char result = 0;
        if (!universalCommand(command, &result)) {
            errorText += "³³errorReadCalibration³³Fehler: beim Lesen des/der Calibration-Bytes.\r\n";
            return 0;
        }
        value.setAt(i, static_cast<char>(result));
        debug.printf("SAvrProg911::readCalibration(..) Ausgabe: %d", result);
    }
    return 1;
}

int SAvrProg911::readCheckSum(int* sum, int size)
{
    if (!autoIncrement) {
        errorText += autoIncText;
        return 0;
    }
    if (!sizeAllowed(true, size) ||
        !setAddress(true, size, true, "³³errorWriteAdr³³Fehler: beim schreiben der Adresse.\r\n"))
        return 0;
    if (!advancedBlockMode()) {
        errorText += "³³errorAdvancedBlockMode³³Fehler: Erweiterter Blockmode wird benötigt.\r\n";
        return 0;
    }
    uint32_t total = 0;
    int ok = 1;
    SMem reply;
    for (int rest = size; rest > 0 && ok; ) {
        const int chunk = rest < AVR910_CHECKSUM_CHUNK ? rest : AVR910_CHECKSUM_CHUNK;
        const unsigned char command[] = {AVR910_BLOCK_READ, static_cast<unsigned char>(chunk >> 8),
                                         static_cast<unsigned char>(chunk), AVR910_MEMORY_FLASH_SUM};
        ok = send(command, 4) && receive(reply, 4, 5000);
        if (ok) {
            total += checksumOfReply(reply);
            rest -= chunk;
        }
        debug.printf("SAvrProg911::readCheckSum(..) ok=%d, teilsum=%d, restsize=%d", ok, static_cast<int>(total), rest);
    }
    if (!ok)
        errorText += readDataText;
    *sum = static_cast<int>(total);
    return ok;
}

int SAvrProg911::readSignature(SMem& value)
{
    const unsigned char bytes[] = {signature0, signature1, signature2};
    value.setSize(0);
    value.append(bytes, 3);
    return 1;
}

int SAvrProg911::readSwVersion(SMem& value)
{
    SString text;
    text.format("%d.%d", versionMajor, versionMinor);
    value.setSize(0);
    value.append(text.getBuffer(), text.getLength());
    return 1;
}

int SAvrProg911::getProgrammerId(SString& id)
{
    id = AVR910_PROGRAMMER_ID;
    return 1;
}

int SAvrProg911::readFileToMem(const SMem& fileName, SMem& image)
{
    const SString name = SString::fromBytes(reinterpret_cast<const char*>(fileName.getBuffer()), fileName.getSize());
    if (!SFileFind::exists(name)) {
        errorText += "³³errorFile³³Fehler: Die Datei ";
        errorText += "'" + name + "'";
        errorText += " wurde nicht gefunden.\r\n";
        return 0;
    }
    SString reason;
    if (ImageFile::read(name, image, &reason) == ImageFile::Refused) {
        errorText += reason + "\r\n";
        return 0;
    }
    return 1;
}

int SAvrProg911::writeMemToHexFile(const SMem& fileName, SMem& image)
{
    const SString name = SString::fromBytes(reinterpret_cast<const char*>(fileName.getBuffer()), fileName.getSize());
    int size = image.getSize();
    while (size > 0 && image.getBuffer()[size - 1] == 0xFF)
        size--;
    image.setSize(size);
    SHexFile hex;
    return hex.write(name, image);
}

int SAvrProg911::enterProgrammingMode()
{
    SMem reply;
    const SString ack(static_cast<char>(AVR910_ACK));
    if (sendByte(AVR910_ENTER_PROGRAMMING) && port->read(reply, 500, ack))
        return 1;
    debug.print("2. Versuch");
    if (sendByte(AVR910_ENTER_PROGRAMMING) && port->read(reply, 5000, ack))
        return 1;
    errorText += "³³errorStartProgMode³³Fehler: beim Starten des Programmierungs Modus.\r\n";
    return 0;
}

int SAvrProg911::leaveProgrammingMode()
{
    SMem reply;
    if (sendByte(AVR910_LEAVE_PROGRAMMING) && receive(reply, 1, 2000) && reply.getAt(0) == AVR910_ACK)
        return 1;
    errorText += "³³errorLeaveProgMode³³Fehler: beim Verlassen des Programmierungs Modus.\r\n";
    debug.print(SString("Fehler: beim Verlassen des Programmierungs Modus.\r\n") + reply.toHexDump(16));
    return 0;
}

int SAvrProg911::runJob(const SString& key, SMem& value)
{
    SString op, memory, rest;
    splitJobKey(key, op, memory, rest);
    const bool file = rest == "file";
    if (op == "write") {
        if (memory == "flash" || memory == "eeprom") {
            const bool flash = memory == "flash";
            SMem image;
            if (file) {
                if (!readFileToMem(value, image))
                    return 0;
            } else {
                image = value;
            }
            // Nothing to burn is no reason to erase the chip.
            if (image.getSize() == 0) {
                sendText(nothingToBurn(memory), 2);
                return 1;
            }
            AvrMcuXml* database = boardData->mcuDatabase;
            const SString tooLarge = imageTooLarge(
                memory, image.getSize(), !database ? -1 : flash ? database->getFlashSize("") : database->getEepromSize(""));
            if (!tooLarge.isEmpty()) {
                errorText += "Fehler: " + tooLarge + "\r\n";
                return 0;
            }
            SString text;
            text.format(flash ? "³³writeByteFlash³³schreibe %d Bytes in Flash-Memory ..."
                              : "³³writeByteEeprom³³schreibe %d Bytes in EEPROM-Memory ...",
                        image.getSize());
            sendText(text, 2);
            const int64_t start = STime::getMilliseconds();
            if (!(flash ? writeFlash(image) : writeEeprom(image)))
                return 0;
            text.format("³³success³³ ... erfolgreich (%0.02f s)",
                        static_cast<double>(STime::getMilliseconds() - start) / 1000.0);
            sendText(text, 2);
            return 1;
        }
        struct FuseWrite {
            const char* memory;
            int (SAvrProg911::*write)(const SMem&);
            const char* done;
        };
        static const FuseWrite fuses[] = {
            {"fuse", &SAvrProg911::writeLowFuse, "³³writtenFuse³³Fuse geschrieben"},
            {"lfuse", &SAvrProg911::writeLowFuse, "³³writtenLFuse³³Low-Fuse geschrieben"},
            {"hfuse", &SAvrProg911::writeHighFuse, "³³writtenHFuse³³High-Fuse geschrieben"},
            {"efuse", &SAvrProg911::writeExtendedFuse, "³³writtenEFuseWritten³³Extended-Fuse geschrieben"},
            {"lock", &SAvrProg911::writeLock, "³³writtenLBits³³Lock-Bits geschrieben"},
        };
        for (const auto& f : fuses) {
            if (memory == f.memory) {
                const SMem copy(value);
                if (!(this->*f.write)(copy))
                    return 0;
                sendText(f.done, 2);
                return 1;
            }
        }
    } else if (op == "read") {
        if (memory == "flash" || memory == "eeprom") {
            const bool flash = memory == "flash";
            AvrMcuXml* database = boardData->mcuDatabase;
            const int size = !database ? -1 : flash ? database->getFlashSize("") : database->getEepromSize("");
            if (size < 0) {
                errorText += "³³errorMemSize³³Fehler: Die Speichergröße des Prozessors ist nicht bekannt.\r\n";
                return 0;
            }
            SMem image;
            if (!readMemory(flash, image, size))
                return 0;
            if (file)
                return writeMemToHexFile(value, image);
            value = image;
            return 1;
        }
        struct ByteRead {
            const char* memory;
            int (SAvrProg911::*read)(SMem&);
        };
        static const ByteRead reads[] = {
            {"fuse", &SAvrProg911::readLowFuse},          {"lfuse", &SAvrProg911::readLowFuse},
            {"hfuse", &SAvrProg911::readHighFuse},        {"efuse", &SAvrProg911::readExtendedFuse},
            {"lock", &SAvrProg911::readLock},             {"signature", &SAvrProg911::readSignature},
            {"swVersion", &SAvrProg911::readSwVersion},
        };
        for (const auto& r : reads) {
            if (memory == r.memory) {
                SMem result;
                if (!(this->*r.read)(result))
                    return 0;
                value = result;
                return 1;
            }
        }
        if (memory == "calibration") {
            SMem result;
            if (!readCalibration(result, value.getSize()))
                return 0;
            value = result;
            return 1;
        }
    } else {
        errorText += "³³error³³Fehler: ";
        errorText += "SAvrProg911::execute(..)";
        errorText += "³³invalidCall³³ ungültiger Aufruf ";
        errorText += "'" + key + "'\r\n";
        return 0;
    }
    // A memory this driver does not know fails the job: reporting success would let the
    // caller believe it was burnt or read.
    errorText += "³³errorUnknownCall³³Fehler: unbekannter Aufruf: ";
    errorText += key + "\r\n";
    return 0;
}

bool SAvrProg911::isFlashWrite(const SString& key)
{
    SString op, memory, rest;
    splitJobKey(key, op, memory, rest);
    return op == "write" && memory == "flash";
}

int SAvrProg911::execute(SMapStringToMem& jobs)
{
    debug.print("SAvrProg911::execute(..)");
    errorText = "";
    if (!boardData) {
        errorText += "³³errorBefore1stCall³³Fehler: Vor dem ersten Aufruf von ";
        errorText += "SAvrProg911::execute(..)";
        errorText += "³³initMustBeExec³³ muss die Initialisierung durchgeführt werden.\r\n";
        return 0;
    }
    port = boardData->serialPort;
    int ok = 0;
    if (!port) {
        errorText += "³³errorComPortNotPassed³³Fehler: Es wurde kein Comport übergeben.\r\n";
    } else if (!port->isOpen()) {
        errorText += "³³errorComPortNotOpen³³Fehler: Der Comport ist nicht geöffnet.\r\n";
    } else if (enterProgrammingMode()) {
        ok = readProgrammerInfo();
        // A flash write erases the chip: it goes first, so that no EEPROM or fuse written before
        // it in the map is wiped.
        std::vector<int> order;
        for (int pass = 0; pass < 2; pass++)
            for (int i = 0; i < jobs.getCount(); i++)
                if (isFlashWrite(jobs.getKeyAt(i)) == (pass == 0))
                    order.push_back(i);
        for (size_t n = 0; n < order.size() && ok; n++) {
            const int i = order[n];
            const SString key = jobs.getKeyAt(i);
            ok = runJob(key, jobs.getValueAt(i));
            if (ok)
                debug.print("SAvrProg911::execute(..) Job '" + key + "'\t\tok.\r\n");
            else
                debug.print("SAvrProg911::execute(..) ABBRUCH bei " + key + "\r\n" + errorText);
        }
        // Also after a failure: the target must not stay in programming mode.
        if (!leaveProgrammingMode())
            ok = 0;
    }
    if (!ok) {
        sendText(errorText, 0);
        return 0;
    }
    sendStatus("³³ready³³Fertig", 2);
    sendStatus("OK", 1);
    return 1;
}
