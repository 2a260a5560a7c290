#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ProcessTestSupport.h"
#include "RawDataPointInt32.h"
#include "SerializeBase.h"
#include "SignalHandle.h"
#include "WaitUntil.h"

using Bytes = std::vector<uint8_t>;

// The bytes of a write pass over an item or a header, sized by a size pass first.
template <class Serializable>
Bytes WriteBytes(Serializable& object)
{
    uint8_t* none = nullptr;
    uint32_t size = 0;
    object.Serialize(SerializeBase::MODE_SIZE, none, size);
    Bytes bytes(size);
    uint8_t* cursor = bytes.data();
    uint32_t remaining = size;
    object.Serialize(SerializeBase::MODE_WRITE, cursor, remaining);
    EXPECT_EQ(remaining, 0u);
    return bytes;
}

// The print form of an item.
template <class Printable>
std::string PrintText(const Printable& object)
{
    std::ostringstream out;
    object.Print(out);
    return out.str();
}

// An int32 point that counts the living ones, to see who deletes points. Used on one thread at a time.
class CountedPoint : public RawDataPointInt32
{
public:
    CountedPoint(uint16_t source, int32_t value) : RawDataPointInt32(source, value) { ++alive; }
    ~CountedPoint() override { --alive; }
    static inline std::atomic<int> alive{0};
};

// A stamp with the fields the run data reads.
inline std::unique_ptr<RawDataTimeStamp> Stamp(int64_t ticks, uint32_t runId = 0, uint32_t lastEndedRun = 0,
                                               int64_t runTicks = 0)
{
    auto stamp = std::make_unique<RawDataTimeStamp>();
    stamp->SetTicks(ticks);
    stamp->SetRunId(runId);
    stamp->SetLastEndedRun(lastEndedRun);
    stamp->SetRunTicks(runTicks);
    return stamp;
}

// A process that keeps every signal it receives until the test takes them. Its handler runs on its own
// process's thread; the test's thread waits and takes.
class SignalInbox
{
public:
    explicit SignalInbox(const char* name)
    {
        recorder.onSignal = [this](SigBase* signal) {
            std::lock_guard<std::mutex> lock(mutex);
            signals.emplace_back(signal);
        };
        process.emplace(recorder, name);
    }
    ~SignalInbox() { process.reset(); }

    int32_t Pid() const { return process->pid; }
    // Waits until count signals have come and takes them all.
    std::vector<SignalHandle<>> Take(size_t count)
    {
        EXPECT_TRUE(WaitUntil([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return signals.size() >= count;
        }));
        std::lock_guard<std::mutex> lock(mutex);
        return std::exchange(signals, {});
    }

private:
    RecordingProcess recorder;
    std::mutex mutex;
    std::vector<SignalHandle<>> signals;
    std::optional<ScopedProcess> process;
};
