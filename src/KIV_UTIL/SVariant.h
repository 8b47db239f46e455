// One value of a few kinds as the HTML view passes it into and out of the page, with its conversions.
#pragma once

#include <cstdint>

#include "KIV_UTIL/SString.h"
#include "KIV_UTIL/STime.h"

class SVariant {
public:
    enum class Kind { Empty, Int, Int64, Double, Bool, Text, Date };

    SVariant() = default;
    SVariant(const SVariant& other) = default;
    SVariant(int value) { *this = value; }
    SVariant(int64_t value) { *this = value; }
    SVariant(double value) { *this = value; }
    SVariant(bool value) { *this = value; }
    SVariant(const SString& text) { *this = text; }
    // Without it a C text would silently become a bool.
    SVariant(const char* text) { *this = text; }
    SVariant(const STime& date) { *this = date; }
    virtual ~SVariant() = default;

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SVariant"; }

    SVariant& operator=(const SVariant& other) = default;
    SVariant& operator=(int value);
    SVariant& operator=(int64_t value);
    SVariant& operator=(double value);
    SVariant& operator=(bool value);
    SVariant& operator=(const SString& text);
    SVariant& operator=(const char* text);
    SVariant& operator=(const STime& date);

    void clear();
    Kind getKind() const { return kind; }

    // Converts the value in place to Bool; 1 when that worked and it is true. A failed conversion
    // gives 0 and leaves the value as it was. Texts "true"/"false" (any case) and numbers convert.
    int toBool();
    // Converts the value in place to Int (true is -1, fractions round half to even); 0 when that fails.
    int toInt();
    // The value as text: numbers in decimal with a ".", true as "-1", a date as "dd.mm.yyyy HH:MM:SS"
    // (the date alone at midnight).
    SString toString() const;

private:
    bool toNumber(double& number) const;

    Kind kind = Kind::Empty;
    int64_t integer = 0;  // Int, Int64, Bool (-1 or 0) and Date (seconds)
    double real = 0;
    SString text;
};
