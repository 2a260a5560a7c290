#include "PositionClusterServer.h"

namespace
{
constexpr const char* NAMES[] = {"ValvePathServer", "ValvePath1Server", "ValvePath2Server"};
}  // namespace

PositionClusterServer::PositionClusterServer(int32_t valveIndex) : InertValveCompanion(processName(valveIndex)) {}

PositionClusterServer::~PositionClusterServer() = default;

const char* PositionClusterServer::processName(int32_t valveIndex)
{
    return NAMES[valveIndex];
}
