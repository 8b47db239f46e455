// The bootloader board driver: writes a flash image into the maker's bootloader board over its serial port.
#pragma once

#include "device/SAvrProg.h"

class SMem;

// Runs on its caller's thread; the port and the record belong to the board connection.
class SAvrProgControl : public SAvrProg {
public:
    SAvrProgControl() = default;
    explicit SAvrProgControl(SAvrBoardData* record);
    // Only writing flash is carried out; any other job fails the run.
    int execute(SMapStringToMem& jobs) override;
    const char* getClassName() const override { return className(); }
    const char* className() const override { return "SAvrProgControl"; }
    ~SAvrProgControl() override = default;

    // fileName holds the path; 1 when the file exists and parses as Intel HEX into image.
    int readHexFileToMem(const SMem& fileName, SMem& image);
    // The whole transfer; image is scrambled in place.
    int writeData(SMem& image);

    // The address and size commands carry 16 bits.
    static constexpr int maxImageSize = 0xFFFF;
};
