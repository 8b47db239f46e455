// Reading standard MIDI files: the channel messages of all tracks, in time order, in seconds.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

struct MidiEvent {
    double seconds;  // from the start of the piece, with the tempo changes applied
    uint8_t bytes[3];
    uint8_t length;  // 2 or 3
};

// 0 when path holds a standard MIDI file (format 0, 1 or 2), else an errno value: that of opening
// or reading the file, EINVAL for a file that is no MIDI file or whose tracks are damaged.
// System-exclusive and meta events are not kept; tempo changes only time the others.
int readMidiFile(const char* path, std::vector<MidiEvent>* events);

}  // namespace platform
