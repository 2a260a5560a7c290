/*
 * Carries one wash-pump order as plain numbers to the single pump device, which reads them when
 * the order's turn on the channel comes. makeStop() builds both kinds of stop, told apart by run
 * alone, and describe() puts the order into text with the help of jobName().
 */
#include "ActionPelkoDevicePeristaltic.h"

#include "PelkoDevicePeristaltic.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(ActionPelkoDevicePeristaltic, OpSeqActionGeneric, SignalType::KIND_SIGNAL,
                    "ActionPelkoDevicePeristaltic", &newTypedObject<ActionPelkoDevicePeristaltic>)

ActionPelkoDevicePeristaltic::ActionPelkoDevicePeristaltic(int32_t job, int32_t pump, int32_t onTime, int32_t speed,
                                                           int32_t edge, int32_t observedVolume, bool forward)
    : job(job), pump(pump), onTime(onTime), speed(speed), edge(edge), observedVolume(observedVolume), forward(forward)
{
}

ActionPelkoDevicePeristaltic::~ActionPelkoDevicePeristaltic() = default;

ActionPelkoDevicePeristaltic* ActionPelkoDevicePeristaltic::makeStop(int32_t pump, uint32_t run)
{
    auto* stop = new ActionPelkoDevicePeristaltic(STOP_PUMP_ACTION, pump, 0, -1, 0, 0, false);
    // The constructor takes no run, so it is set afterwards. With run 3 the device stops the pump
    // only while the unit's run is still 3.
    stop->run = run;
    return stop;
}

const char* ActionPelkoDevicePeristaltic::jobName(int32_t job)
{
    switch (job)
    {
    case UNDEF:
        return "UNDEF";
    case START_PUMP_ACTION:
        return "START_PUMP_ACTION";
    case STOP_PUMP_ACTION:
        return "STOP_PUMP_ACTION";
    default:
        return "undefined";
    }
}

void ActionPelkoDevicePeristaltic::execute()
{
    OpSeqActionExecuted::execute();
    PelkoDevicePeristaltic* device = PelkoDevicePeristaltic::instance();
    // The host pid is asked for at each execution, so the device must have its host by then.
    sendToDevice(device->getHostPid(), device, device->getName());
}

std::string ActionPelkoDevicePeristaltic::describe()
{
    return std::string(getType().getName()) + "." + jobName(job) + "(" + std::to_string(pump) + "," +
           std::to_string(onTime) + "," + std::to_string(edge) + "," + std::to_string(observedVolume) + ")";
}
