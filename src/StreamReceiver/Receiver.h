// A receiver of the stream splitter: the frames of one connection id, or every raw byte under id 0.
#pragma once

class SMem;

class Receiver {
public:
    Receiver() = default;
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // 1 and this receiver's frame length and length type when id is its id.
    virtual int getLength(int id, int& length, int& lengthType);
    virtual int accepts(int id);
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "Receiver"; }
    virtual ~Receiver() = default;
    // A complete frame (or a raw byte for id 0): the first length bytes of data are valid.
    // Runs on the serial reader thread with the splitter's lock held: copy what is kept, and
    // call none of the splitter's operations.
    virtual void onData(SMem& data, int length, int id, int user);

    void setId(int id, int length, int lengthType);

    // Length type 0: frames of dataLength bytes; -2 and -4: a little-endian length prefix of
    // two (unsigned) or four (signed) bytes.
    int dataLength = 1;
    int connectionId = 0;
    int lengthType = 0;
};
