/*
 * Records the signals sent to its process as short texts, which a test awaits by count and then
 * takes in order of arrival. The signal handler and the test share the list, so the mutex guards
 * each access to it.
 */
#include "ValveTraffic.h"

#include "CanSlaveAppSig.h"
#include "PressureLimitSignal.h"
#include "WaitUntil.h"

namespace
{
std::string describe(SigBase* signal)
{
    if (auto* drive = signalCast<CanSlaveAppDataSig>(signal))
    {
        uint8_t data[8] = {};
        drive->copyData(data, sizeof data);
        // The first two bytes form a number, high byte first: 0x05 and 0x14 give 5 * 256 + 20 =
        // 1300.
        return "drive " + std::to_string(drive->getCommand()) + " " + std::to_string(data[0] << 8 | data[1]);
    }
    if (auto* limit = signalCast<PressureLimitSignal>(signal))
        return "limit " + std::to_string(limit->getJob()) + " " + std::to_string(limit->getPressure());
    return "other";
}
}  // namespace

// The comma expression sets the handler before process is built on the recorder, so no signal can
// arrive without one.
ValveTraffic::ValveTraffic()
    : process((recorder.onSignal =
                   [this](SigBase* signal) {
                       const std::string item = describe(signal);
                       signal->free();
                       std::lock_guard<std::mutex> lock(mutex);
                       items.push_back(item);
                   },
               recorder),
              "ValveTraffic")
{
}

ValveTraffic::~ValveTraffic() = default;

bool ValveTraffic::WaitForCount(size_t count)
{
    return WaitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        // Items stay in the list after Take, so the count starts from those already taken.
        return items.size() >= taken + count;
    });
}

std::vector<std::string> ValveTraffic::Take()
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<std::string> result(items.begin() + static_cast<std::ptrdiff_t>(taken), items.end());
    taken = items.size();
    return result;
}
