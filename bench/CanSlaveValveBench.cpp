// The hosted universal valve's service "CanSlaveValve", used by the core's own debug client from port
// 9100, each answer seen in the client's trace on the console: a master's POS from the command to the
// valve's POS_DONE (the valve switches between two positions through the simulated drive), beside a bare
// remote round trip of the same run (the master's INIT, which the valve answers at once without its
// drive), each as the median and 99th percentile of its rounds.
#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "RoundTripSamples.h"
#include "RunningHost.h"
#include "RunningSlaveHost.h"

namespace
{
constexpr char SLAVE_TYPE[] = "P5108K";
constexpr int ROUND_TRIPS = 2000;
constexpr int WARM_UP = 100;
constexpr int WAIT_MS = 30000;
const std::string RECEIVES = "CanSlaveValveDebugClient::sigHandler(CanSlaveValveEventSig) receives ";

// The valve with the debug client connected to the core's own service and traced on the console.
struct ConnectedValve : RunningSlaveHost
{
    ConnectedValve() : RunningSlaveHost("CanSlaveValveBench", 72, SLAVE_TYPE), program(host.Program())
    {
        if (!ready)
            return;
        input = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
        for (const char* line : {"bshell 6", "ton", "set CanSlaveValveDebugClient stream"})
            program.Type(line);
        ready =
            input != HostController::REFUSED &&
            TraceSettingsInForce(program, "CanSlaveValveDebugClient") &&
            ::AskUntil(controller, program, input, "ACT:POS?", "RA 00000 ACT:POS 1", WAIT_MS) == "RA 00000 ACT:POS 1" &&
            Connect() && Exchange("CSV:~SEND 0,0", RECEIVES + "RS_CS_VALVE_STATE with state RS_CS_VALVE_STATE_READY");
    }

    // The valve offers its service once its start-up has ended: the broker refuses until then.
    bool Connect()
    {
        const std::string connect = "CSV:~CON \"" + std::string(SLAVE_TYPE) + ":" + RunningHost::SERIAL + "\"";
        for (int attempt = 0; attempt < 30; ++attempt)
        {
            const size_t from = program.ErrorOutput().size();
            if (!Exchange(connect, " connection"))
                return false;
            if (program.ErrorOutput().find("accepts connection, RSID is", from) != std::string::npos)
                return true;
            program.WaitForErrorText("\x01", 500);
        }
        return false;
    }

    // The command is acknowledged and the client traces the text afterwards.
    bool Exchange(const std::string& command, const std::string& traced)
    {
        const size_t from = program.ErrorOutput().size();
        return controller.Ask(input, command) == "RA 00000 " + command &&
               program.WaitForErrorTextAfter(traced, from, WAIT_MS);
    }

    ChildProcess& program;
    HostController controller{host};
    uint16_t input = HostController::REFUSED;
};

void CanSlavePositionRoundTrip(benchmark::State& state)
{
    ConnectedValve valve;
    if (!valve.ready)
    {
        state.SkipWithError("the hosted valve did not start or connect");
        return;
    }
    int position = 2;
    const std::function<bool()> switchOnce = [&] {
        position = position == 2 ? 3 : 2;
        return valve.Exchange("CSV:~SEND 1," + std::to_string(position),
                              RECEIVES + "RS_CS_VALVE_POS_DONE with parameter " + std::to_string(position));
    };
    const std::function<bool()> initOnce = [&] {
        return valve.Exchange("CSV:~SEND 0,0", RECEIVES + "RS_CS_VALVE_STATE with state RS_CS_VALVE_STATE_READY");
    };
    TimeRoundTripsSideBySide(state, WARM_UP, {{switchOnce, "pos_done_"}, {initOnce, "bare_remote_"}},
                             "an exchange got no answer");
}
}  // namespace

BENCHMARK(CanSlavePositionRoundTrip)->Iterations(ROUND_TRIPS)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_MAIN();
