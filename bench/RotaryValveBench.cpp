// The rotary valve's position command in the normal mode, its drive and its pressure-limit cluster
// answering at once (no partner), beside a bare signal round trip; a burst of position commands, of
// which at most one waits behind the switch in progress; and a CAN master's position command in the
// CAN-slave mode up to the valve's event that the switch is done.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>

#include "CanSlaveAppSig.h"
#include "CanSlaveValveSig.h"
#include "CanSlaveValveSignal.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "PressureLimitSignal.h"
#include "PressureLimitTable.h"
#include "RotaryValveModeCanSlave.h"
#include "RotaryValveModeDummy.h"
#include "RotaryValveModeNormal.h"
#include "RoundTripSamples.h"
#include "RunnableObject.h"
#include "SigBase.h"
#include "SignalType.h"
#include "TypedObject.h"

namespace
{
constexpr int ROUND_TRIPS = 20000;
constexpr int BURST = 1000;
constexpr uint8_t POSITIONS = 6;

// The drive and the cluster of the valve at once: a switch job comes back at once, a drive request is
// answered at once with the position asked for, everything else is freed; a bare signal comes back.
class Peer : public RunnableObject
{
public:
    void sigHandler(SigBase* signal) override
    {
        if (auto* job = signalCast<PressureLimitSignal>(signal))
        {
            if (job->getJob() == PressureLimitSignal::SWITCH)
                job->ReturnToSender();
            else
                job->free();
            return;
        }
        if (auto* request = signalCast<CanSlaveAppDataSig>(signal))
        {
            uint8_t data[8] = {};
            (void)request->copyData(data, sizeof data);
            const int32_t sender = request->getSender();
            const uint8_t group = request->getGroup();
            const uint8_t command = request->getCommand();
            request->free();
            OSUtil::Send(new CanSlaveAppDataSig(group, command, new uint8_t[8]{data[0], data[1], 0, 0, 0, 0, 0, 0}, 8),
                         sender);
            return;
        }
        signal->ReturnToSender();
    }
};

class PeerProcess
{
public:
    PeerProcess() : pid(OSUtil::CreateProcess(&peer, "RotaryValveBenchPeer", 4000, 20, 0, 0))
    {
        OSUtil::StartProcess(pid);
        (void)OSUtil::WaitForExecuting(&peer, 5000, true);  // a time-out panics
    }
    ~PeerProcess() { (void)OSUtil::KillProcess(pid); }  // another process, no time limit: never false
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    Peer peer;
    const int32_t pid;
};

// A normal mode of a 6-position valve, taken into service on the calling thread.
class Valve
{
public:
    explicit Valve(int32_t peer) : table(0)
    {
        RotaryValveModeDummy dummy("RotaryValve", 0x82, RotaryValveMode::EventIds{}, &table);
        std::map<uint8_t, uint8_t> ports;
        for (uint8_t p = 1; p <= POSITIONS; ++p)
            ports[p] = static_cast<uint8_t>(p - 1);
        dummy.setValveGeometry(ports, ports, 100, 240, false);
        dummy.setProcessIds(peer, peer, peer, -1, -1);
        mode = std::make_unique<RotaryValveModeNormal>(dummy);
        drain();
    }
    // Hands the mode its answers until its queue is empty.
    void drain()
    {
        while (mode->hasPendingJob())
            (void)takeOne(*mode);
    }
    // Hands the mode the next answer of its drive or cluster; the event of an event signal that came
    // back instead, -1 for none.
    static int32_t takeOne(RotaryValveMode& target)
    {
        SigBase* signal = OSUtil::Receive(nullptr, -1);
        if (auto* event = signalCast<CanSlaveValveSignal>(signal))
        {
            int32_t code = -1;
            int32_t parameter = 0;
            event->getEvent(code, parameter);
            event->free();
            return code;
        }
        if (signalCast<PressureLimitSignal>(signal) != nullptr)
        {
            signal->free();
            target.receivePressureLimitReply();
        }
        else if (auto* reply = signalCast<CanSlaveAppDataSig>(signal))
        {
            uint8_t data[8] = {};
            (void)reply->copyData(data, sizeof data);
            const uint8_t command = reply->getCommand();
            reply->free();
            target.receiveSlaveMessage(command, static_cast<uint16_t>(data[0] << 8 | data[1]), 0);
        }
        else
            signal->free();
        return -1;
    }

    PressureLimitTable table;
    std::unique_ptr<RotaryValveModeNormal> mode;
};

class BareSig : public SigBase
{
    TYPED_OBJECT(BareSig)
};
TYPED_OBJECT_DEFINE(BareSig, SigBase, SignalType::KIND_SIGNAL, "RotaryValveBenchSig")

void BareSignalRoundTrip(benchmark::State& state)
{
    PeerProcess peer;
    SigBase* signal = new BareSig();
    RoundTripSamples samples(ROUND_TRIPS);
    for (auto _ : state)
    {
        const auto begin = RoundTripSamples::Clock::now();
        OSUtil::Send(signal, peer.pid);
        signal = OSUtil::Receive(nullptr, -1);
        samples.Add(RoundTripSamples::Clock::now() - begin);
    }
    signal->free();
    samples.Report(state);
}
BENCHMARK(BareSignalRoundTrip)->Iterations(ROUND_TRIPS)->UseRealTime();

// One command: the cluster's release, the drive's switch and its reply, until the valve is there.
void PositionCommandToItsPosition(benchmark::State& state)
{
    PeerProcess peer;
    Valve valve(peer.pid);
    RoundTripSamples samples(ROUND_TRIPS);
    int8_t target = 2;
    for (auto _ : state)
    {
        const auto begin = RoundTripSamples::Clock::now();
        (void)valve.mode->receiveHomePos(target, nullptr);
        valve.drain();
        samples.Add(RoundTripSamples::Clock::now() - begin);
        if (valve.mode->getActualPosition() != static_cast<uint8_t>(target))
            state.SkipWithError("the valve did not reach its position");
        target = static_cast<int8_t>(target == POSITIONS ? 1 : target + 1);
    }
    samples.Report(state);
}
BENCHMARK(PositionCommandToItsPosition)->Iterations(ROUND_TRIPS)->UseRealTime();

// 1000 commands without waiting: the queue holds the switch in progress and the newest target only.
void BurstOfPositionCommands(benchmark::State& state)
{
    PeerProcess peer;
    Valve valve(peer.pid);
    size_t most = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < BURST; ++i)
        {
            (void)valve.mode->receiveHomePos(static_cast<int8_t>(1 + i % POSITIONS), nullptr);
            most = std::max(most, valve.mode->queuedJobs());
        }
        valve.drain();
    }
    state.counters["most_jobs"] = static_cast<double>(most);
}
BENCHMARK(BurstOfPositionCommands)->UseRealTime();

// A CAN master's position: the cluster's release, the drive's switch and its reply, up to the event
// for the master that the switch is done (the valve's part of the master's round trip).
void CanSlavePositionToItsDone(benchmark::State& state)
{
    PeerProcess peer;
    Valve valve(peer.pid);
    RotaryValveModeCanSlave mode(*valve.mode);
    RoundTripSamples samples(ROUND_TRIPS);
    int32_t target = 2;
    for (auto _ : state)
    {
        const auto begin = RoundTripSamples::Clock::now();
        auto* command = new CanSlaveValveSignal(CanSlaveValveSignal::TYPE_COMMAND);
        command->setCommand(CanSlaveValveCommandSig::RS_CS_VALVE_POS, target);
        mode.receiveCanSlaveValveSignal(command);
        while (Valve::takeOne(mode) != CanSlaveValveEventSig::RS_CS_VALVE_POS_DONE)
        {
        }
        samples.Add(RoundTripSamples::Clock::now() - begin);
        if (mode.getActualPosition() != static_cast<uint8_t>(target))
            state.SkipWithError("the valve did not reach its position");
        target = target == POSITIONS ? 1 : target + 1;
    }
    samples.Report(state);
}
BENCHMARK(CanSlavePositionToItsDone)->Iterations(ROUND_TRIPS)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
