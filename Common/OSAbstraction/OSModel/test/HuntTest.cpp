#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "ProcessTestSupport.h"

TEST(HuntTest, FindsALiveProcessByItsExactName)
{
    RecordingProcess owner;
    ScopedProcess process(owner, "Hunted");
    struct Case
    {
        const char* name;
        bool found;
    };
    const Case cases[] = {{"Hunted", true}, {"hunted", false}, {"Hunte", false}, {"HuntedX", false}, {"", false}};
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        int32_t pid = -7;
        EXPECT_EQ(OSUtil::Hunt(each.name, 0, &pid, nullptr), each.found);
        EXPECT_EQ(pid, each.found ? process.pid : -7);
    }
}

TEST(HuntTest, AProcessThatWasNeverStartedIsFound)
{
    RecordingProcess owner;
    ScopedProcess process(owner, "NotYetStarted", 0, false);
    int32_t pid = -1;
    EXPECT_TRUE(OSUtil::Hunt("NotYetStarted", 0, &pid, nullptr));
    EXPECT_EQ(pid, process.pid);
}

TEST(HuntTest, TheCallersOwnBlockWinsElseTheBlockMadeFirstEveryTime)
{
    int32_t blockA = OSUtil::CreateBlock("HuntA", 0, "", false);
    int32_t blockB = OSUtil::CreateBlock("HuntB", 0, "", false);
    int32_t blockC = OSUtil::CreateBlock("HuntC", 0, "", false);
    RecordingProcess inA;
    RecordingProcess inB;
    RecordingProcess alsoInB;
    // The process of the later block is made first: the block's age decides, not the process's.
    ScopedProcess processB(inB, "Twin", blockB, false);
    ScopedProcess processA(inA, "Twin", blockA, false);
    ScopedProcess laterInB(alsoInB, "Twin", blockB, false);
    struct Case
    {
        int32_t hunterBlock;
        int32_t pid;
    };
    const Case cases[] = {{blockA, 0x10000201}, {blockB, 0x10000202}, {blockC, 0x10000203}};
    for (int round = 0; round < 3; ++round)
    {
        for (const Case& each : cases)
        {
            int32_t found = -1;
            RunAsExternalProcess("Hunter", each.pid, each.hunterBlock,
                                 [&found] { EXPECT_TRUE(OSUtil::Hunt("Twin", 0, &found, nullptr)); });
            EXPECT_EQ(each.hunterBlock == blockB ? processB.pid : processA.pid, found) << each.hunterBlock;
        }
    }
    OSUtil::KillBlock(blockA);
    OSUtil::KillBlock(blockB);
    OSUtil::KillBlock(blockC);
}

TEST(HuntTest, AHuntSignalComesBackAsACopyFromTheFoundProcess)
{
    RecordingProcess owner;
    ScopedProcess process(owner, "WithSignal");
    int32_t pid = -1;
    EXPECT_TRUE(OSUtil::Hunt("WithSignal", 0, &pid, new ProbeSig(42)));
    static const int probes[] = {1, static_cast<int>(ProbeSig::CLASS_ID)};
    SigBase* answer = OSUtil::Receive(probes, 1000);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(static_cast<ProbeSig*>(answer)->value, 42);
    EXPECT_EQ(answer->getSender(), process.pid);
    EXPECT_EQ(answer->getOwner(), OSUtil::MAIN_THREAD_PID);
    answer->free();
    EXPECT_EQ(ProbeSig::alive, 0);
}

TEST(HuntTest, APendingHuntIsAnsweredWhenTheProcessStarts)
{
    int32_t pid = -1;
    EXPECT_FALSE(OSUtil::Hunt("Later", 0, &pid, new ProbeSig(7)));
    EXPECT_EQ(pid, -1);
    EXPECT_EQ(ProbeSig::alive, 0);  // the pending hunt holds a copy, no object

    RecordingProcess owner;
    ScopedProcess process(owner, "Later", 0, false);
    EXPECT_EQ(OSUtil::Receive(nullptr, 0), nullptr);  // not before it starts
    OSUtil::StartProcess(process.pid);
    SigBase* answer = OSUtil::Receive(nullptr, 5000);
    ASSERT_NE(answer, nullptr);
    ASSERT_NE(signalCast<ProbeSig>(answer), nullptr);
    EXPECT_EQ(static_cast<ProbeSig*>(answer)->value, 7);
    EXPECT_EQ(answer->getSender(), process.pid);
    answer->free();

    // Answered once: a second process of that name brings nothing.
    RecordingProcess second;
    ScopedProcess secondProcess(second, "Later");
    ASSERT_TRUE(OSUtil::WaitForExecuting(&second, 5000, false));
    EXPECT_EQ(OSUtil::Receive(nullptr, 0), nullptr);
}

TEST(HuntTest, AHuntSignalWithoutFactoryIsNeverDelivered)
{
    // The hunt answers as without a signal; the signal, which could not be made from its copy, is gone.
    int32_t pid = -1;
    EXPECT_TRUE(OSUtil::Hunt("MainThread", 0, &pid, new NoFactorySig()));
    EXPECT_EQ(pid, OSUtil::MAIN_THREAD_PID);
    EXPECT_EQ(OSUtil::Receive(nullptr, 0), nullptr);

    // Nor does it wait for a process of the name.
    pid = -1;
    EXPECT_FALSE(OSUtil::Hunt("NoFactoryLater", 0, &pid, new NoFactorySig()));
    EXPECT_EQ(pid, -1);
    RecordingProcess owner;
    ScopedProcess process(owner, "NoFactoryLater");
    ASSERT_TRUE(OSUtil::WaitForExecuting(&owner, 5000, false));
    EXPECT_EQ(OSUtil::Receive(nullptr, 0), nullptr);
}

TEST(HuntTest, AnEndingProcessIsInvisible)
{
    std::atomic<bool> release{false};
    std::atomic<bool> inStart{false};
    RecordingProcess owner;
    owner.onStart = [&] {
        inStart = true;
        while (!release)
            std::this_thread::yield();
    };
    int32_t pid = OSUtil::CreateProcess(&owner, "Ending", 4000, 25, 0, 0);
    OSUtil::StartProcess(pid);
    ASSERT_TRUE(WaitUntil([&] { return inStart.load(); }));
    EXPECT_FALSE(OSUtil::KillProcess(pid, 0));
    EXPECT_EQ(OSUtil::GetProcessName(pid), "Ending");  // still in the table
    int32_t found = -1;
    EXPECT_FALSE(OSUtil::Hunt("Ending", 0, &found, nullptr));
    release = true;
    EXPECT_TRUE(OSUtil::KillProcess(pid));
}

TEST(HuntTest, NamesAreKeptTo99Characters)
{
    const std::string longName(120, 'n');
    RecordingProcess owner;
    ScopedProcess process(owner, longName.c_str(), 0, false);
    EXPECT_EQ(OSUtil::GetProcessName(process.pid), longName.substr(0, 99));
    int32_t pid = -1;
    EXPECT_TRUE(OSUtil::Hunt(longName.c_str(), 0, &pid, nullptr));
    EXPECT_EQ(pid, process.pid);
}
