#pragma once

#include <cstdint>

#include "SignalHandle.h"

class RequestConnectSig;

// The one remote client of a service that locks a valve for it: free, locking (the client's request
// waits for the valve's answer to the lock), connected, and releasing (the client has gone and the valve
// has not yet answered the unlock). Refusals close the service until the valve is free again.
//
// Used by the thread of its process only.
class ValveLockerConnection
{
public:
    enum class Unlock
    {
        // The unlock the client asked for is done.
        RELEASED,
        // The valve dropped the lock by itself: the client is to be disconnected.
        DROPPED,
        NOTHING
    };

    ValveLockerConnection();
    ~ValveLockerConnection();

    // No client, no request waiting and the service open.
    bool mayAccept() const;
    // Refuses the request, returns it and closes the service.
    void refuse(RequestConnectSig* request);
    // Keeps the request until the valve answers the lock.
    void accept(RequestConnectSig* request);
    // The valve's answer to the lock: the request goes back, refused when the lock was. Panics
    // "unexpected lock" without a request waiting.
    void answerLock(bool granted);
    // The connected (or locking or releasing) client has this socket id.
    bool isClient(uint16_t rsid) const { return rsid != 0 && rsid == client; }
    uint16_t getClient() const { return client; }
    void startRelease() { releasing = true; }
    // The valve's unlock; dropped receives the client's socket id for DROPPED.
    Unlock unlock(uint16_t& dropped);
    // The valve is free again: true when the service was closed and is open now.
    bool open();
    // At the end of the process: a request still waiting is refused.
    void refusePending();

private:
    uint16_t client = 0;
    bool available = true;
    SignalHandle<RequestConnectSig> pending;
    bool releasing = false;
};
