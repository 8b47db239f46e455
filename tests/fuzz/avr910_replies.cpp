// Fuzz harness: random replies to the AVR910/AVR109 driver's identification commands and checksum, then the derived capabilities.
#include <cstddef>
#include <cstdint>

#include "KIV_SYSTEM/SMem.h"
#include "device/SAvrProg911.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char commands[] = {'S', 'V', 's', 'a', 'b'};
    SAvrProg911 prog(nullptr);
    // Each reply: a command selector, a length, then that many bytes.
    size_t at = 0;
    while (at + 2 <= size) {
        const char command = commands[data[at] % sizeof commands];
        const size_t length = data[at + 1] % 9;
        at += 2;
        const size_t take = length < size - at ? length : size - at;
        SMem reply(0);
        reply.append(data + at, static_cast<int>(take));
        at += take;
        prog.takeReply(command, reply);
        SAvrProg911::checksumOfReply(reply);
    }
    if (prog.blockSize() < 0 || prog.blockSize() > 0xFFFF)
        __builtin_trap();
    prog.advancedBlockMode();
    SMem value;
    prog.readSignature(value);
    prog.readSwVersion(value);
    return 0;
}
