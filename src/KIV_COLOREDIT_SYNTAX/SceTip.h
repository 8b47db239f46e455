// One tooltip of a schema word: the word, its heading and text, and a help topic.
#pragma once

#include "KIV_UTIL/SString.h"

class SceTip {
public:
    SceTip();
    SceTip(const SceTip& other) = default;
    SceTip& operator=(const SceTip& other) = default;
    virtual ~SceTip();

    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "SceTip"; }

    void clear();

    SString word;
    SString text;
    SString help;  // a path inside the rule's help file
    SString title;
};
