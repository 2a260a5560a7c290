/*
 * Carries one job number and three integer parameters to the DeviceRobotCalibStore singleton,
 * which device() names as the target. Both constructors draw their id from one atomic counter, so
 * actions made at the same moment on different threads get different ids.
 */
#include "ActionRobotCalibStore.h"

#include "DeviceRobotCalibStore.h"
#include "SignalType.h"

#include <atomic>

TYPED_OBJECT_DEFINE(ActionRobotCalibStore, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "ActionRobotCalibStore", &newTypedObject<ActionRobotCalibStore>)

namespace
{
// Actions are made on the senders' threads.
std::atomic<int32_t> lastActionId{0};
}  // namespace

ActionRobotCalibStore::ActionRobotCalibStore() : BedDeviceAction(++lastActionId) {}

ActionRobotCalibStore::ActionRobotCalibStore(int32_t job, int32_t p1, int32_t p2, int32_t p3)
    : BedDeviceAction(++lastActionId), job(job), p1(p1), p2(p2), p3(p3)
{
}

// Only -1 has a name of its own; other numbers, 0 included, print as "undefined".
const char* ActionRobotCalibStore::jobName(int32_t job) { return job == -1 ? "JOB_UNDEF" : "undefined"; }

std::string ActionRobotCalibStore::printParams(const std::string&)
{
    return "para[ " + std::to_string(p1) + ", " + std::to_string(p2) + ", " + std::to_string(p3) + "] ";
}

ActionRobotCalibStore::~ActionRobotCalibStore() = default;

BedDevice& ActionRobotCalibStore::device() const
{
    return *DeviceRobotCalibStore::instance();
}
