// The values the programmer search and roads take out of the maker's programmers' replies.
#pragma once

#include "KIV_UTIL/SString.h"

// Replies are outside bytes: every value is a piece of the reply, "" when the reply lacks the
// bytes that frame it.
class ProgrammerReplies {
public:
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "ProgrammerReplies"; }
    virtual ~ProgrammerReplies() = default;

    // The KVU Mini's answer to a query ('t', '%', '^'), both codes reading alike: the text after
    // the codes' end byte.
    static SString miniValue(const SString& answer);
    // The KVU Mini's firmware version: before the end byte, between the first two lead bytes,
    // after its " V" when it has one.
    static SString miniVersion(const SString& answer);
    // The KVU2's firmware: after "KelvoUSB " in any case, up to the firmware end byte, trimmed.
    static SString kvu2Firmware(const SString& reply);
    // The KVU Pro's version: what follows the first ", ".
    static SString proVersion(const SString& version);
};
