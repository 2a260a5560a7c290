#pragma once

#include <cstdint>
#include <memory>

#include "OSUtilReceive.h"
#include "TypedObject.h"

class SigBase;

// Ends a signal the one way a signal is ended: by its free(), which deletes it only while it stands alone
// (a signal inside a container goes with the container's free). Never delete a signal. Any thread may
// call it for the signal it holds.
struct SignalFree
{
    void operator()(SigBase* signal) const;
};

// The owning handle of a signal: the handle frees the signal when it goes, unless the signal was handed
// on first (release() into Send, Reply or a container).
//
// Every wait of the OS model (receive, delay, semaphores, synchronous send) may end the calling process:
// a kill unwinds its thread from there. So whatever a process holds across a wait, and whatever it holds
// on a path that may leave early, it holds by RAII: a signal in this handle, never in a raw local.
template <class T = SigBase>
using SignalHandle = std::unique_ptr<T, SignalFree>;

// The next signal of class T in the caller's queue (others stay queued), owned by the handle; empty when
// timeoutMs passed (OSUtil::RECEIVE_WAIT_FOREVER: no limit, OSUtil::RECEIVE_NO_WAIT: only look). A point
// where the caller may be ended.
template <class T>
SignalHandle<T> ReceiveSignal(int32_t timeoutMs)
{
    const int filter[] = {1, static_cast<int>(T::classId())};
    SignalHandle<> received(OSUtil::Receive(filter, timeoutMs));
    T* typed = signalCast<T>(received.get());
    if (typed == nullptr)
        return nullptr;
    received.release();
    return SignalHandle<T>(typed);
}
