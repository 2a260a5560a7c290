// A CAN master on one module positions the valve of another over the two brokers and their bus: its
// position command up to the valve's event that the switch is done, beside the master's init, which the
// valve answers from its books without the drive, as the round trip through the brokers, the service and
// the valve alone. The drive answers at once; the valve has no pressure-limit partner.
#include <benchmark/benchmark.h>

#include "CanSlaveValveSig.h"
#include "ConnectSig.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "RegUserSig.h"
#include "RoundTripSamples.h"
#include "ServiceInfoSig.h"
#include "SignalHandle.h"
#include "TwoBrokerNodes.h"
#include "ValveBlock.h"

namespace
{
constexpr int ROUND_TRIPS = 2000;
constexpr int32_t POSITIONS = 6;

// The valve of node B taken by the calling thread as its CAN master through node A.
class Master
{
public:
    Master()
    {
        valve.StartUp();
        auto* user = new RegUserSig();
        user->addService("CanSlaveValve");
        OSUtil::Send(user, nodes.a.pid());
        while (true)
        {
            SignalHandle<ServiceInfoSig> info = ReceiveSignal<ServiceInfoSig>(5000);
            if (info == nullptr || info->countModules("CanSlaveValve") == 1)
                break;
        }
        OSUtil::Send(new ConnectSig("CanSlaveValve", TwoBrokerNodes::ID_B), nodes.a.pid());
        SignalHandle<ConnectSig> connected = ReceiveSignal<ConnectSig>(5000);
        rsid = connected != nullptr && connected->result == 0 ? connected->rsid : 0;
    }
    // Sends the command and waits for the event; false when it did not come.
    bool RoundTrip(uint16_t command, int32_t parameter, uint16_t event)
    {
        OSUtil::Send(new CanSlaveValveCommandSig(rsid, command, parameter), nodes.a.pid());
        while (true)
        {
            SignalHandle<CanSlaveValveEventSig> reply = ReceiveSignal<CanSlaveValveEventSig>(5000);
            if (reply == nullptr)
                return false;
            if (reply->getCode() == event)
                return true;
        }
    }

    TwoBrokerNodes nodes;
    ValveBlock valve{{}, nodes.b.pid()};
    uint16_t rsid = 0;
};

void MasterInitAnsweredFromTheBooks(benchmark::State& state)
{
    Master master;
    if (master.rsid == 0)
    {
        state.SkipWithError("no connection");
        return;
    }
    RoundTripSamples samples(ROUND_TRIPS);
    for (auto _ : state)
    {
        const auto begin = RoundTripSamples::Clock::now();
        // The init is answered with the actual position and then the state.
        if (!master.RoundTrip(CanSlaveValveCommandSig::RS_CS_VALVE_INIT, 0, CanSlaveValveEventSig::RS_CS_VALVE_STATE))
            state.SkipWithError("no answer");
        samples.Add(RoundTripSamples::Clock::now() - begin);
    }
    samples.Report(state);
}
BENCHMARK(MasterInitAnsweredFromTheBooks)->Iterations(ROUND_TRIPS)->UseRealTime();

void MasterPositionToItsDone(benchmark::State& state)
{
    Master master;
    if (master.rsid == 0)
    {
        state.SkipWithError("no connection");
        return;
    }
    RoundTripSamples samples(ROUND_TRIPS);
    int32_t target = 2;
    for (auto _ : state)
    {
        const auto begin = RoundTripSamples::Clock::now();
        if (!master.RoundTrip(CanSlaveValveCommandSig::RS_CS_VALVE_POS, target, CanSlaveValveEventSig::RS_CS_VALVE_POS_DONE))
            state.SkipWithError("no answer");
        samples.Add(RoundTripSamples::Clock::now() - begin);
        target = target == POSITIONS ? 1 : target + 1;
    }
    samples.Report(state);
}
BENCHMARK(MasterPositionToItsDone)->Iterations(ROUND_TRIPS)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
