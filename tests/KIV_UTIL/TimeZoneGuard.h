// Sets the process time zone for one test and puts the previous one back afterwards.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

class TimeZoneGuard {
public:
    explicit TimeZoneGuard(const char* zone)
    {
        const char* old = getenv("TZ");
        hadZone = old != nullptr;
        if (hadZone)
            previous = old;
        set(zone);
    }
    ~TimeZoneGuard()
    {
        if (hadZone) {
            set(previous.c_str());
        } else {
            unsetenv("TZ");
            tzset();
        }
    }
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

    static void set(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    bool hadZone;
    std::string previous;
};
