#pragma once

#include <memory>
#include <string>

#include "Mutex.h"
#include "TraceAsyncReceiver.h"

class RawDataVariantSource;

// The raw-data source 9003 "Trace Output": every asynchronous trace line of the block becomes a text
// point of the source, sent through the raw-data timer to the manager. A line longer than 974
// characters is cut there and ends in "...". A line traced while this sink itself delivers one is not
// fed back into it.
//
// The manager makes it on its thread and installs it; the trace facility calls receiveTraceLine on the
// thread of each tracing process (locked); Disable and SendEnd come from the manager's thread.
class RawDataTraceOutput final : public TraceAsyncReceiver
{
public:
    static constexpr size_t LONGEST_LINE = 974;

    // Announces the source to the manager.
    RawDataTraceOutput(int32_t managerPid, int32_t timerPid);
    ~RawDataTraceOutput();
    RawDataTraceOutput(const RawDataTraceOutput&) = delete;
    RawDataTraceOutput& operator=(const RawDataTraceOutput&) = delete;

    void receiveTraceLine(const std::string& text) override;
    // The source has finished the data of run value.
    void SendEnd(int32_t value);
    // No further line is taken (the sink has been taken away from the trace facility).
    void Disable();

private:
    Mutex mutex;
    std::unique_ptr<RawDataVariantSource> source GUARDED_BY(mutex);
    bool enabled GUARDED_BY(mutex) = true;
};
