// Standard MIDI file reader: header, tracks with running status, tempo map over all tracks.
#include "platform/MidiFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform/FileBytes.h"

namespace platform {

namespace {

constexpr size_t maxFileBytes = 16 * 1024 * 1024;
constexpr double defaultQuarterMicroseconds = 500000.0;  // 120 beats per minute

struct TickEvent {
    uint64_t tick;
    bool tempo;
    uint32_t quarterMicroseconds;
    MidiEvent event;
};

uint32_t be32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

uint16_t be16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// A variable-length quantity of at most four bytes; false when it runs past end.
bool readNumber(const uint8_t*& p, const uint8_t* end, uint32_t* value)
{
    *value = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= end)
            return false;
        uint8_t byte = *p++;
        *value = (*value << 7) | (byte & 0x7F);
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

int dataBytes(uint8_t status)
{
    uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

bool readTrack(const uint8_t* p, const uint8_t* end, std::vector<TickEvent>* out)
{
    uint64_t tick = 0;
    uint8_t running = 0;
    while (p < end) {
        uint32_t delta;
        if (!readNumber(p, end, &delta) || p >= end)
            return false;
        tick += delta;
        uint8_t status = *p;
        if (status == 0xFF) {
            if (end - p < 2)
                return false;
            uint8_t type = p[1];
            p += 2;
            uint32_t length;
            if (!readNumber(p, end, &length) || length > static_cast<size_t>(end - p))
                return false;
            if (type == 0x2F)
                return true;
            if (type == 0x51 && length == 3) {
                uint32_t quarter = (static_cast<uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
                out->push_back(TickEvent{tick, true, quarter, MidiEvent{}});
            }
            p += length;
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            ++p;
            uint32_t length;
            if (!readNumber(p, end, &length) || length > static_cast<size_t>(end - p))
                return false;
            p += length;
            continue;
        }
        if (status & 0x80) {
            if (status >= 0xF0)
                return false;
            running = status;
            ++p;
        } else if (!running) {
            return false;
        }
        int count = dataBytes(running);
        if (end - p < count)
            return false;
        uint8_t second = count == 2 ? p[1] : 0;
        if ((p[0] | second) & 0x80)
            return false;
        MidiEvent event{0.0, {running, p[0], second}, static_cast<uint8_t>(count + 1)};
        p += count;
        out->push_back(TickEvent{tick, false, 0, event});
    }
    // A track without its end event is taken as it is.
    return true;
}

}  // namespace

int readMidiFile(const char* path, std::vector<MidiEvent>* events)
{
    if (!path || !events)
        return EINVAL;
    std::vector<uint8_t> bytes;
    if (int failure = readFileBytes(path, maxFileBytes, &bytes))
        return failure;
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    if (size < 14 || std::memcmp(data, "MThd", 4) != 0 || be32(data + 4) < 6)
        return EINVAL;
    const unsigned format = be16(data + 8), tracks = be16(data + 10), division = be16(data + 12);
    if (format > 2 || tracks == 0 || division == 0)
        return EINVAL;
    // Ticks per quarter note, or (SMPTE) ticks per second.
    const bool smpte = division & 0x8000;
    const double ticksPerSecond = smpte ? (256 - (division >> 8)) * static_cast<double>(division & 0xFF) : 0.0;
    if (smpte && ticksPerSecond <= 0)
        return EINVAL;

    std::vector<TickEvent> all;
    size_t position = 8 + be32(data + 4);
    for (unsigned track = 0; track < tracks; ++track) {
        // Chunks of other kinds are passed over.
        while (position + 8 <= size && std::memcmp(data + position, "MTrk", 4) != 0)
            position += 8 + static_cast<size_t>(be32(data + position + 4));
        if (position + 8 > size)
            return EINVAL;
        size_t length = be32(data + position + 4);
        if (length > size - position - 8)
            return EINVAL;
        const uint8_t* begin = data + position + 8;
        if (!readTrack(begin, begin + length, &all))
            return EINVAL;
        position += 8 + length;
    }

    // Stable: at one tick the events keep their track order.
    std::stable_sort(all.begin(), all.end(), [](const TickEvent& a, const TickEvent& b) { return a.tick < b.tick; });
    events->clear();
    double seconds = 0.0, quarter = defaultQuarterMicroseconds;
    uint64_t lastTick = 0;
    for (const TickEvent& e : all) {
        double perTick = smpte ? 1.0 / ticksPerSecond : quarter / 1e6 / (division & 0x7FFF);
        seconds += static_cast<double>(e.tick - lastTick) * perTick;
        lastTick = e.tick;
        if (e.tempo) {
            quarter = e.quarterMicroseconds ? e.quarterMicroseconds : defaultQuarterMicroseconds;
            continue;
        }
        MidiEvent event = e.event;
        event.seconds = seconds;
        events->push_back(event);
    }
    return 0;
}

}  // namespace platform
