// Splits one serial stream into frames for the receivers of their connection ids, and hands every byte to the raw listeners.
#pragma once

#include <atomic>
#include <mutex>

#include "KIV_SYSTEM/SMem.h"
#include "KIV_UTIL/SString.h"
#include "StreamReceiver/ConnectorList.h"

class Receiver;

// Frame: [start byte 0xC5 when in use] id (little-endian) [length prefix of 2 or 4 bytes]
// data. The receiver registered for the id decides the length.
//
// Threads: onStreamData (with onFrame and every Receiver::onData) runs on the serial
// reader thread; connect, disconnect, disconnectAll, setRawMode and setUseStartByte on the
// user-interface thread. One lock guards the connectors and the frame state; it is held for
// one byte's step or one of those operations, never across a wait.
class SStreamSplitter {
public:
    // Largest data length a length prefix may announce; a longer (or negative) one drops
    // the frame instead of growing the buffer.
    static constexpr int maxFrameLength = 1 << 20;

    SStreamSplitter();
    SStreamSplitter(const SStreamSplitter&) = delete;
    SStreamSplitter& operator=(const SStreamSplitter&) = delete;

    // One step of the frame machine for a received byte (0..255).
    virtual void onStreamData(int byte);
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SStreamSplitter"; }
    virtual ~SStreamSplitter();
    // Called for every complete frame before the receivers, with the lock held; 1 keeps the
    // frame from them. May change length and id.
    virtual int onFrame(SMem& data, int& length, int& id);

    int connect(Receiver* receiver, int user);
    // Removes every connector of this receiver with this user value.
    int disconnect(Receiver* receiver, int user);
    int disconnectAll();
    // Returns the previous value; a change of mode makes the next byte begin a new frame.
    int setRawMode(int on);
    void setUseStartByte(bool on);

    SString getErrorText() const;
    // Frames dropped because their length prefix was out of range.
    int getDroppedFrames() const;

    // While non-zero every byte is ignored, raw delivery included.
    std::atomic<int> suspended{0};

private:
    void stepLocked(int byte);
    void resetFrame();
    void finishFrame();
    void deliverFrame();

    mutable std::mutex lock;
    SString frameError;  // the last id without receiver
    unsigned char startByte = 0xC5;
    int idByteCount = 1;
    ConnectorList connectors;
    SMem frameBuffer;
    SMem byteBuffer;
    int currentId = -1;
    int currentDataLength = -1;
    int position = -1;
    int waiting = 0;
    int useStartByte = 0;
    int rawMode = 0;
    int currentLengthType = 0;
    bool readingId = true;
    int idBytesReceived = 0;
    int droppedFrames = 0;
};
