/*
 * Checks the run timer's signals on their own, without a run timer: how a notification computes
 * its time, how it ends its life, and when a registration may give up the acknowledge. A
 * notification is ended by Finalize or free, never by a plain delete. PanicRecorder collects the
 * panic texts, so a test can go on after a panic and compare them.
 */
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "RunTimerNotificationSignal.h"
#include "RunTimerRegisterSignal.h"
#include "RunTimerRequestSignals.h"
#include "SignalHandle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

// The caller owns the result and must end it through Finalize, free or a SignalHandle. 100 and 7
// give the time 100.007.
RunTimerRunStartSignal* runStart(bool acknowledge)
{
    return new RunTimerRunStartSignal(100, 7, 1, 0, 2, 3, 4, 5, acknowledge);
}

TEST(RunTimerSignalsTest, TheTimeOfANotificationIsSecondsAndThousandths)
{
    SignalHandle<RunTimerRunStartSignal> start(runStart(false));
    EXPECT_DOUBLE_EQ(100.007, start->GetTime());
    EXPECT_EQ(4, start->getRunId());
    EXPECT_EQ(0u, start->getStartTicks());
    EXPECT_DOUBLE_EQ(12.5, RunTimerTimeoutStartSignal(12, 500).GetTime());
}

TEST(RunTimerSignalsTest, FinalizeReturnsOnlyAnAcknowledgedRunStartAndFreeingFinalizes)
{
    PanicRecorder panics;
    runStart(false)->Finalize();
    (new RunTimerAnalysisStartSignal(1, 2, 3, 4, 5, 6, 0, 0))->free();
    // Sent to the caller itself, an acknowledged start comes back to it once; freeing it then deletes it.
    RunTimerRunStartSignal* acknowledged = runStart(true);
    OSUtil::Send(acknowledged, OSUtil::GetCurrentPid());
    SignalHandle<RunTimerRunStartSignal> received = ReceiveSignal<RunTimerRunStartSignal>(2000);
    ASSERT_NE(nullptr, received);
    // Finalize consumes the signal, so the handle has to let go of it first; otherwise both would
    // end the same object.
    received.release()->Finalize();
    SignalHandle<RunTimerRunStartSignal> back = ReceiveSignal<RunTimerRunStartSignal>(2000);
    ASSERT_NE(nullptr, back);
    EXPECT_TRUE(back->isFinalized());
    back.reset();
    // Sender and receiver are the same process, so a second return would already be queued and a
    // timeout of 0 is enough.
    EXPECT_EQ(nullptr, ReceiveSignal<RunTimerRunStartSignal>(0));
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(RunTimerSignalsTest, DeletingAnUnfinalizedNotificationPanics)
{
    PanicRecorder panics;
    delete new RunTimerRunStopSignal(1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_EQ((Strings{"RunTimerNotificationSignal: call function Finalize instead of delete"}), panics.Texts());
}

TEST(RunTimerSignalsTest, OnlyARunStartRegistrationMayDropTheAcknowledge)
{
    PanicRecorder panics;
    RunTimerRegisterSignal run(RunTimerRegisterSignal::KIND_RUN, true, true);
    EXPECT_TRUE(run.getAcknowledge());
    run.setNoAcknowledge();
    EXPECT_FALSE(run.getAcknowledge());
    EXPECT_TRUE(panics.Texts().empty());
    RunTimerRegisterSignal stopOnly(RunTimerRegisterSignal::KIND_RUN, false, true);
    // The call panics for a registration without the start, yet still clears the flag: the panic
    // reports the misuse but does not prevent it.
    stopOnly.setNoAcknowledge();
    EXPECT_FALSE(stopOnly.getAcknowledge());
    EXPECT_EQ((Strings{"RunTimerRegisterSignal: Do not use for this kind of registration."}), panics.Texts());
}
}  // namespace
