#pragma once

#include <cstdint>

class RunnableObject;
class SigBase;

// Receiving signals and the synchronous sends that wait for their answer (the operations of OSUtil,
// OSUtil.h).
namespace OSUtil
{
// Time-outs of Receive.
inline constexpr int32_t RECEIVE_WAIT_FOREVER = -1;
inline constexpr int32_t RECEIVE_NO_WAIT = 0;
// Results of SendSynchronousSignal.
inline constexpr int SYNC_RETURNED = 0;
inline constexpr int SYNC_TIMEOUT = 1;
inline constexpr int SYNC_STOPPED_BY_HANDLER = 2;

// The next signal of the caller's queue that passes the filter ({n, ids...}: n = 0 any, n > 0 one of
// the ids, n < 0 none of them; null: any), its sender set; null when timeoutMs (-1: no limit,
// 0: only look) passed. A point where the caller may be ended.
SigBase* Receive(const int* filter, int32_t timeoutMs);
// Receives from the queue of pid on its behalf. A point where the caller may be ended; the caller
// acts as itself again before it unwinds.
SigBase* ReceiveAs(int32_t pid, const int* filter, int32_t timeoutMs);
// Sends signal to destination and waits until it comes back: SYNC_RETURNED (signal holds it again),
// SYNC_TIMEOUT (signal is null), SYNC_STOPPED_BY_HANDLER (fastHandler's route answered 1 for a fast
// signal that arrived meanwhile).
// A returned signal that is not this one (the late answer of an earlier send that timed out) goes
// back into the caller's queue as an ordinary signal, and the wait goes on.
// SendSynchronousSignalBySignal: the same for a process's own synchronous send. The signal goes out
// by its own Send (signal classes keep their sending rules), and fast signals routed through
// fastHandler never end the wait: SYNC_RETURNED or SYNC_TIMEOUT.
// Both are points where the caller may be ended.
[[nodiscard]] int SendSynchronousSignal(SigBase*& signal, int32_t destination, RunnableObject* fastHandler,
                                        int32_t timeoutMs);
[[nodiscard]] int SendSynchronousSignalBySignal(SigBase*& signal, int32_t destination, RunnableObject* fastHandler,
                                                int32_t timeoutMs);
}  // namespace OSUtil
