// The STK500v2 message layer over a scripted line: answers come from a byte string, sent messages are kept.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "TELBO_BRENNIX_PKG/Stk500.h"

class ScriptedStk500 : public Stk500 {
public:
    std::string answers;
    size_t position = 0;
    bool open = true;
    std::vector<std::string> sent, interim;

    void onInterimMessage(const SString& text) override { interim.emplace_back(text.getBuffer(), size_t(text.getLength())); }

protected:
    int lineIsOpen() override { return open; }
    void linePrepare() override {}
    int lineWrite(const SMem& bytes) override
    {
        sent.emplace_back(reinterpret_cast<const char*>(bytes.getBuffer()), size_t(bytes.getSize()));
        return 1;
    }
    // What is left of the script, as a port gives it when the time runs out.
    int lineRead(SMem& bytes, int, int count) override
    {
        const size_t n = std::min(answers.size() - position, size_t(count));
        bytes.setSize(count);
        std::memcpy(bytes.getBuffer(), answers.data() + position, n);
        position += n;
        return n == size_t(count) ? 1 : 0;
    }
};

// One answer frame around body.
inline std::string stk500Frame(const std::string& body, uint8_t token = 0x0E, uint8_t sequence = 0)
{
    std::string frame = {char(0x1B), char(sequence), char(body.size() >> 8), char(body.size() & 0xFF), char(token)};
    frame += body;
    char sum = 0;
    for (char c : frame)
        sum ^= c;
    return frame + sum;
}
