#include "DiagHistogram.h"

#include "Assertion.h"
#include "DiagBufSignal.h"
#include "DiagBufferRegistration.h"
#include "DiagKinds.h"
#include "DiagPidTable.h"

namespace
{
// Room of a histogram's line: 12 characters per class bound, 36 for the rest.
constexpr uint32_t ROOM_PER_BOUND = 12;
constexpr uint32_t ROOM_OF_LINE = 36;

// Without a diagnosis process: nothing, then or later.
class DiagHistogramNull final : public DiagHistogramBase
{
public:
    void enter(int32_t) override {}
    void clear() override {}
    void setHeader(const std::string&) override {}
    void setReceiver(int32_t) override {}
};

// Registers the histogram's buffer (two lines, no time stamps) and its bounds; then each call one
// signal to the receiver.
class DiagHistogramSender final : public DiagHistogramBase
{
public:
    DiagHistogramSender(const std::string& name, int32_t kind, const int32_t* bounds, uint32_t count) : name(name)
    {
        if (kind == DIAG_NVRAM || kind == DIAG_TAG)
            PANIC("NVRAM or TAG is not allowed in histogram");
        const auto entrySize = static_cast<uint16_t>(count * ROOM_PER_BOUND + ROOM_OF_LINE);
        receiver = registerDiagBuffer(name, "%s", kind, 2, DIAG_TS_NONE, entrySize, "");
        (new BufferHistogramInitSignal(name, bounds, count))->Send(receiver);
    }

    void enter(int32_t value) override { (new BufferHistogramEnterSignal(name, value))->stampAndSend(receiver); }
    void clear() override { (new BufferHistogramClearSignal(name))->stampAndSend(receiver); }
    void setHeader(const std::string& text) override
    {
        (new BufferHistogramHeaderSignal(name, text))->stampAndSend(receiver);
    }
    void setReceiver(int32_t pid) override { receiver = pid; }

private:
    std::string name;
    int32_t receiver = -1;
};
}  // namespace

DiagHistogram::DiagHistogram(const std::string& name, int32_t kind, const int32_t* bounds, uint32_t count)
{
    if (DiagPidTable::getDiagPid() == -1)
        implementation = std::make_unique<DiagHistogramNull>();
    else
        implementation = std::make_unique<DiagHistogramSender>(name, kind, bounds, count);
}

DiagHistogram::~DiagHistogram() = default;
