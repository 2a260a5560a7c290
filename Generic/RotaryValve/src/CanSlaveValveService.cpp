#include "CanSlaveValveService.h"

namespace
{
constexpr const char* NAMES[] = {"CanSlaveValveService", "CanSlaveValveService", "CanSlaveValveService"};
}  // namespace

CanSlaveValveService::CanSlaveValveService(int32_t valveIndex) : InertValveCompanion(processName(valveIndex)) {}

CanSlaveValveService::~CanSlaveValveService() = default;

const char* CanSlaveValveService::processName(int32_t valveIndex)
{
    return NAMES[valveIndex];
}
