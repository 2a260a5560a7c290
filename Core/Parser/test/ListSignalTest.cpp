#include "FunctionProcess.h"
#include "ListSignal.h"
#include "OSUtilClock.h"
#include "SignalHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

TEST(ListSignalTest, NewSignalHasNoJobsNoLinesAndTheSentinelAsCurrentJob)
{
    ListSignal signal;
    EXPECT_EQ(signal.jobCount(), 0u);
    EXPECT_EQ(signal.lineCount(), 0u);
    EXPECT_EQ(signal.getProducer(), 0);
    EXPECT_EQ(signal.getListingId(), 0);
    EXPECT_EQ(signal.getCuId(), 0);
    EXPECT_EQ(signal.getStampSeconds(), 0u);
    EXPECT_EQ(signal.nextJob(), 0);
    EXPECT_EQ(signal.nextJob(), 0);
}

TEST(ListSignalTest, NextJobWalksTheJobsInOrderThenAnswersZero)
{
    ListSignal signal;
    signal.addJob(0x111, "FRACCOL_RESERVED:", "3");
    signal.addJob(0x222, 7, "m1");
    EXPECT_EQ(signal.jobCount(), 2u);

    EXPECT_EQ(signal.nextJob(), 0x111);
    EXPECT_EQ(signal.getKeyword(), "FRACCOL_RESERVED:");
    EXPECT_EQ(signal.getListingId(), 27);
    EXPECT_EQ(signal.getArguments(), "3");

    EXPECT_EQ(signal.nextJob(), 0x222);
    EXPECT_EQ(signal.getKeyword(), "");
    EXPECT_EQ(signal.getListingId(), 7);
    EXPECT_EQ(signal.getArguments(), "m1");

    EXPECT_EQ(signal.nextJob(), 0);
    EXPECT_EQ(signal.getProducer(), 0);
    EXPECT_EQ(signal.nextJob(), 0);
}

TEST(ListSignalTest, EmptyLinesOnlySeparateNonEmptyOnes)
{
    ListSignal signal;
    signal.addLine("");
    EXPECT_EQ(signal.lineCount(), 0u) << "no leading empty line";
    signal.addLine("title");
    signal.addLine("");
    signal.addLine("");
    EXPECT_EQ(signal.lineCount(), 2u) << "never two empty lines in a row";
    signal.addLine("next");
    ASSERT_EQ(signal.lineCount(), 3u);
    EXPECT_EQ(signal.line(0), "title");
    EXPECT_EQ(signal.line(1), "");
    EXPECT_EQ(signal.line(2), "next");
    EXPECT_EQ(signal.line(3), "Index out of range!");
    EXPECT_EQ(signal.line(0xFFFFFFFFu), "Index out of range!");
}

TEST(ListSignalTest, ContextKeepsItsFirstHolder)
{
    ListSignal signal;
    int first = 1;
    int second = 2;
    EXPECT_FALSE(signal.setContext(&first, 0)) << "holder 0 is none";
    EXPECT_TRUE(signal.setContext(&first, 0x55));
    EXPECT_FALSE(signal.setContext(&second, 0x66));
    EXPECT_EQ(signal.getContext(), &first);
    EXPECT_FALSE(signal.releaseContext(0x66));
    EXPECT_TRUE(signal.releaseContext(0x55));
    EXPECT_TRUE(signal.setContext(&second, 0x66)) << "a released context may be replaced";
    EXPECT_EQ(signal.getContext(), &second);
}

TEST(ListSignalTest, StampTimeTakesTheCalendarClock)
{
    ListSignal signal;
    const auto before = static_cast<uint32_t>(OSUtil::GetTime());
    signal.stampTime();
    const auto after = static_cast<uint32_t>(OSUtil::GetTime());
    EXPECT_GE(signal.getStampSeconds(), before);
    EXPECT_LE(signal.getStampSeconds(), after);
    EXPECT_LE(signal.getStampMillis(), 999);
}

TEST(ListSignalTest, ReturnToRequesterSendsItToTheProcessThatMadeIt)
{
    std::atomic<bool> madeAndBack{false};
    std::atomic<int32_t> requester{0};
    FunctionProcess process("ListSignalRequester", [&] {
        auto* signal = new ListSignal();
        requester = signal->getRequester();
        signal->addLine("from the producer");
        signal->returnToRequester();
        SignalHandle<ListSignal> back = ReceiveSignal<ListSignal>(5000);
        madeAndBack = back != nullptr && back->line(0) == "from the producer";
    });
    ASSERT_TRUE(WaitUntil([&] { return process.Finished(); }));
    EXPECT_EQ(requester.load(), process.Pid());
    EXPECT_TRUE(madeAndBack.load());
}
