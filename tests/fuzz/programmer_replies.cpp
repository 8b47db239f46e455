// Fuzzes the cuts of the programmers' replies: every value is a piece of the reply and holds none of the bytes that frame it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "TELBO_BRENNIX_PKG/ProgrammerReplies.h"
#include "device/ProgrammerCodes.h"

namespace {

void check(const SString& reply, const SString& value, const char* framing)
{
    const std::string whole(reply.getBuffer(), size_t(reply.getLength()));
    const std::string piece(value.getBuffer(), size_t(value.getLength()));
    if (whole.find(piece) == std::string::npos)
        std::abort();
    for (const char* b = framing; *b; ++b)
        if (piece.find(*b) != std::string::npos)
            std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const SString reply = SString::fromBytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const char lead[] = {char(PROG_ACK_LEAD_2), char(PROG_ACK_END), 0};
    const char firmwareEnd[] = {char(PROG_FIRMWARE_END), 0};
    check(reply, ProgrammerReplies::miniVersion(reply), lead);
    check(reply, ProgrammerReplies::miniValue(reply), "");
    check(reply, ProgrammerReplies::kvu2Firmware(reply), firmwareEnd);
    check(reply, ProgrammerReplies::proVersion(reply), "");
    return 0;
}
