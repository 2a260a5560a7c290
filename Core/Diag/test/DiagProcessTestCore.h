#pragma once

#include "BufDesc.h"
#include "CntDesc.h"
#include "DiagBufSignal.h"
#include "DiagCounterSignals.h"
#include "DiagPidTable.h"
#include "DiagProcess.h"
#include "DiagTestCore.h"
#include "OSUtilReceive.h"

#include <cstdarg>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// The text of an entry signal, formatted as a handle formats it.
inline void SetText(BufferEnterSignal& signal, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    signal.setText(format, arguments);
    va_end(arguments);
}

// A core with its diagnosis process (of the variant given), which takes part in the core's phases. The
// test sends it what the handles of the core would send, from a process of the core, and reads the
// descriptors it keeps. Made and dropped on the test's thread.
template <class Variant>
class DiagProcessTestCore : public DiagTestCore
{
public:
    explicit DiagProcessTestCore(const std::string& name = "DiagCore", int32_t type = 2) : DiagTestCore(name, type)
    {
        MakeParts([&] {
            process = std::make_unique<Variant>();
            // The dynamic core's DI unit process, which these tests leave out: what goes to it is freed.
            NamePart("DiCuProcess", 0);
        });
        process->Start();
        EXPECT_TRUE(WaitUntil([&] {
            int32_t pid = -1;
            Run([&] { pid = DiagPidTable::getDiagPid(); });
            return pid == process->GetPid();
        }));
    }
    ~DiagProcessTestCore() { process.reset(); }

    // Sends each signal to the process, in order, from one process of the core.
    void Send(const std::vector<SigBase*>& signals)
    {
        Run([&] {
            for (SigBase* signal : signals)
                signal->Send(process->GetPid());
        });
    }
    // The value, total and limit the process answers for the counter, asked from the core: at once
    // before INIT phase 6, in turn with everything sent before afterwards.
    std::vector<int32_t> Read(const std::string& counter)
    {
        std::vector<int32_t> numbers;
        Run([&] {
            (new CounterReadSignal(counter))->Send(process->GetPid());
            const int filter[] = {1, static_cast<int>(CounterReadSignal::classId())};
            auto* answer = static_cast<CounterReadSignal*>(OSUtil::Receive(filter, OSUtil::RECEIVE_WAIT_FOREVER));
            numbers = {answer->getValue(), answer->getTotal(), answer->getLimit()};
            answer->free();
        });
        return numbers;
    }
    // Waits until the process has handled everything sent to it before.
    void Settle() { (void)Read(""); }
    // The lines of the buffer, oldest first; none when the process has no such buffer.
    std::vector<std::string> Lines(const std::string& name)
    {
        Settle();
        BufDesc* buffer = process->findBuffer(name);
        if (buffer == nullptr)
            return {"no buffer " + name};
        std::deque<std::string> lines;
        MutexLock guard(buffer->lock());
        buffer->copyEntries(lines);
        return {lines.begin(), lines.end()};
    }

    std::unique_ptr<DiagProcess> process;
};
