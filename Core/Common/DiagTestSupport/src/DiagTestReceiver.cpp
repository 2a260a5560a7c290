#include "DiagTestReceiver.h"

#include "DiagBufSignal.h"
#include "DiagCounterSignals.h"
#include "DiagPidTable.h"
#include "FunctionProcess.h"
#include "OSUtilSignal.h"
#include "WaitUntil.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
template <typename Value>
std::string joined(const std::vector<Value>& values)
{
    std::string text;
    for (const Value value : values)
        text += (text.empty() ? "" : ",") + std::to_string(value);
    return text;
}
}  // namespace

DiagTestReceiver::DiagTestReceiver(int32_t block) : block(block)
{
    process.onSignal = [this](SigBase* signal) { note(signal); };
    running = std::make_unique<ScopedProcess>(process, "DiagTestReceiver");
    DiagPidTable::setDiagPid(block, running->pid);
}

DiagTestReceiver::~DiagTestReceiver()
{
    DiagPidTable::setDiagPid(block, -1);
    running.reset();
}

void DiagTestReceiver::note(SigBase* signal)
{
    std::lock_guard<std::mutex> guard(mutex);
    if (auto* probe = signalCast<ProbeSig>(signal))
        probesArrived = std::max(probesArrived, probe->value);
    else if (auto* registration = signalCast<BufferRegisterSignal>(signal))
        buffers.try_emplace(registration->getName(),
                            Buffer{{registration->getFormat(), registration->getKind(), registration->getLines(),
                                    registration->getTimeMode(), registration->getEntrySize(),
                                    registration->getTagName(), {}},
                                   {}});
    else if (auto* entry = signalCast<BufferEnterSignal>(signal))
        enter(entry->getName(), entry->getText());
    else if (auto* array = signalCast<BufferArraySignal>(signal))
        enter(array->getName(), array->getElementWidth() == 1 ? joined(array->getValues32()) : joined(array->getValues64()));
    else if (auto* mark = signalCast<CycleTimeSignal>(signal))
        enter("CYTI", mark->getText());
    else if (auto* header = signalCast<BufferHeaderSignal>(signal))
        buffers[header->getName()].registration.header = header->getText();
    else if (auto* clear = signalCast<BufferClearSignal>(signal))
        buffers[clear->getName()].entries.clear();
    else if (auto* change = signalCast<CounterRegisterSignal>(signal))
        counters.try_emplace(change->getName(), CounterState{change->getKind(), change->getHistory(), 0, 0, 0, {}});
    else if (auto* add = signalCast<CounterSignal>(signal))
    {
        CounterState& state = counters[add->getName()];
        state.value += add->getValue();
        state.total += add->getValue();
        state.calls.push_back("add " + std::to_string(add->getValue()));
    }
    else if (auto* preset = signalCast<CounterPresetSignal>(signal))
    {
        CounterState& state = counters[preset->getName()];
        state.value = preset->getValue();
        state.calls.push_back("presetValue " + std::to_string(preset->getValue()));
    }
    else if (auto* total = signalCast<CounterPresetTotalSignal>(signal))
    {
        CounterState& state = counters[total->getName()];
        state.total = total->getValue();
        state.calls.push_back("presetTotal " + std::to_string(total->getValue()));
    }
    else if (auto* limit = signalCast<CounterLimitSignal>(signal))
    {
        CounterState& state = counters[limit->getName()];
        state.limit = limit->getValue();
        state.calls.push_back("setLimit " + std::to_string(limit->getValue()));
    }
    signal->free();
}

void DiagTestReceiver::enter(const std::string& name, const std::string& text)
{
    Buffer& buffer = buffers[name];
    buffer.entries.push_back(text);
    const size_t kept = static_cast<size_t>(std::max(buffer.registration.lines, 1));
    if (name != "CYTI" && buffer.entries.size() > kept)
        buffer.entries.erase(buffer.entries.begin());
}

void DiagTestReceiver::settle()
{
    int32_t ticket = 0;
    {
        std::lock_guard<std::mutex> guard(mutex);
        ticket = ++probesSent;
    }
    const int32_t receiver = running->pid;
    FunctionProcess prober("DiagTestProbe", [&] { OSUtil::Send(new ProbeSig(ticket), receiver); });
    EXPECT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> guard(mutex);
        return probesArrived >= ticket;
    }));
}

std::vector<std::string> DiagTestReceiver::entries(const std::string& name)
{
    settle();
    std::lock_guard<std::mutex> guard(mutex);
    const auto found = buffers.find(name);
    return found == buffers.end() ? std::vector<std::string>{} : found->second.entries;
}

DiagTestReceiver::BufferRegistration DiagTestReceiver::registration(const std::string& name)
{
    settle();
    std::lock_guard<std::mutex> guard(mutex);
    const auto found = buffers.find(name);
    return found == buffers.end() ? BufferRegistration{} : found->second.registration;
}

DiagTestReceiver::CounterState DiagTestReceiver::counter(const std::string& name)
{
    settle();
    std::lock_guard<std::mutex> guard(mutex);
    const auto found = counters.find(name);
    return found == counters.end() ? CounterState{} : found->second;
}
