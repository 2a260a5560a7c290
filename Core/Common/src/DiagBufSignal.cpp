#include "DiagBufSignal.h"

#include "DiagKinds.h"
#include "OSUtilClock.h"
#include "SignalType.h"
#include "Trace.h"

#include <cstdio>
#include <memory>

TYPED_OBJECT_DEFINE(BufferBaseSignal, SigBase, SignalType::KIND_SIGNAL, "BufferBaseSignal")
TYPED_OBJECT_DEFINE(BufferEnterSignal, BufferBaseSignal, SignalType::KIND_SIGNAL, "BufferEnterSignal")
TYPED_OBJECT_DEFINE(BufferArraySignal, BufferBaseSignal, SignalType::KIND_SIGNAL, "BufferArraySignal")
TYPED_OBJECT_DEFINE(BufferClearSignal, BufferBaseSignal, SignalType::KIND_SIGNAL, "BufferClearSignal")
TYPED_OBJECT_DEFINE(BufferAxisSignal, BufferBaseSignal, SignalType::KIND_SIGNAL, "BufferAxisSignal")
TYPED_OBJECT_DEFINE(BufferHeaderSignal, BufferBaseSignal, SignalType::KIND_SIGNAL, "BufferHeaderSignal")
TYPED_OBJECT_DEFINE(BufferCollectionSignal, BufferBaseSignal, SignalType::KIND_SIGNAL, "BufferCollectionSignal")
TYPED_OBJECT_DEFINE(BufferRegisterSignal, BufferBaseSignal, SignalType::KIND_SIGNAL, "BufferRegisterSignal")
TYPED_OBJECT_DEFINE(BufferHistogramInitSignal, BufferBaseSignal, SignalType::KIND_SIGNAL, "BufferHistogramInitSignal")
TYPED_OBJECT_DEFINE(BufferHistogramEnterSignal, BufferBaseSignal, SignalType::KIND_SIGNAL,
                    "BufferHistogramEnterSignal")
TYPED_OBJECT_DEFINE(BufferHistogramClearSignal, BufferBaseSignal, SignalType::KIND_SIGNAL,
                    "BufferHistogramClearSignal")
TYPED_OBJECT_DEFINE(BufferHistogramHeaderSignal, BufferBaseSignal, SignalType::KIND_SIGNAL,
                    "BufferHistogramHeaderSignal")
TYPED_OBJECT_DEFINE(CycleTimeSignal, BufferBaseSignal, SignalType::KIND_SIGNAL, "CycleTimeSignal")

namespace
{
TraceScope bufSigTrace("DiagBufSigTrace");
}  // namespace

BufferBaseSignal::BufferBaseSignal(const std::string& name) : name(name) {}

BufferBaseSignal::~BufferBaseSignal() = default;

void BufferBaseSignal::stampAndSend(int32_t pid)
{
    uint32_t readings = 0;
    const auto now = static_cast<uint32_t>(OSUtil::GetTime(&readings));
    setTimeStamp(now, readings);
    Send(pid);
}

void BufferBaseSignal::setTimeStamp(uint32_t seconds, uint32_t subSecond)
{
    this->seconds = seconds;
    this->subSecond = subSecond;
}

BufferEnterSignal::BufferEnterSignal(const std::string& name) : BufferBaseSignal(name) {}

BufferEnterSignal::~BufferEnterSignal() = default;

void BufferEnterSignal::setText(const char* format, va_list arguments)
{
    const auto work = std::make_unique<char[]>(MAX_TEXT + 1);
    va_list copy;
    va_copy(copy, arguments);
    const int length = std::vsnprintf(work.get(), MAX_TEXT + 1, format, copy);
    va_end(copy);
    if (length < 0)
        work[0] = '\0';
    TRACE_PRINTF(bufSigTrace, 1, "DiagBufSigTrace: enter: >%s<", work.get());
    text = work.get();
    TRACE_PRINTF(bufSigTrace, 1, "DiagBufSigTrace: enter: >%s<", text.c_str());
}

BufferArraySignal::BufferArraySignal() = default;

BufferArraySignal::BufferArraySignal(const std::string& name, const int32_t* values, uint32_t count)
    : BufferBaseSignal(name), values32(values, values + count), elementWidth(1), count(count)
{
}

BufferArraySignal::BufferArraySignal(const std::string& name, const int64_t* values, uint32_t count)
    : BufferBaseSignal(name), values64(values, values + count), elementWidth(0), count(count)
{
}

BufferArraySignal::~BufferArraySignal() = default;

BufferClearSignal::BufferClearSignal(const std::string& name) : BufferBaseSignal(name) {}

BufferClearSignal::~BufferClearSignal() = default;

BufferAxisSignal::BufferAxisSignal(const std::string& name, const void* data, int32_t length)
    : BufferBaseSignal(name), data(data), length(length)
{
}

BufferAxisSignal::~BufferAxisSignal() = default;

BufferHeaderSignal::BufferHeaderSignal(const std::string& name, const std::string& text)
    : BufferBaseSignal(name), text(text)
{
}

BufferHeaderSignal::~BufferHeaderSignal() = default;

BufferCollectionSignal::BufferCollectionSignal(const std::string& name, DiagCollectionItems items)
    : BufferBaseSignal(name), items(std::move(items))
{
}

BufferCollectionSignal::~BufferCollectionSignal() = default;

BufferRegisterSignal::BufferRegisterSignal() = default;

BufferRegisterSignal::BufferRegisterSignal(const std::string& name, const std::string& format, int32_t kind,
                                           int32_t lines, int32_t timeMode, int32_t entrySize,
                                           const std::string& tagName)
    : BufferBaseSignal(name), format(format), kind(kind), lines(lines), timeMode(timeMode),
      entrySize(static_cast<uint16_t>(timeMode != DIAG_TS_NONE ? entrySize + TIME_STAMP_ROOM : entrySize)),
      tagName(tagName)
{
}

BufferRegisterSignal::~BufferRegisterSignal() = default;

BufferHistogramInitSignal::BufferHistogramInitSignal(const std::string& name, const int32_t* bounds, uint32_t count)
    : BufferBaseSignal(name), bounds(bounds, bounds + (bounds != nullptr ? count : 0))
{
}

BufferHistogramInitSignal::~BufferHistogramInitSignal() = default;

BufferHistogramEnterSignal::BufferHistogramEnterSignal(const std::string& name, int32_t value)
    : BufferBaseSignal(name), value(value)
{
}

BufferHistogramEnterSignal::~BufferHistogramEnterSignal() = default;

BufferHistogramClearSignal::BufferHistogramClearSignal(const std::string& name) : BufferBaseSignal(name) {}

BufferHistogramClearSignal::~BufferHistogramClearSignal() = default;

BufferHistogramHeaderSignal::BufferHistogramHeaderSignal(const std::string& name, const std::string& text)
    : BufferBaseSignal(name), text(text)
{
}

BufferHistogramHeaderSignal::~BufferHistogramHeaderSignal() = default;

CycleTimeSignal::CycleTimeSignal() = default;

CycleTimeSignal::~CycleTimeSignal() = default;

void CycleTimeSignal::setText(const std::string& name, int32_t value)
{
    text = name + ", " + std::to_string(value);
    TRACE_PRINTF(bufSigTrace, 1, "DiagBufSigTrace: cycle time: >%s<", text.c_str());
}
