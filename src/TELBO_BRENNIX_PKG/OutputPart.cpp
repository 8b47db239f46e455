// One entry of the output queue.
#include "TELBO_BRENNIX_PKG/OutputPart.h"

OutputPart::OutputPart() : kind(kindNone) {}

OutputPart::OutputPart(const OutputPart& other) : kind(other.kind), text(other.text) {}

OutputPart& OutputPart::operator=(const OutputPart& other)
{
    kind = other.kind;
    text = other.text;
    return *this;
}

OutputPart::~OutputPart() = default;
