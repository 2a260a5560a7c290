#include "RawDataTraceOutput.h"

#include "CAVariant.h"
#include "RawDataManagerProcess.h"
#include "RawDataVariantSource.h"

namespace
{
// Set while this thread hands a line to the sink: a line traced meanwhile (by the sending itself) is
// dropped instead of coming back in.
thread_local bool delivering = false;
}  // namespace

RawDataTraceOutput::RawDataTraceOutput(int32_t managerPid, int32_t timerPid)
    : source(std::make_unique<RawDataVariantSource>(RawDataManagerProcess::TRACE_OUTPUT_SOURCE, "Trace Output",
                                                    timerPid, managerPid, Rational(1, 1), -1))
{
}

RawDataTraceOutput::~RawDataTraceOutput() = default;

void RawDataTraceOutput::receiveTraceLine(const std::string& text)
{
    if (delivering)
        return;
    delivering = true;
    {
        MutexLock lock(mutex);
        if (enabled)
        {
            const CAVariant line(text.size() > LONGEST_LINE ? text.substr(0, LONGEST_LINE) + "..." : text);
            source->SendPoint(line, nullptr);
        }
    }
    delivering = false;
}

void RawDataTraceOutput::SendEnd(int32_t value)
{
    MutexLock lock(mutex);
    source->SendEnd(value);
}

void RawDataTraceOutput::Disable()
{
    MutexLock lock(mutex);
    enabled = false;
}
