// One received value of a data view and whether it is highlighted.
#pragma once

class Value {
public:
    Value() = default;
    Value(int value, int mark) : mark(mark), value(value) {}
    Value(const Value&) = default;
    Value& operator=(const Value&) = default;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "Value"; }
    virtual ~Value() = default;

    int mark = 0;  // 1 highlighted
    int value = 0;
};
