// Test helper: the simulated test-centre board (its firmware on simboard) and the bytes it sends.
#pragma once

#include <cstdio>
#include <string>

#include "rig/SimBoard.h"
#include "rig/TestCentreBoardCodes.h"

namespace rig {

// Never part of what the board sends by itself: the board echoes it after the last byte that
// a command before it left on the line.
inline const std::string endMarker = "#!";

inline SimBoard::Config testCentreBoard(int baud)
{
    SimBoard::Config config;
    config.images = {SimBoard::firmware("testcentre_atmega328p_" + std::to_string(baud) + ".hex")};
    return config;
}

// The first count bytes the board sends after the start command.
inline std::string testCentreSequence(int command, size_t count)
{
    std::string bytes;
    for (unsigned step = 0; bytes.size() < count; ++step) {
        if (command == TC_TEXT)
            bytes += "Zeile " + std::to_string(step & 0xFFFF) + "\r\n";
        else if (command == TC_COUNTER)
            bytes += static_cast<char>(step);
        else
            bytes += static_cast<char>(tcWave[step % TC_WAVE_SAMPLES]);
    }
    return bytes.substr(0, count);
}

// The recording of bytes in the text formats: format per value, CR LF after every blockSize values.
inline std::string recordedText(const std::string& bytes, const char* format, int blockSize)
{
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char value[8];
        std::snprintf(value, sizeof value, format, static_cast<unsigned char>(bytes[i]));
        text += value;
        if (blockSize > 0 && (i + 1) % size_t(blockSize) == 0)
            text += "\r\n";
    }
    return text;
}

}  // namespace rig
