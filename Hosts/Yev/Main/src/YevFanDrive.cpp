/*
 * Adapts the fan to the common Fan interface: poll() turns the latest shared status into speed and
 * triggers, and setDuty() sends the duty cycle to the slave.
 */
#include "YevFanDrive.h"

#include "CanSlaveAppSig.h"
#include "EventController.h"
#include "OSUtilSignal.h"
#include "Trace.h"
#include "YevFanStatus.h"

TraceScope yevFanScope("YevFan");

YevFanDrive::YevFanDrive(std::shared_ptr<const YevFanStatus> status, int32_t canSlaveProxyPid)
    : Fan(0, true), status(std::move(status)), canSlaveProxyPid(canSlaveProxyPid)
{
}

YevFanDrive::~YevFanDrive() = default;

void YevFanDrive::poll()
{
    const std::optional<YevFanStatus::Status> last = status->last();
    if (!last)
        return;
    storeSpeed(last->speed);
    // The speed is stored even with detection off. The failed flag keeps its value meanwhile, so a
    // recovery in that time is reported by the first poll after detection is on again.
    if (!getErrorDetection())
        return;
    if (last->fanError != 0 && !failed)
    {
        failed = true;
        sendTrigger(getStallTrigger());
        TRACE_STREAM(yevFanScope, 1, "send TRIG_FAN_0_FAILED");
    }
    else if (last->fanError == 0 && failed)
    {
        failed = false;
        sendTrigger(getRecoveryTrigger());
        TRACE_STREAM(yevFanScope, 1, "send TRIG_FAN_0_OK");
    }
}

void YevFanDrive::setDuty(uint8_t percent)
{
    storeDuty(percent);
    OSUtil::Send(new CanSlaveAppDataSig(GROUP, COMMAND_DUTY, new uint8_t[1]{percent}, 1), canSlaveProxyPid);
}

void YevFanDrive::sendTrigger(int32_t trigger)
{
    EventController::sendTrigger(trigger);
}
