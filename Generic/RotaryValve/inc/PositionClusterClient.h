#pragma once

#include <cstdint>

#include "InertValveCompanion.h"

// The position-cluster client of a valve, "ValvePathClient", "ValvePath1Client" or "ValvePath2Client" by
// valve index. This build keeps no partner list: it connects to no cluster partners, refuses every new
// target of its master valve as having no partners and answers the cluster commands not acknowledged.
class PositionClusterClient : public InertValveCompanion
{
public:
    explicit PositionClusterClient(int32_t valveIndex);
    ~PositionClusterClient() override;

    static const char* processName(int32_t valveIndex);

    void sigHandler(SigBase* signal) override;
};
