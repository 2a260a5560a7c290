#include "ValveLockerConnection.h"

#include "Assertion.h"
#include "RequestConnectSig.h"

ValveLockerConnection::ValveLockerConnection() = default;

ValveLockerConnection::~ValveLockerConnection() = default;

bool ValveLockerConnection::mayAccept() const
{
    return client == 0 && available && pending == nullptr;
}

void ValveLockerConnection::refuse(RequestConnectSig* request)
{
    available = false;
    request->refused = 1;
    request->ReturnToSender();
}

void ValveLockerConnection::accept(RequestConnectSig* request)
{
    client = request->rsid;
    pending.reset(request);
}

void ValveLockerConnection::answerLock(bool granted)
{
    if (pending == nullptr)
    {
        PANIC("unexpected lock");
        return;
    }
    if (!granted)
    {
        available = false;
        pending->refused = 1;
        client = 0;
    }
    pending.release()->ReturnToSender();
}

ValveLockerConnection::Unlock ValveLockerConnection::unlock(uint16_t& dropped)
{
    if (releasing)
    {
        client = 0;
        releasing = false;
        return Unlock::RELEASED;
    }
    if (client == 0)
        return Unlock::NOTHING;
    dropped = client;
    client = 0;
    available = false;
    return Unlock::DROPPED;
}

bool ValveLockerConnection::open()
{
    if (available)
        return false;
    available = true;
    return true;
}

void ValveLockerConnection::refusePending()
{
    if (pending == nullptr)
        return;
    pending->refused = 1;
    pending.release()->ReturnToSender();
}
