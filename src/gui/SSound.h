// Sounds of the resources: single wave sounds now or queued, and a background sound.
#pragma once

#include "KIV_UTIL/SString.h"
#include "KIV_UTIL/SStringList.h"

class SSound {
public:
    SSound();
    SSound(const SSound&) = delete;
    SSound& operator=(const SSound&) = delete;
    virtual const char* getClassName() const;
    virtual const char* className() const;
    virtual ~SSound();

    // Plays the named sound now; with wait 0 it returns at once. A failure is logged.
    static void play(const SString& name, int wait);
    // A .wav background repeats, a .mid one plays once; returns the kind (0 none, 1 wave, 2 MIDI).
    int setBackground(const SString& name, int option);
    // Plays at once over a wave background, else waits in the queue for poll.
    void queue(const SString& name);
    // One queue step: the first waiting sound starts once nothing plays; an empty queue
    // lets the wave background start again.
    void poll();
    void stopAll();
    void startBackground();

private:
    int backgroundKind = 0;
    int option = 16384;
    SString backgroundFile;
    int backgroundPlaying = 0;
    SStringList waiting;
};
