#include "DiagCounter.h"

#include "Assertion.h"
#include "DiagCounterSignals.h"
#include "DiagPidTable.h"
#include "DiagSlaveCheck.h"

namespace
{
// Without a diagnosis process: nothing, then or later.
class DiagCounterNull final : public DiagCounterBase
{
public:
    void setReceiver(int32_t) override {}
    void add(int32_t) override {}
    void presetTotal(int32_t) override {}
    void presetValue(int32_t) override {}
    void setLimit(int32_t) override {}
};

// Registers the counter; then each call one signal to the receiver, the block's diagnosis process unless
// set otherwise.
class DiagCounterSender final : public DiagCounterBase
{
public:
    DiagCounterSender(const std::string& name, int32_t kind, int32_t history, int32_t eventNumber, int32_t cookie,
                      const std::string& tagName, const std::string& tagItem, int32_t tagInterval)
        : name(name)
    {
        checkFlashOnSlave(kind, "FLASH diag counters not allowed on slaves");
        receiver = DiagPidTable::getDiagPid();
        (new CounterRegisterSignal(name, kind, history, eventNumber, cookie, tagName, tagItem, tagInterval))
            ->sendTo(receiver);
    }

    void setReceiver(int32_t pid) override { receiver = pid; }
    void add(int32_t n) override { (new CounterSignal(name, n))->sendTo(receiver); }
    void presetTotal(int32_t n) override { (new CounterPresetTotalSignal(name, n))->sendTo(receiver); }
    void presetValue(int32_t n) override { (new CounterPresetSignal(name, n))->sendTo(receiver); }
    void setLimit(int32_t n) override { (new CounterLimitSignal(name, n))->sendTo(receiver); }

private:
    std::string name;
    int32_t receiver = -1;
};
}  // namespace

DiagCounter::DiagCounter(const std::string& name, int32_t kind, int32_t history, int32_t eventNumber, int32_t cookie,
                         const std::string& tagName, const std::string& tagItem, int32_t tagInterval)
    : name(name)
{
    if (kind == DIAG_TAG && history != 0)
        PANIC("Counter history is not supported for DIAG_TAG");
    if (DiagPidTable::getDiagPid() == -1)
        implementation = std::make_unique<DiagCounterNull>();
    else
        implementation = std::make_unique<DiagCounterSender>(name, kind, history, eventNumber, cookie, tagName,
                                                             tagItem, tagInterval);
}

DiagCounter::~DiagCounter() = default;
