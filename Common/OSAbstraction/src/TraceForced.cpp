/*
 * Hands forced trace lines to one replaceable receiver.
 */
#include "TraceForced.h"

#include <atomic>

namespace
{
std::atomic<TraceForcedReceiver> forcedReceiver{nullptr};
} // namespace

bool TraceForceStreamSuppressed()
{
    return false;
}

void TraceForcedLine(const char* file, int line, const std::string& text)
{
    // Loaded once, so the null check and the call use the same pointer even during a swap.
    TraceForcedReceiver receiver = forcedReceiver.load();
    if (receiver != nullptr)
        receiver(file, line, text);
}

void SetTraceForcedReceiver(TraceForcedReceiver receiver)
{
    forcedReceiver.store(receiver);
}
