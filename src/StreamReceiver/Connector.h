// One registration of a receiver at the stream splitter, with the caller's user value.
#pragma once

class Receiver;

class Connector {
public:
    Connector();
    Connector(Receiver* receiver, int user);
    Connector(const Connector&) = default;
    Connector& operator=(const Connector&) = default;
    virtual const char* getClassName() const { return className(); }
    virtual const char* className() const { return "Connector"; }
    virtual ~Connector() = default;

    Receiver* receiver;  // not owned
    int user;
};
