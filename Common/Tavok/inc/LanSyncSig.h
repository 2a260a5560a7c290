#pragma once

#include "SigBase.h"

// The mark that a LAN connection's receiver sends to the dispatcher behind the units of one read, with
// its own pid in the addressee word. The dispatcher passes it to the command handler behind what those
// units gave the handler, and the handler sends it back through the dispatcher to the receiver: once it
// is back, the stack has taken the units, and the receiver reads on. So a controller can never have
// more than one read of units waiting in the stack's queues. The transport sends one behind the end of
// a connection: once it is back, the stack has dropped the connection's sockets.
//
// Threads: owned by one process at a time.
class LanSyncSig : public SigBase
{
    TYPED_OBJECT(LanSyncSig)

public:
    LanSyncSig();
    ~LanSyncSig() override;
};
