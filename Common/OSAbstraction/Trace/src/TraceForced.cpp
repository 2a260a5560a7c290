#include "TraceForced.h"

#include "Trace.h"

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
    TraceForcedReceiver receiver = forcedReceiver.load();
    if (receiver != nullptr)
    {
        receiver(file, line, text);
        return;
    }
    SigTraceStream* traceLine = TraceBegin(file, line);
    traceLine->stream() << text;
    TraceEndForced(traceLine);
}

void SetTraceForcedReceiver(TraceForcedReceiver receiver)
{
    forcedReceiver.store(receiver);
}
