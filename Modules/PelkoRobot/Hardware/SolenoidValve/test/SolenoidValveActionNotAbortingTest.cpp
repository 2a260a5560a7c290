/*
 * Checks the valve action as a plain object and then as a signal in a running system. The text
 * tests feed codes into static and per-object lookups, and the field test follows the same three
 * values through constructor, copy and registry factory. The last test sends an action to a
 * requester process and waits for it to come back, since it is executed there and not in the
 * test's own thread.
 */
#include "SignalHandle.h"
#include "SignalRegistry.h"
#include "SignalType.h"
#include "SolenoidValveActionNotAborting.h"
#include "ValveTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
using A = SolenoidValveActionNotAborting;

TEST(SolenoidValveActionNotAbortingTest, JobNamesAndResultTexts)
{
    // Codes 0 to 5 have names; 6 and -1 are the nearest values outside and share one fallback.
    const std::vector<std::pair<int32_t, std::string>> jobs = {
        {0, "detect valve and leave open"}, {1, "open"}, {2, "close"},   {3, "overdrive"},
        {4, "auto"},                        {5, "clear error"}, {6, "undefined"}, {-1, "undefined"},
    };
    for (const auto& [job, name] : jobs)
        EXPECT_EQ(name, A::jobName(job)) << job;

    // Codes 4 and 9 lie beside the named results and must yield the fallback, not a neighbour's
    // text.
    const std::vector<std::pair<int32_t, std::string>> results = {
        {0, "RA_DONE"},          {1, "RE_INTERRUPTED"},         {2, "RE_ABORTED"},
        {3, "RE_DEPENDENT_ACTION_FAILED"}, {4, "NO_TEXT_DEFINED"}, {5, "RE_NOT_PRESENT"},
        {6, "RE_OTHER_VALVE_ENABLED"}, {7, "RE_CURRENT_STUCK"},  {8, "RE_OVERCURRENT"},
        {9, "NO_TEXT_DEFINED"},  {-1, "NO_TEXT_DEFINED"},
    };
    // One action serves the whole table, so the text must follow the latest reply.
    A action;
    for (const auto& [result, text] : results)
    {
        action.setReply(result);
        EXPECT_EQ(text, action.getResultText()) << result;
    }
}

TEST(SolenoidValveActionNotAbortingTest, FieldsTextsAndTheRegisteredFactory)
{
    // Three different values, so a mix-up of device, job and valve would show.
    A action(2, A::JOB_OPEN, 3);
    EXPECT_EQ(2, action.getChannel());
    EXPECT_EQ(A::JOB_OPEN, action.getActionCode());
    EXPECT_EQ("open Valve#3", action.printParams(""));
    EXPECT_EQ("SolenoidValveActionNotAborting:open Valve#3", action.describe());

    SignalHandle<A> copy(action.cloneAction());
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(2, copy->getChannel());
    EXPECT_EQ(A::JOB_OPEN, copy->getJob());
    EXPECT_EQ(3, copy->getValveNo());

    const SignalType* type = SignalRegistry::instance().find(54, SignalRegistry::LIST_SIGNALS);
    ASSERT_NE(nullptr, type);
    EXPECT_EQ(std::string("SolenoidValveActionNotAborting"), type->getName());
    // The factory passes no arguments, so the defaults appear: job auto on device 0, valve 0.
    SignalHandle<> made(signalCast<SigBase>(type->create()));
    auto* fromFactory = signalCast<A>(made.get());
    ASSERT_NE(nullptr, fromFactory);
    EXPECT_EQ(0, fromFactory->getChannel());
    EXPECT_EQ(A::JOB_AUTO, fromFactory->getJob());
    EXPECT_EQ(0, fromFactory->getValveNo());
}

// Executing a valve action before the device exists is misuse: a panic; should the panic return, the
// action comes back aborted instead of being lost.
TEST(SolenoidValveActionNotAbortingTest, WithoutTheValveDeviceExecutePanicsAndTheActionComesBackAborted)
{
    TraceServerFixture server;
    TraceTestBlock block("ValveActionAlone");
    PanicRecorder panics;
    ValveRequester requester(block.block);
    OSUtil::Send(new A(0, A::JOB_CLOSE, 0), requester.pid);
    // front() on an empty list is undefined, so the test stops here if nothing returns.
    ASSERT_TRUE(WaitUntil([&] { return !requester.Returned().empty(); }));
    EXPECT_EQ(OpSeqAction::RE_ABORTED, requester.Returned().front().reply);
    EXPECT_EQ(std::vector<std::string>{"SolenoidValveDeviceNotAborting::getInstance()"}, panics.Texts());
}
}  // namespace
