// Shared steps of the programmer road benchmarks: resources with the MCU database, a simulated board, a random image.
#pragma once

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "BenchSteps.h"
#include "KIV_SYSTEM/SMem.h"
#include "TELBO_UTILS/AvrMcuXml.h"
#include "rig/SimBoard.h"

namespace road {

// The user-interface thread and the resources in a fresh folder, with the generated MCU database.
inline std::string setUp()
{
    std::string folder = setUpResources(PENDRIX_GENERATED_RESOURCES);
    avrMcuXml.init();
    avrMcuXml.setMcu("ATmega328P");
    return folder;
}

// A fresh simulated ATmega328P with optiboot at 115200 Bd.
inline rig::SimBoard::Config optibootBoard()
{
    rig::SimBoard::Config config;
    config.mcu = "atmega328p";
    config.images = {rig::SimBoard::firmware("optiboot_atmega328.hex")};
    return config;
}

inline SMem randomImage(int size)
{
    SMem image(size);
    std::mt19937 random(32);
    for (int i = 0; i < size; ++i)
        image.getBuffer()[i] = static_cast<unsigned char>(random());
    return image;
}

// The time the bytes a paced peer counted ("bytes in N out M" on its log) need on its line at
// baud, 10 bits a byte; -1 when the peer wrote no counts. The peer must have ended.
inline double lineSeconds(const rig::SimBoard& board, long baud)
{
    long in = 0, out = 0;
    const std::string log = board.log();
    const size_t at = log.rfind("bytes in ");
    if (at == std::string::npos || std::sscanf(log.c_str() + at, "bytes in %ld out %ld", &in, &out) != 2)
        return -1;
    return double(in + out) * 10 / double(baud);
}

}  // namespace road
