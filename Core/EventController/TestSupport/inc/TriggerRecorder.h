#pragma once

#include "DeInitSignal.h"
#include "InitSignal.h"
#include "StandInEventController.h"
#include "TriggerSignal.h"

#include <cstdint>
#include <mutex>
#include <vector>

// A block's stand-in controller that records the numbers of the triggers that reach it. Its handler runs
// on its own thread; any thread may read what it recorded.
class TriggerRecorder : public StandInEventController
{
public:
    ~TriggerRecorder() override { endProcess(); }

    void sigHandler(SigBase* signal) override
    {
        if (auto* trigger = signalCast<TriggerSignal>(signal))
        {
            std::lock_guard<std::mutex> guard(mutex);
            triggers.push_back(trigger->getTrigger());
        }
        else if (signalCast<InitSignal>(signal) != nullptr || signalCast<DeInitSignal>(signal) != nullptr)
            return handleSystemSignal(signal);
        signal->free();
    }
    std::vector<int32_t> Triggers() const
    {
        std::lock_guard<std::mutex> guard(mutex);
        return triggers;
    }

private:
    mutable std::mutex mutex;
    std::vector<int32_t> triggers;
};
