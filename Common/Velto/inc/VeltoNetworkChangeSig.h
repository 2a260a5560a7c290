#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A change of the network, registered by its name with the network-management signals: its kind, the
// node's number and attributes, and the node's type and serial texts. Nothing in the module builds or
// handles it.
//
// Threads: owned by one process at a time.
class VeltoNetworkChangeSig : public SigBase
{
    TYPED_OBJECT(VeltoNetworkChangeSig)

public:
    VeltoNetworkChangeSig();
    ~VeltoNetworkChangeSig() override;

    uint32_t kind = 0;
    uint32_t node = 0;
    uint32_t attributes = 0;
    std::string type;
    std::string serial;
};
