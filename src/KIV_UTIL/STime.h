// A point in time in whole seconds with its local broken-down form, and the clock for durations.
#pragma once

#include <cstdint>
#include <ctime>

#include "KIV_UTIL/SString.h"

// Seconds are 64 bits wide, so dates after January 2038 are kept and shown correctly.
class STime {
public:
    STime();
    explicit STime(int64_t seconds);
    STime(const STime& other);
    STime& operator=(const STime& other);
    virtual ~STime() = default;

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "STime"; }

    // Stores seconds and recomputes the local time; a time the C library cannot break down leaves it zeroed.
    void setTime(int64_t newSeconds);
    void setNow();
    int64_t getTime() const { return seconds; }
    const struct tm& getLocalTime() const { return localTime; }

    // strftime of the local time; the empty text when the result does not fit 1000 bytes.
    SString format(const SString& pattern) const;
    SString getTimeString() const;
    SString getDateString() const;

    // Milliseconds of a monotonic clock, 64 bits wide: differences stay right however long the system runs.
    static int64_t getMilliseconds();

private:
    int64_t seconds = 0;
    struct tm localTime {};
};
