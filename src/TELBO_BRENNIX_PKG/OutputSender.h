// Base through which the USB programmer drivers report to the output manager.
#pragma once

#include "KIV_UTIL/SString.h"

class OutputManager;

// Called from the drivers' job threads as well: the manager's queue guards itself.
class OutputSender {
public:
    OutputSender() = default;
    OutputSender(const OutputSender&) = delete;
    OutputSender& operator=(const OutputSender&) = delete;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "OutputSender"; }
    virtual ~OutputSender() = default;

    virtual void outFailure(const SString& text);
    virtual void outText(const SString& text);
    virtual void outProgressTotal(int percent);
    virtual void outProgressJob(int percent);
    virtual void outRaw(const SString& text);
    virtual void outStatus(const SString& record);

    // An error line and its debug line; nothing at all without a manager.
    void outError(const SString& text);

    // Set by the owner right after construction; null drops every output.
    OutputManager* manager = nullptr;
};
