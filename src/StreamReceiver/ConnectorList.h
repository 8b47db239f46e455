// The stream splitter's receiver registrations in connection order.
#pragma once

#include "KIV_UTIL/TypedList.h"
#include "StreamReceiver/Connector.h"

class ConnectorList : public TypedList<Connector> {
public:
    ConnectorList() = default;
    const char* className() const override { return "ConnectorList"; }
};
