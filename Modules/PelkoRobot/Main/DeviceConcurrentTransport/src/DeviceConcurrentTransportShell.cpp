// The debug-shell dumps of the concurrent transport. They read its maps and lists, which only its host
// process changes, so the dump is made there (a call signal with a bounded wait) and printed as a forced
// trace line.
#include "BLDCDeviceCallSig.h"
#include "DeviceConcurrentTransport.h"
#include "TraceForced.h"
#include "TraceFunction.h"

namespace
{
int Dump(std::string (DeviceConcurrentTransport::*dump)() const)
{
    std::string text;
    const int result = BLDCDeviceCallSig::call(
        DeviceConcurrentTransport::instance(),
        [dump](std::string& lines) {
            lines = (DeviceConcurrentTransport::instance().*dump)();
            return TraceFunction::SUCCESS;
        },
        text);
    if (!text.empty())
        TRACE_FORCE_STREAM(text);
    return result;
}

int StateAlloc(StringTokenizer&) { return Dump(&DeviceConcurrentTransport::allocationStateText); }
int StateClients(StringTokenizer&) { return Dump(&DeviceConcurrentTransport::clientConfigText); }
int StatePositions(StringTokenizer&) { return Dump(&DeviceConcurrentTransport::functionalPositionsText); }
int StateTransport(StringTokenizer&) { return Dump(&DeviceConcurrentTransport::transportStateText); }

TraceFunction stateAllocFunction(&StateAlloc, "DevCT_StateAlloc()");
TraceFunction stateClientsFunction(&StateClients, "DevCT_StateClients()");
TraceFunction statePositionsFunction(&StatePositions, "DevCT_StatePositions()");
TraceFunction stateTransportFunction(&StateTransport, "DevCT_StateTransport()");
}  // namespace
