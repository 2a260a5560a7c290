#pragma once

#include "AnaChannelSignal.h"
#include "MoccaSignals.h"
#include "ProcessTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

// A stand-in for the router or the run timer: records the line codes (a run-start request as -1).
class QTNTestPeer
{
public:
    explicit QTNTestPeer(const char* name) : scoped(hooked(), name) {}
    int32_t pid() const { return scoped.pid; }
    std::vector<int32_t> take(size_t count)
    {
        EXPECT_TRUE(process.WaitForCount(seen + count));
        seen += count;
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<int32_t> taken;
        taken.swap(codes);
        return taken;
    }
    size_t count() { return process.ReceivedCount() - seen; }

private:
    // The process with its hook, before it starts.
    RecordingProcess& hooked()
    {
        process.onSignal = [this](SigBase* signal) {
            int32_t code = 0;
            if (auto* report = signalCast<QTNCanSignal>(signal))
                code = report->getKind();
            else if (signalCast<RemoteStartSignal>(signal) != nullptr)
                code = -1;
            signal->free();
            std::lock_guard<std::mutex> lock(mutex);
            codes.push_back(code);
        };
        return process;
    }

    // The records outlive the process, which ends first.
    std::mutex mutex;
    std::vector<int32_t> codes;
    size_t seen = 0;
    RecordingProcess process;
    ScopedProcess scoped;
};
