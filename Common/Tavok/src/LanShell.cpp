// The debug-shell commands of the LAN transport: they ask the running transport for its connection
// list or to shut its connections down.

#include "LanDebugSig.h"
#include "LanToTavok.h"
#include "OSUtilSignal.h"
#include "TraceFunction.h"

namespace
{
int askTransport(uint8_t command)
{
    const int32_t transport = LanToTavok::transportPid();
    if (transport > 0)
        OSUtil::Send(new LanDebugSig(command), transport);
    return TraceFunction::SUCCESS;
}

int listConnections(StringTokenizer&)
{
    return askTransport(LanDebugSig::LIST_CONNECTIONS);
}

int shutdownConnections(StringTokenizer&)
{
    return askTransport(LanDebugSig::SHUTDOWN_CONNECTIONS);
}

TraceFunction lanConList(&listConnections, "LanConList()");
TraceFunction lanConShutdown(&shutdownConnections, "LanConShutdown()");
}  // namespace
