#pragma once

#include "CoreConfiguration.h"
#include "DeInitSignal.h"
#include "DiagTestReceiver.h"
#include "InitSignal.h"
#include "ManualTimers.h"
#include "MoccaTestSupport.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "PeakDetDataSig.h"
#include "PeakDet_2DataSig.h"
#include "PeakDet_2EventSig.h"
#include "RawDataTimeStamp.h"
#include "RemotePeakDetectorProcess.h"
#include "RemotePeakDetectorSignal.h"
#include "RunTimerNotificationSignal.h"
#include "TimeOverSignal.h"
#include "WaitUntil.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The remote peak detector in a block of its own with the parser and a diagnosis stand-in, its timer
// on the manual timers and its run time set by the test, taken through the INIT phases with "Remote"
// played by the process the test names. The test's thread drives it.
class DetectorCore
{
public:
    static constexpr int32_t PRIMARY = 1;

    DetectorCore(int32_t remote, const std::vector<int32_t>& signalIds = {PRIMARY})
        : block(OSUtil::CreateBlock("PeakDetectorCore", 0, "", true)), diag(block)
    {
        runTime() = 0;
        RunInBlock(block, [&] {
            core = std::make_unique<CoreConfiguration>("PeakDetectorCore");
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            parser = std::make_unique<Parser>();
            detector = std::make_unique<RemotePeakDetectorProcess>(signalIds, PRIMARY, Rational(1, 100), &readRunTime);
            AppProcess::SetInitSignal(nullptr);
            initSignal->setPid("Remote", remote);
            parser->Start();
            detector->Start();
            for (int32_t phase = 1; phase <= 6; ++phase)
                runInitPhase(phase, initSignal);
        });
    }
    ~DetectorCore()
    {
        RunInBlock(block, [&] {
            auto* deInit = new DeInitSignal(block, 0);
            deInit->copyPids(initSignal);
            runDeInitPhases(deInit);
            deInit->free();
        });
        detector.reset();
        parser.reset();
        initSignal->free();
        RunInBlock(block, [&] { core.reset(); });
        OSUtil::KillBlock(block);
    }

    int32_t pid() const { return detector->GetPid(); }
    std::string Ask(const std::string& line) { return AskInBlock(block, line); }
    // The entries of "PD" so far, the header first.
    std::vector<std::string> Entries() { return diag.entries("PD"); }

    // A signal to the detector as from sender (its reply goes there).
    void From(int32_t sender, SigBase* signal) { OSUtil::SendAs(signal, pid(), sender); }
    // One sample of each (signal id, value) at the run ticks; -1: outside a run.
    void Sample(const std::vector<std::pair<int32_t, double>>& values, int64_t ticks)
    {
        RawDataTimeStamp stamp;
        if (ticks >= 0)
        {
            stamp.SetRunId(1);
            stamp.SetRunTicks(ticks);
        }
        auto* samples = new RemotePeakDetectorSignal(stamp);
        for (const auto& [id, value] : values)
            samples->setValue(id, value);
        OSUtil::Send(samples, pid());
    }
    void RunStart(int32_t analysis)
    {
        OSUtil::Send(new RunTimerRunStartSignal(0, 0, 1, 1, analysis, 1, 1, 1, false), pid());
    }
    void RunStop() { OSUtil::Send(new RunTimerRunStopSignal(0, 0, 1, 1, 1, 1, 1, 1), pid()); }
    // The 100 ms tick at the run time in milliseconds.
    void Tick(uint32_t ms)
    {
        runTime() = ms;
        OSUtil::Send(new TimeOverSignal(0, timers.Last(), 100, 0), pid());
    }

    ManualTimers timers;
    const int32_t block;
    DiagTestReceiver diag;

private:
    static std::atomic<uint32_t>& runTime()
    {
        static std::atomic<uint32_t> ms{0};
        return ms;
    }
    static uint32_t readRunTime() { return runTime().load(); }

    std::unique_ptr<CoreConfiguration> core;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<Parser> parser;
    std::unique_ptr<RemotePeakDetectorProcess> detector;
};

// Parameters in the units of the wire: threshold and upper threshold in micro-AU, slopes in 0.01
// mAU/s, the time-out in ms.
template <class T = PeakDetDataSig>
T* Parameters(uint16_t rsid, uint16_t mode, uint32_t threshold, int32_t upslope, int32_t downslope,
              uint32_t upperThreshold = 3000000, int32_t timeout = 0)
{
    auto* message = new T();
    message->rsid = rsid;
    message->mode = mode;
    message->threshold = threshold;
    message->upslope = upslope;
    message->downslope = static_cast<uint32_t>(downslope);
    message->upperThreshold = upperThreshold;
    message->timeout = timeout;
    return message;
}

// "event@ms#signal" of an event message, for comparing lists.
inline std::string Describe(const PeakDet_2EventSig& event)
{
    return std::to_string(event.event) + "@" + std::to_string(static_cast<int32_t>(event.eventTime)) + "#" +
           std::to_string(event.signalId) + ">" + std::to_string(event.rsid);
}
