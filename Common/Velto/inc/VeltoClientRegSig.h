#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

class VeltoClientDataSig;

// A client's registration of one channel with its block's network-management process, which keeps it
// for its lifetime: it makes the data signals in which arriving transfers go to the client, and hears
// of every node event.
//
// Threads: owned by the client until sent, then by the network-management process, whose thread alone
// calls it.
class VeltoClientRegSig : public SigBase
{
    TYPED_OBJECT(VeltoClientRegSig)

public:
    VeltoClientRegSig();
    VeltoClientRegSig(int32_t clientPid, uint32_t channel);
    ~VeltoClientRegSig() override;

    // A new data signal for this client, or none (this class).
    virtual VeltoClientDataSig* CreateDataSig();
    // A node event with its reason; this class passes it on without the reason.
    virtual void NetworkNotice(uint32_t kind, uint32_t node, uint32_t attributes, const std::string& type,
                               const std::string& serial, uint32_t reason);
    // A node event without the reason; this class ignores it.
    virtual void NetworkNotice(uint32_t kind, uint32_t node, uint32_t attributes, const std::string& type,
                               const std::string& serial);

    int32_t clientPid;
    uint32_t channel;
};
