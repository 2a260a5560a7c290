#include <gtest/gtest.h>

#include "BlockMap/BlockMap.h"
#include "CARegEntry.h"
#include "CARegUpdateJob.h"
#include "CARegistry.h"
#include "PanicRecorder.h"
#include "PendingWrites.h"
#include "RegistryEntries.h"
#include "RegistryTestSupport.h"
#include "TraceTestSupport.h"

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

namespace
{
CARegEntry writeA(CAVariant(0), "WriteTestGroup", "A");
CARegEntry writeB(CAVariant("b"), "WriteTestGroup", "B");

const std::string kHead = "<DF_VER_INFO DFVer=\"1.1\"/>\n<DFHeader DFVer=\"1\" DFCom=\"\" DFKey=\"\"/>\n";

// The registry process over a root folder of its own with per-core folders, every value of the cores
// of these tests back at its default (loaded from no files).
class RegistryProcessTest : public ::testing::Test
{
protected:
    RegistryProcessTest() : root(true)
    {
        for (const char* core : {"", "WriteCoreX", "WriteCoreRestart"})
            CARegistry::Instance().LoadCoreFiles(core);
    }

    std::string Flash(const std::string& path) const { return ReadHostFile(root.Host("FLASH/" + path)); }
    // The lines of a file after the version and header lines, as a set (their order carries no meaning).
    std::set<std::string> Elements(const std::string& path) const
    {
        std::string text = Flash(path);
        EXPECT_EQ(kHead, text.substr(0, kHead.size()));
        std::istringstream stream(text.substr(std::min(kHead.size(), text.size())));
        std::set<std::string> lines;
        for (std::string line; std::getline(stream, line);)
            lines.insert(line);
        return lines;
    }

    FileSystemTestRoot root;
    RegistryProcessFixture registry;
};
}  // namespace

TEST_F(RegistryProcessTest, AJobHasTheRegistryProcessWriteTheGroupFileAtTheTopOfTheDrive)
{
    {
        CARegUpdateJob job;
        job.Set(RegistryEntries::ROBOT_Y_Accel, CAVariant(4500.0));
    }
    ASSERT_TRUE(registry.Flush());
    EXPECT_EQ(kHead + "<Y-Accel p=\"{f|4500}\"/>\n", Flash("Registry/Reg_ROBOT.REG"));
    EXPECT_FALSE(root.HostExists("FLASH/RegistryBlock"));
    EXPECT_FALSE(root.HostExists("FLASH/Registry/Reg_ROBOT.REG.tmp"));
    EXPECT_EQ("", OSUtil::GetBlockInfo(registry.block).directory);
    EXPECT_EQ("RegistryBlock", OSUtil::GetBlockInfo(registry.block).name);
}

// The end of the program waits for the pending writes: once none is left, every job ended before is
// in its file.
TEST_F(RegistryProcessTest, NoPendingWriteIsLeftOnlyWhenEveryJobIsInItsFile)
{
    for (int value = 1; value <= 20; ++value)
    {
        CARegUpdateJob job;
        job.Set(writeA, CAVariant(value));
    }
    ASSERT_TRUE(PendingWrites::WaitUntilNone(60000));
    EXPECT_EQ(std::set<std::string>{"<A p=\"{i|20}\"/>"}, Elements("Registry/Reg_WriteTestGroup.REG"));
}

TEST_F(RegistryProcessTest, EachWriteHoldsEveryValueOfTheGroupThatDiffersFromItsDefault)
{
    {
        CARegUpdateJob job;
        job.Set(writeB, CAVariant("a<b&\"c\""));
    }
    {
        CARegUpdateJob job;
        job.Set(writeA, CAVariant(12));
    }
    ASSERT_TRUE(registry.Flush());
    EXPECT_EQ((std::set<std::string>{"<A p=\"{i|12}\"/>", "<B p=\"{s7|a&lt;b&amp;&quot;c&quot;}\"/>"}),
              Elements("Registry/Reg_WriteTestGroup.REG"));

    {
        CARegUpdateJob job;
        job.Set(writeB, CAVariant("b"));
    }
    ASSERT_TRUE(registry.Flush());
    EXPECT_EQ((std::set<std::string>{"<A p=\"{i|12}\"/>"}), Elements("Registry/Reg_WriteTestGroup.REG"));

    {
        CARegUpdateJob job;
        job.Set(writeA, CAVariant(0));
    }
    ASSERT_TRUE(registry.Flush());
    EXPECT_EQ(kHead, Flash("Registry/Reg_WriteTestGroup.REG"));
}

TEST_F(RegistryProcessTest, JobsOfTwoCoresWriteTheirOwnFiles)
{
    RunInCore("WriteCoreX", true, [] {
        CARegUpdateJob job;
        job.Set(writeA, CAVariant(1));
    });
    {
        CARegUpdateJob job;
        job.Set(writeA, CAVariant(2));
    }
    ASSERT_TRUE(registry.Flush());
    EXPECT_EQ(kHead + "<A p=\"{i|1}\"/>\n", Flash("WriteCoreX/Registry/Reg_WriteTestGroup.REG"));
    EXPECT_EQ(kHead + "<A p=\"{i|2}\"/>\n", Flash("Registry/Reg_WriteTestGroup.REG"));
}

TEST_F(RegistryProcessTest, AfterARestartTheStoredValuesAreReadBack)
{
    CAVariant pod(VARIANT_OBJECT);
    pod["Name"] = "Pod 1";
    pod["Volume"] = 2.5;
    RunInCore("WriteCoreRestart", true, [&] {
        CARegUpdateJob job;
        job.Set(RegistryEntries::Sampler_InjectionValvePod, pod);
        job.Set(RegistryEntries::Sampler_InjectionValveDriveType, CAVariant(3));
        job.Set(RegistryEntries::ConcurrentTransportAccess_WashPortRackID, CAVariant("P5120-1"));
    });
    {
        CARegUpdateJob job;
        job.Set(RegistryEntries::ROBOT_Z_CurrentHome, CAVariant(600));
        job.Set(RegistryEntries::ROBOT_Z_Current, CAVariant(2100));
    }
    ASSERT_TRUE(registry.Flush());

    // What a new run finds: nothing in memory but the files.
    RegistryEntries::Sampler_InjectionValvePod.SetForCore(CAVariant(), "WriteCoreRestart");
    RegistryEntries::Sampler_InjectionValveDriveType.SetForCore(CAVariant(), "WriteCoreRestart");
    RegistryEntries::ConcurrentTransportAccess_WashPortRackID.SetForCore(CAVariant(), "WriteCoreRestart");
    RegistryEntries::ROBOT_Z_CurrentHome.SetForCore(CAVariant(), "");
    RegistryEntries::ROBOT_Z_Current.SetForCore(CAVariant(), "");
    CARegistry::Instance().Init();

    EXPECT_TRUE(pod == RegistryEntries::Sampler_InjectionValvePod.GetForCore("WriteCoreRestart"));
    EXPECT_TRUE(CAVariant(3) == RegistryEntries::Sampler_InjectionValveDriveType.GetForCore("WriteCoreRestart"));
    EXPECT_TRUE(CAVariant("P5120-1") ==
                RegistryEntries::ConcurrentTransportAccess_WashPortRackID.GetForCore("WriteCoreRestart"));
    EXPECT_TRUE(CAVariant(600) == RegistryEntries::ROBOT_Z_CurrentHome.GetForCore(""));
    EXPECT_TRUE(CAVariant(2100) == RegistryEntries::ROBOT_Z_Current.GetForCore(""));
    EXPECT_TRUE(CAVariant(3000) == RegistryEntries::ROBOT_Z_CurrentLeaveHome.GetForCore(""));
    EXPECT_TRUE(CAVariant(0.0) == RegistryEntries::Sampler_InjectionValveAdjustAngle.GetForCore("WriteCoreRestart"));
}

TEST_F(RegistryProcessTest, TheRegistryProcessIdIsClearedWhenTheProcessEnds)
{
    EXPECT_EQ(registry.pid, CARegistry::GetProcessId());
    ASSERT_TRUE(OSUtil::KillProcess(registry.pid));
    EXPECT_EQ(-1, CARegistry::GetProcessId());
    {
        CARegUpdateJob job;
        job.Set(writeA, CAVariant(9));
    }
    EXPECT_TRUE(writeA.Get() == CAVariant(9));
    EXPECT_FALSE(root.HostExists("FLASH/Registry/Reg_WriteTestGroup.REG"));
}

TEST_F(RegistryProcessTest, AFileThatCannotBeWrittenIsSkipped)
{
    // A folder in place of the file: neither the temporary file's rename nor anything else succeeds.
    root.Write("FLASH/Registry/Reg_WriteTestGroup.REG/blocker", "x");
    {
        CARegUpdateJob job;
        job.Set(writeA, CAVariant(4));
        job.Set(RegistryEntries::ROBOT_Y_Speed, CAVariant(510.0));
    }
    ASSERT_TRUE(registry.Flush());
    EXPECT_TRUE(writeA.Get() == CAVariant(4));
    EXPECT_EQ(kHead + "<Y-Speed p=\"{f|510}\"/>\n", Flash("Registry/Reg_ROBOT.REG"));
    EXPECT_EQ("x", Flash("Registry/Reg_WriteTestGroup.REG/blocker"));
}

// A committed job answers whether its files were written; the values of a group whose file could not be
// written go back to what they were, and that file stays as it was.
TEST_F(RegistryProcessTest, ACommitAnswersTheWriteAndAnUnwrittenGroupKeepsItsOldValues)
{
    struct Case
    {
        const char* name;
        bool blocked;  // a folder stands where the group file's replacement goes
    };
    const Case cases[] = {{"written", false}, {"full", true}};
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        {
            CARegUpdateJob job;
            job.Set(writeA, CAVariant(3));
        }
        ASSERT_TRUE(registry.Flush());
        const std::string before = Flash("Registry/Reg_WriteTestGroup.REG");
        if (item.blocked)
            root.Write("FLASH/Registry/Reg_WriteTestGroup.REG.tmp/inner", "x");
        bool committed = !item.blocked;
        RunInProcess(0, [&] {
            CARegUpdateJob job;
            job.Set(writeA, CAVariant(9));
            job.Set(RegistryEntries::ROBOT_Y_Speed, CAVariant(520.0));
            committed = job.Commit();
        });
        EXPECT_EQ(!item.blocked, committed);
        EXPECT_TRUE(writeA.Get() == CAVariant(item.blocked ? 3 : 9)) << writeA.Text();
        EXPECT_EQ(item.blocked ? before : kHead + "<A p=\"{i|9}\"/>\n", Flash("Registry/Reg_WriteTestGroup.REG"));
        // The other group of the job is written either way.
        EXPECT_TRUE(RegistryEntries::ROBOT_Y_Speed.Get() == CAVariant(520.0));
        EXPECT_EQ(kHead + "<Y-Speed p=\"{f|520}\"/>\n", Flash("Registry/Reg_ROBOT.REG"));
        std::filesystem::remove_all(root.Host("FLASH/Registry/Reg_WriteTestGroup.REG.tmp"));
    }
}

// The registry block is a shared trace block while its process runs and leaves the trace server's
// tables with it, also when the server stopped first (the program ends the registry after the
// platform): registry processes made and ended far more often than the table holds blocks never fill it.
TEST(RegistryProcessTraceTest, TheRegistryBlockLeavesTheTraceServerWhenItsProcessEnds)
{
    TraceServerFixture server;
    PanicRecorder panics;
    const size_t namesBefore = TraceServer::ListBlocks().size();
    for (int round = 0; round < 2 * BlockMap<int32_t>::SLOT_COUNT; ++round)
    {
        int32_t block = 0;
        {
            RegistryProcessFixture registry;
            block = registry.block;
            ASSERT_TRUE(TraceServer::IsSharedBlock(block));
            if (round % 2 == 1)
                TraceServer::DeInit();
        }
        TraceServer::Init();
        ASSERT_FALSE(TraceServer::IsSharedBlock(block)) << "round " << round;
    }
    EXPECT_EQ(namesBefore, TraceServer::ListBlocks().size());
    EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
}
