// Standard MIDI files played once through the ALSA sequencer, to the first synthesizer found.
#pragma once

namespace platform {

// Stops a MIDI file that plays and starts this one; the sequencer is closed when it has played.
// false with errno set: the reader's error for a file that is missing or no MIDI file, ALSA's
// when there is no sequencer, ENODEV when no port takes the music. Never waits for the sequencer.
// Called on the user-interface thread.
bool playMidiFile(const char* path);

}  // namespace platform
