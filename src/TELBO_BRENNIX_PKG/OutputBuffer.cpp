// The output queue.
#include "TELBO_BRENNIX_PKG/OutputBuffer.h"

OutputBuffer::OutputBuffer() = default;

OutputBuffer::~OutputBuffer() = default;

const char* OutputBuffer::className() const
{
    return "OutputBuffer";
}
