// The cuts that take the values out of the programmers' replies.
#include "TELBO_BRENNIX_PKG/ProgrammerReplies.h"

#include "device/ProgrammerCodes.h"

SString ProgrammerReplies::miniValue(const SString& answer)
{
    const int end = answer.find(char(PROG_ACK_END));
    return end < 0 ? SString() : answer.mid(end + 1);
}

SString ProgrammerReplies::miniVersion(const SString& answer)
{
    SString text = answer;
    const int end = text.find(char(PROG_ACK_END));
    if (end >= 0)
        text = text.left(end);
    const int lead = text.find(char(PROG_ACK_LEAD_2));
    if (lead < 0)
        return SString();
    text = text.mid(lead + 1);
    const int next = text.find(char(PROG_ACK_LEAD_2));
    if (next >= 0)
        text = text.left(next);
    const int v = text.find(" V");
    return v < 0 ? text : text.mid(v + 2);
}

SString ProgrammerReplies::kvu2Firmware(const SString& reply)
{
    // The board connection knows the programmer by its name in this case; the cut takes any.
    const SString marker = PROG_CHANNEL_NAME " ";
    const int at = reply.find(marker, 0, 1);
    if (at < 0)
        return SString();
    SString firmware = reply.mid(at + marker.getLength());
    const int end = firmware.find(char(PROG_FIRMWARE_END));
    if (end >= 0)
        firmware = firmware.left(end);
    return firmware.trim();
}

SString ProgrammerReplies::proVersion(const SString& version)
{
    const int comma = version.find(", ");
    return comma < 0 ? SString() : version.mid(comma + 2);
}
