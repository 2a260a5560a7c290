/*
 * Sends a cycle time signal and a buffer entry to a dynamic diagnosis process with three trace
 * scopes streaming, and compares all collected lines in order. Sender and process share one
 * output, so the order of calls in the collected body decides the order of the expected lines.
 */
#include "DiagBufSignal.h"
#include "DiagCounterSignals.h"
#include "DiagKinds.h"
#include "DiagProcessTestCore.h"
#include "DynamicDiagProcess.h"
#include "PanicRecorder.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

TEST(DiagTrace, TheSenderAndTheProcessTraceEachEntryAtLevelOne)
{
    TraceServerFixture server;
    PanicRecorder panics;
    DiagProcessTestCore<DynamicDiagProcess> core;
    TraceBlockOutput output(core.block, "DiagCore");
    core.Send({new BufferRegisterSignal("B", "%s", DIAG_RAM, 5, DIAG_TS_NONE, 4, ""),
               new BufferRegisterSignal("CYTI", "%s", DIAG_RAM, 5, DIAG_TS_MILLISECONDS, 40, "")});
    core.Init(1, 6);
    output.Run([] {
        for (const char* scope : {"DiagBufSigTrace", "DiagProcessTrace", "DiagProcessCycleTrace"})
            TraceServer::ExecuteCommand(std::string("set ") + scope + " stream");
    });
    const int32_t pid = core.process->GetPid();
    const Lines lines = output.RunAndCollect([&] {
        // Both texts are made before either signal goes, so that the sender's lines come first.
        auto* cycle = new CycleTimeSignal();
        cycle->setText("Line low", 3);
        cycle->setTimeStamp(1000, 5);
        auto* entry = new BufferEnterSignal("B");
        SetText(*entry, "%d-%s", 7, "x");
        entry->stampAndSend(pid);
        cycle->Send(pid);
        (new BufferClearSignal("NONE"))->Send(pid);
        (new CounterReadSignal("C"))->Send(pid);
        // The first number counts the signal classes that follow it. The read was sent last and is
        // answered in turn, so its answer shows that the process has handled, and traced,
        // everything before it; without this wait the body could end too early.
        const int filter[] = {1, static_cast<int>(CounterReadSignal::classId())};
        OSUtil::Receive(filter, OSUtil::RECEIVE_WAIT_FOREVER)->free();
    });
    // The process traces two lines for each of the two signals, first the kind and then the
    // content. The clear of "NONE" and the counter read add no line.
    EXPECT_EQ((Lines{"DiagBufSigTrace: cycle time: >Line low, 3<", "DiagBufSigTrace: enter: >7-x<",
                     "DiagBufSigTrace: enter: >7-x<", "DiagProcessTrace: enter sig",
                     "DiagProcessTrace: enter: >7-x<", "DiagProcessCycleTrace: cycletime sig",
                     "DiagProcessCycleTrace: cycleTime: >Line low, 3< since 0 actS 1000 lastSec 1000"}),
              lines);
    EXPECT_TRUE(panics.Texts().empty());
}
}  // namespace
