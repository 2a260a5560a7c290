#pragma once

class VeltoIf;
struct VeltoMessage;

// A bus controller as the bus interface drives it: it moves single messages between the firmware and
// one transport and reports the state of the bus (0 not started, 1 starting, 2 offline, 3 online).
// Received messages leave it only through the interface's receive ring.
//
// Threads: Attach and Start on the bus start-up's thread, Supervise on the router's, Send on the
// transmit process's; a controller's own thread only stores into the ring and sets the state.
class VeltoCtrl
{
public:
    virtual ~VeltoCtrl() = default;
    virtual bool Attach(VeltoIf* owner);
    virtual int Supervise();
    virtual bool Send(const VeltoMessage& message);
    virtual void Start();
    // Whether Send may wait for the transport (then it must run on the transmit process's own thread).
    virtual bool WaitsInSend() const { return false; }
};
