#include "PositionClusterClient.h"

namespace
{
constexpr const char* NAMES[] = {"ValvePathClient", "ValvePath1Client", "ValvePath2Client"};
}  // namespace

PositionClusterClient::PositionClusterClient(int32_t valveIndex) : InertValveCompanion(processName(valveIndex)) {}

PositionClusterClient::~PositionClusterClient() = default;

const char* PositionClusterClient::processName(int32_t valveIndex)
{
    return NAMES[valveIndex];
}
