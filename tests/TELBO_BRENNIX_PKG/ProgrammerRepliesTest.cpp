// The values cut out of the programmers' replies, case by case.
#include "TELBO_BRENNIX_PKG/ProgrammerReplies.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text(const SString& value)
{
    return std::string(value.getBuffer(), size_t(value.getLength()));
}

SString bytes(const std::string& value)
{
    return SString::fromBytes(value.data(), int(value.size()));
}

}  // namespace

TEST(ProgrammerReplies, EachValueIsThePieceItsFrameEncloses)
{
    // Lead 0xF2, end 0xAC (both codes read alike by then), the KVU2's firmware ends at 0xF2.
    const struct {
        SString (*cut)(const SString&);
        std::string reply, value;
    } cases[] = {
        {ProgrammerReplies::miniValue, "\xF2\xAC" "a", "a"},
        {ProgrammerReplies::miniValue, "a", ""},
        {ProgrammerReplies::miniVersion, "\xF2KVU-Mini V2.05\xF2\xF2\xAC", "2.05"},
        // One lead byte only: the text after it; without " V" the whole of it.
        {ProgrammerReplies::miniVersion, "\xF2" "2.05\xF2\xAC", "2.05"},
        {ProgrammerReplies::miniVersion, "x\xF2Mini 7", "Mini 7"},
        {ProgrammerReplies::miniVersion, "KVU-Mini V2.05\xF2\xAC", ""},
        {ProgrammerReplies::kvu2Firmware, "KelvoUSB V2.14\xF2 AVR911 \xA7" "2.14\xA7\n", "V2.14"},
        {ProgrammerReplies::kvu2Firmware, "kelvousb 3.0\n", "3.0"},
        {ProgrammerReplies::kvu2Firmware, "Version KelvoUSB\n", ""},
        {ProgrammerReplies::proVersion, "kelvoUSB Pro, 1.07", "1.07"},
        {ProgrammerReplies::proVersion, "1.07", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(text(c.cut(bytes(c.reply))), c.value);
    }
}
