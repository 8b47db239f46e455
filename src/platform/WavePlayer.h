// Wave sounds through ALSA with the PlaySound semantics: one at a time, to the end or in the background.
#pragma once

#include "platform/Handles.h"
#include "platform/WinTypes.h"

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_LOOP = 0x0008;
constexpr DWORD SND_NOSTOP = 0x0010;
constexpr DWORD SND_FILENAME = 0x00020000;

// The device is ALSA's "default", or the PCM named by the environment variable
// PENDRIX_SOUND_DEVICE (the tests use ALSA's "file:" sink, which needs no sound card).
//
// sound is a wave file's path; null stops the sound that plays. Stops the playing sound and
// starts this one; SND_LOOP repeats it until stopped (with SND_ASYNC only: a synchronous loop
// would never return). FALSE with errno set: EBUSY with SND_NOSTOP while a sound plays, the
// reader's error for a file that is missing or no playable wave, ALSA's for a device that
// cannot be opened or set up. The device is never waited for without a time limit.
// Called on the user-interface thread.
BOOL PlaySound(const char* sound, HINSTANCE module, DWORD flags);
BOOL sndPlaySound(const char* sound, UINT flags);

namespace platform {

// True from the start of a sound until its last frame has been played or it was stopped.
bool soundPlaying();

}  // namespace platform
