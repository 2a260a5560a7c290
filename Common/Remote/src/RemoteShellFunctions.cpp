// The debug-shell functions that have the broker of the calling core write one of its tables.
#include "OSUtilHunt.h"
#include "OSUtilSignal.h"
#include "RemoteShellSig.h"
#include "TraceFunction.h"

namespace
{
// Looks up the broker by name and sends it a request; without a broker nothing is allocated or
// sent.
int ListTable(uint32_t kind)
{
    int32_t broker = 0;
    if (OSUtil::Hunt("RemoteHandler", 0, &broker, nullptr))
    {
        auto* request = new RemoteShellSig();
        request->setListKind(kind);
        OSUtil::Send(request, broker);
    }
    // The result says that the shell call ran, not that a table was written.
    return TraceFunction::SUCCESS;
}

// The numbers 0 to 3 choose the table and must match the broker's reading of setListKind.
int Sockets(StringTokenizer&) { return ListTable(0); }
int Services(StringTokenizer&) { return ListTable(1); }
int Users(StringTokenizer&) { return ListTable(2); }
int Modules(StringTokenizer&) { return ListTable(3); }

TraceFunction socketsFunction(&Sockets, "RemoteSockets()");
TraceFunction servicesFunction(&Services, "RemoteServices()");
TraceFunction usersFunction(&Users, "RemoteUsers()");
TraceFunction modulesFunction(&Modules, "RemoteModules()");
}  // namespace
