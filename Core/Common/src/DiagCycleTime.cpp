/*
 * Passes named cycle-time values, and requests to clear them, as signals to the diagnosis process.
 * The constructor picks the sending or the silent variant from one pid lookup, and the sender
 * keeps the pid it finds then, so an existing object does not notice a process that registers
 * later.
 */
#include "DiagCycleTime.h"

#include "DiagBufSignal.h"
#include "DiagPidTable.h"

namespace
{
// Without a diagnosis process: nothing, then or later.
class DiagCycleTimeNull final : public DiagCycleTimeBase
{
public:
    void enter(const char*, int32_t) override {}
    void clear() override {}
};

// Each call one signal to the block's diagnosis process.
class DiagCycleTimeSender final : public DiagCycleTimeBase
{
public:
    DiagCycleTimeSender() : receiver(DiagPidTable::getDiagPid()) {}

    void enter(const char* name, int32_t value) override
    {
        auto* signal = new CycleTimeSignal();
        signal->setText(name, value);
        signal->stampAndSend(receiver);
    }
    void clear() override { (new BufferClearSignal("CYTI"))->stampAndSend(receiver); }

private:
    int32_t receiver;
};
}  // namespace

DiagCycleTime::DiagCycleTime()
{
    if (DiagPidTable::getDiagPid() == -1)
        implementation = std::make_unique<DiagCycleTimeNull>();
    else
        implementation = std::make_unique<DiagCycleTimeSender>();
}

DiagCycleTime::~DiagCycleTime() = default;
