// TCP over POSIX sockets for SNetworkStream.
#pragma once

#include "KIV_SYSTEM/SNetworkStream.h"

class SNetworkStreamTcp : public SNetworkStream {
public:
    SNetworkStreamTcp();
    const char* className() const override;

    int openClient() override;
    int openServer() override;
    SString read() override;
    int write(const SString& text) override;
    int write(const SMem& block) override;
    int read(SMem& block) override;

private:
    int sendBytes(const void* bytes, int count);
    // Receives what has arrived, 1000 bytes at a time, without waiting; 0 after a socket error.
    template <typename Sink>
    int receiveArrived(Sink sink);
};
