// A point in time in whole seconds with its local broken-down form, and the clock for durations.
#include "KIV_UTIL/STime.h"

STime::STime()
{
    setNow();
}

STime::STime(int64_t seconds)
{
    setTime(seconds);
}

STime::STime(const STime& other)
{
    setTime(other.seconds);
}

STime& STime::operator=(const STime& other)
{
    setTime(other.seconds);
    return *this;
}

void STime::setTime(int64_t newSeconds)
{
    seconds = newSeconds;
    time_t t = time_t(newSeconds);
    if (!localtime_r(&t, &localTime))
        localTime = tm{};
}

void STime::setNow()
{
    setTime(time(nullptr));
}

SString STime::format(const SString& pattern) const
{
    char text[1000];
    size_t length = strftime(text, sizeof text, pattern, &localTime);
    SString result;
    result.assign(text, int(length));
    return result;
}

SString STime::getTimeString() const
{
    return format("%H:%M:%S");
}

SString STime::getDateString() const
{
    return format("%d.%m.%Y");
}

int64_t STime::getMilliseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
