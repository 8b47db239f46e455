// What the fuse page needs of the window that shows it: the source's build parameters, the
// priority settings, the output pane and the pane layout.
#pragma once

class SMapStringToString;

class FusePageOwner {
public:
    virtual ~FusePageOwner() = default;
    // Processor ("MCU", lower-case "mcu"), board and port of the edited source or the settings;
    // 0 when no processor is set.
    virtual int readSourceParameters(SMapStringToString& params) = 0;
    // The map's processor, port and board become the priority settings; 1.
    virtual int setBurnPriorities(SMapStringToString& params) = 0;
    virtual void clearOutput() = 0;
    virtual void layoutPanes() = 0;
};
