// The output queue: owned entries, oldest first.
#pragma once

#include "KIV_UTIL/TypedList.h"
#include "TELBO_BRENNIX_PKG/OutputPart.h"

class OutputBuffer : public TypedList<OutputPart> {
public:
    OutputBuffer();
    ~OutputBuffer() override;

    const char* className() const override;
};
