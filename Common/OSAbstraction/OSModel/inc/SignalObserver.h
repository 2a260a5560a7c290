#pragma once

#include <cstdint>

class SigBase;
class SignalType;

// Watches the life of the typed objects and signals of the OS model for the OS statistics: the making
// and ending of every typed object, every owner change of a signal and every send. The OS model calls
// it; the OS trace installs the one observer (TraceOS) before main. While none is installed nothing is
// watched. Any thread may call it.
class SignalObserver
{
public:
    virtual void objectCreated(const SignalType& record) = 0;
    virtual void objectDeleted(const SignalType& record) = 0;
    virtual void ownerMoved(int32_t oldOwner, int32_t newOwner) = 0;
    virtual void signalQueued(int32_t pid) = 0;
    // A send of signal (none for an empty send) to receiverPid.
    virtual void signalSent(const SigBase* signal, int32_t receiverPid) = 0;

    // Installs the observer; none stops the watching.
    static void Install(SignalObserver* observer);

    // The calls of the OS model, passed to the installed observer.
    static void ObjectCreated(const SignalType& record);
    static void ObjectDeleted(const SignalType& record);
    static void OwnerMoved(int32_t oldOwner, int32_t newOwner);
    static void SignalQueued(int32_t pid);
    static void SignalSent(const SigBase* signal, int32_t receiverPid);

protected:
    ~SignalObserver() = default;
};
