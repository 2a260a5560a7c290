#include "DeviceAutoCalib.h"

#include "CalibJob.h"
#include "CalibJobAutoCalibNotification.h"
#include "EventController.h"
#include "EventSignal.h"
#include "ListSignal.h"
#include "RegisterListing.h"
#include "Trace.h"

#include <algorithm>
#include <cctype>

namespace
{
TraceScope autoCalibScope("DeviceAutoCalib");
constexpr const char* LISTING = "CALIBJOBS";
constexpr int32_t VARIANT_REMOVE_DOMAIN = 2;
}  // namespace

DeviceAutoCalib* DeviceAutoCalib::instance()
{
    static DeviceAutoCalib device;
    return &device;
}

DeviceAutoCalib::DeviceAutoCalib() : BedDevice("DeviceAutoCalib", autoCalibScope, false) {}

DeviceAutoCalib::~DeviceAutoCalib() = default;

void DeviceAutoCalib::setupPhase2() {}

void DeviceAutoCalib::registerList()
{
    RegisterListing(getHostPid(), LISTING, false);
}

void DeviceAutoCalib::addCalibJob(CalibJobAutoCalibNotification* signal)
{
    std::unique_ptr<CalibJob> job = signal->takeCalibJob();
    signal->free();
    if (job == nullptr)
        return;
    if (job->command.command == CalibCmd::EXECUTE_CALIB_DOMAIN)
    {
        TRACE_STREAM(traceScope(), 1, ": add calib job to queue " << job->toString());
        queue.push_back(std::move(job));
    }
    else if (job->command.command == CalibCmd::CONFIG_JOB && job->command.variant == VARIANT_REMOVE_DOMAIN)
    {
        TRACE_STREAM(traceScope(), 1, ": remove jobs (clean-up pending and obsolete jobs in queue) " << job->toString());
        std::erase_if(queue, [&](const std::unique_ptr<CalibJob>& queued) {
            if (queued->command.KB != job->command.KB || queued->command.KD != job->command.KD)
                return false;
            TRACE_STREAM(traceScope(), 1, " remove job " << queued->toString());
            return true;
        });
    }
    TRACE_STREAM(traceScope(), 1, ": currently " << queue.size() << " calib jobs pending.");
    EventController::sendTrigger(queue.empty() ? TRIGGER_NO_JOBS_PENDING : TRIGGER_JOBS_PENDING);
}

bool DeviceAutoCalib::handleListSignal(ListSignal* signal)
{
    std::string keyword = signal->getKeyword();
    std::transform(keyword.begin(), keyword.end(), keyword.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (keyword != LISTING)
        return false;
    signal->addLine(keyword);
    for (const auto& job : queue)
        signal->addLine(std::to_string(job->location.drawer) + "," + std::to_string(job->location.container));
    signal->returnToRequester();
    return true;
}

void DeviceAutoCalib::handleEvent(EventSignal* signal)
{
    switch (signal->getEventId())
    {
    case EVENT_CALIBRATION_ACTIVE:
        TRACE_STREAM(traceScope(), 1, ": calibration activated.");
        calibrationActive = true;
        break;
    case EVENT_CALIBRATION_INACTIVE:
        TRACE_STREAM(traceScope(), 1, ": calibration deactivated.");
        calibrationActive = false;
        break;
    case EVENT_SERVICE_MODE_ON:
        TRACE_STREAM(traceScope(), 1, ": service mode activated.");
        serviceMode = true;
        break;
    case EVENT_SERVICE_MODE_OFF:
        TRACE_STREAM(traceScope(), 1, ": service mode deactivated.");
        serviceMode = false;
        break;
    default:
        break;
    }
}
