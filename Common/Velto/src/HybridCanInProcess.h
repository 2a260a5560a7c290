#pragma once

#include <cstdint>

#include "RunnableObject.h"

class VeltoIf;
struct VeltoMessage;

// The receive process of a LAN connection: on its start signal it reads the client's messages of 10
// bytes (a message may arrive in pieces), has each relayed to the bus and delivered to this firmware,
// and tells "HybridCanConnection" when the connection has ended. It then waits until it is killed.
class HybridCanInProcess : public RunnableObject
{
public:
    HybridCanInProcess(int32_t socket, uint8_t slot, VeltoIf* owner, int32_t connectionPid);

    void sigHandler(SigBase* signal) override;

    // One message from the client: to the transmit process for the bus, and into the interface's LAN
    // ring when the node filter takes it.
    void OnMessageReceived(const uint8_t* wire);

private:
    void ReceiveUntilClosed();

    const int32_t socket;
    const uint8_t slot;
    VeltoIf* const owner;
    const int32_t connectionPid;
};
