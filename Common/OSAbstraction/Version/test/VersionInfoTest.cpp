#include "PanicRecorder.h"
#include "StderrMessages.h"
#include "TraceShell.h"
#include "VersionInfo.h"
#include "VersionInfoImplementation.h"
#include "VersionInfoImplementationLocal.h"
#include "VersionTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
class VersionInfoTest : public ::testing::Test, public VersionTraceFixture
{
protected:
    // Runs body in a process of the test block.
    void InBlock(const std::function<void()>& body) { block.Run(body); }
    // The answer of a trace-server command line and the forced lines it caused, echo lines left out.
    std::vector<std::string> Call(const std::string& command)
    {
        std::vector<std::string> lines;
        for (const std::string& line : LinesOf([&] { TraceServer::ExecuteCommand(command); }))
            if (!line.starts_with("\nCOMMAND TraceServer:"))
                lines.push_back(line);
        return lines;
    }

    PanicRecorder panics;
};
} // namespace

TEST_F(VersionInfoTest, MainCoreAnswersItsStoredIdentity)
{
    InBlock([] { VersionInfo::Init(VersionInfo::CORE_MAIN); });
    InBlock([&] {
        EXPECT_TRUE(VersionInfo::IsKnownBlock());
        EXPECT_EQ(VersionInfo::CORE_MAIN, VersionInfo::GetCoreType());
        EXPECT_FALSE(VersionInfo::IsResident());
        VersionInfo::LoadType("P5112K");
        VersionInfo::SetRevision("A.03.01");
        VersionInfo::SetBuildNo("0042");
        VersionInfo::SetOtherVersion("R.01.00", "7");
        EXPECT_EQ("P5112K", VersionInfo::GetType());
        EXPECT_EQ("P5112K", VersionInfo::GetOwnType());
        EXPECT_EQ("A.03.01", VersionInfo::GetRevision());
        EXPECT_EQ(42u, VersionInfo::GetBuildNoValue());
        EXPECT_EQ("R.01.00", VersionInfo::GetOtherRevision());
        EXPECT_EQ(7u, VersionInfo::GetOtherBuildNoValue());
        // The first start of a firmware: nothing was stored before.
        EXPECT_TRUE(VersionInfo::IsNewRevision());
        EXPECT_EQ("", VersionInfo::GetPrevRevision());

        EXPECT_TRUE(VersionInfo::SetSerialNumber("de12345678"));
        EXPECT_EQ("DE12345678", VersionInfo::GetSerialNumber());
        EXPECT_FALSE(VersionInfo::SetSerialNumber("DE1234567X"));
        EXPECT_FALSE(VersionInfo::SetType("PxxzzK"));
        EXPECT_FALSE(VersionInfo::SetLastType("P511"));
        EXPECT_FALSE(VersionInfo::SetTrueType(""));
        EXPECT_FALSE(VersionInfo::SetOrigType("5112KP"));
        EXPECT_FALSE(VersionInfo::SetLastSerialNumber("QX"));
        EXPECT_EQ("DE12345678", VersionInfo::GetSerialNumber());
        EXPECT_EQ("P5112K", VersionInfo::GetType());
        EXPECT_TRUE(VersionInfo::SetOrigType("P5101K"));
        EXPECT_EQ("P5101K", VersionInfo::GetOrigType());
        VersionInfo::ClearOrigType();
        EXPECT_EQ("", VersionInfo::GetOrigType());
        VersionInfo::SetManufactDate(4000000000u);
        EXPECT_EQ(4000000000u, VersionInfo::GetManufactDate());
        EXPECT_FALSE(VersionInfo::SetNickName(std::string(31, 'n')));
        EXPECT_TRUE(VersionInfo::SetNickName("lab"));
        VersionInfo::SetColdStart(false);
        EXPECT_FALSE(VersionInfo::GetColdStart());

        VersionInfo::SetBoardInfo("MAIN=B.01,OPTION=FAST|SLOW:X Y,FEATURE=F1");
        EXPECT_EQ("B.01", VersionInfo::GetMain());
        EXPECT_EQ("F1", VersionInfo::GetFeatures());
        EXPECT_EQ("", VersionInfo::GetResidentField());
        EXPECT_EQ("UNKNOWN", VersionInfo::GetTarget());
        EXPECT_TRUE(VersionInfo::HasOption("SLOW"));
        EXPECT_TRUE(VersionInfo::HasOption("Y"));
        EXPECT_FALSE(VersionInfo::HasOption("FAS"));
        VersionInfo::SetBoardInfo("TARGET=,X=1");
        EXPECT_EQ("UNKNOWN", VersionInfo::GetTarget());
        VersionInfo::SetBoardInfo("TARGET=LC");
        EXPECT_EQ("LC", VersionInfo::GetTarget());
        EXPECT_EQ("", VersionInfo::GetCoreVersionString());
        EXPECT_EQ("", VersionInfo::GetCoreRevision());
        EXPECT_EQ("", VersionInfo::GetCoreProduct());
    });
    EXPECT_EQ("TARGET=LC", HostFileText(Root(), "FLASH/BoardInfo.txt"));
    // A block without an entry: empty identity, the fallback for the "own" operations.
    EXPECT_EQ("", VersionInfo::GetType(12345));
    EXPECT_EQ("", VersionInfo::GetSerialNumber(12345));
    EXPECT_EQ("DE12345678", VersionInfo::GetSerialNumber());
    EXPECT_EQ("P5112K", VersionInfo::GetOwnType());
    EXPECT_EQ("P5112K", VersionInfo::GetType(block.block));
    EXPECT_TRUE(panics.Texts().empty());

    // The next start reads what this one stored.
    InBlock([] { VersionInfo::Deinit(); });
    EXPECT_FALSE(VersionInfo::IsKnownBlock(block.block));
    InBlock([] {
        VersionInfo::Init(VersionInfo::CORE_MAIN);
        VersionInfo::LoadType("P5101K");
        VersionInfo::SetRevision("A.03.01");
        VersionInfo::SetBuildNo("0042");
        EXPECT_FALSE(VersionInfo::IsNewRevision());
        EXPECT_EQ("P5112K", VersionInfo::GetType());
        EXPECT_EQ("lab", VersionInfo::GetNickName());
        EXPECT_FALSE(VersionInfo::GetColdStart());
        EXPECT_EQ("TARGET=LC", VersionInfo::GetBoardInfo());
        VersionInfo::SetBuildNo("0043");
        EXPECT_TRUE(VersionInfo::IsNewRevision());
        VersionInfo::Deinit();
    });
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(VersionInfoTest, NumbersAreReadWithTheir32BitRanges)
{
    InBlock([] {
        VersionInfo::Init(VersionInfo::CORE_MAIN);
        VersionInfo::SetBuildNo("2147483648");
        EXPECT_EQ(2147483648u, VersionInfo::GetBuildNoValue());
        VersionInfo::SetBuildNo("4294967295");
        EXPECT_EQ(4294967295u, VersionInfo::GetBuildNoValue());
        // Beyond 32 bits is the range error (the largest value), not the low bits (0 and 1).
        VersionInfo::SetBuildNo("4294967296");
        EXPECT_EQ(4294967295u, VersionInfo::GetBuildNoValue());
        VersionInfo::SetOtherVersion("R.01.00", "4294967297");
        EXPECT_EQ(4294967295u, VersionInfo::GetOtherBuildNoValue());
        VersionInfoImplementation* implementation = VersionInfo::GetImplementation();
        implementation->SetManufactDate("4294967296");
        EXPECT_EQ(4294967295u, VersionInfo::GetManufactDate());
        VersionInfo::Deinit();
    });
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(VersionInfoTest, DeinitDestroysTheCallingCoresOwnImplementation)
{
    const int32_t second = OSUtil::CreateBlock("VersionSecondCore", 0, "", true);
    InBlock([] {
        VersionInfo::Init(VersionInfo::CORE_MAIN);
        VersionInfo::SetBuildDate("first");
    });
    RunInTraceBlock(second, [] {
        VersionInfo::Init(VersionInfo::CORE_RESIDENT);
        VersionInfo::SetBuildDate("second");
    });
    // The first core ends: the implementation made last, the second core's, stays whole.
    InBlock([] { VersionInfo::Deinit(); });
    EXPECT_FALSE(VersionInfo::IsKnownBlock(block.block));
    RunInTraceBlock(second, [] {
        EXPECT_EQ("second", VersionInfo::GetBuildDate());
        EXPECT_TRUE(VersionInfo::IsResident());
    });
    EXPECT_EQ("PxxzzK-R", VersionInfo::GetOwnType());

    // The core of the fallback ends: the remaining core's implementation takes its place.
    InBlock([] {
        VersionInfo::Init(VersionInfo::CORE_MAIN);
        VersionInfo::SetBuildDate("first again");
    });
    EXPECT_EQ("PxxzzK", VersionInfo::GetOwnType());
    RunInTraceBlock(second, [] { VersionInfo::Deinit(); });
    EXPECT_FALSE(VersionInfo::IsKnownBlock(second));
    InBlock([] { EXPECT_EQ("first again", VersionInfo::GetBuildDate()); });
    RunInTraceBlock(second, [] { VersionInfo::Init(VersionInfo::CORE_RESIDENT); });
    EXPECT_EQ("PxxzzK-R", VersionInfo::GetOwnType());
    RunInTraceBlock(second, [] { VersionInfo::Deinit(); });
    EXPECT_EQ("PxxzzK", VersionInfo::GetOwnType());
    InBlock([] {
        EXPECT_EQ("first again", VersionInfo::GetBuildDate());
        VersionInfo::Deinit();
    });
    // No core left: no fallback either.
    EXPECT_EQ("", VersionInfo::GetOwnType());
    OSUtil::KillBlock(second);
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(VersionInfoTest, ResidentCoreMarksItsTypeAndSwapsTheFirmware)
{
    InBlock([] {
        VersionInfo::Init(VersionInfo::CORE_RESIDENT);
        EXPECT_TRUE(VersionInfo::IsResident());
        VersionInfo::LoadType("P5101K");
        VersionInfo::SetRevision("R.02.00");
        VersionInfo::SetBuildNo("5");
        VersionInfo::SetOtherVersion("A.01.00", "9");
        EXPECT_EQ("P5101K-R", VersionInfo::GetType());
        EXPECT_EQ("P5101K-R", VersionInfo::GetOwnType());
        EXPECT_EQ("P5101K", VersionInfo::GetPlainType());
        EXPECT_EQ("R.02.00", VersionInfo::GetRevision());
        EXPECT_EQ("5", VersionInfo::GetBuildNo());
        EXPECT_EQ("A.01.00", VersionInfo::GetOtherRevision());
        EXPECT_EQ("9", VersionInfo::GetOtherBuildNo());
        VersionInfoImplementation* implementation = VersionInfo::GetImplementation();
        EXPECT_EQ("R.02.00", implementation->GetResRevision());
        EXPECT_EQ("A.01.00", implementation->GetRevision());
        // The resident's own revision decides: "R" is below "T".
        EXPECT_FALSE(VersionInfo::IsDebugVersion());
        VersionInfo::Deinit();
    });
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(VersionInfoTest, FailuresOfSetUp)
{
    InBlock([] {
        VersionInfo::IsDebugVersion();
        VersionInfo::Init(3);
        VersionInfo::Deinit();
        EXPECT_EQ("", VersionInfo::GetRevision());
        EXPECT_FALSE(VersionInfo::IsKnownBlock());
    });
    EXPECT_EQ((std::vector<std::string>{"VersionInfo::IsDebugVersion() called too early.",
                                        "invalid core type for VersionInfo", "Block not found", "Block not found"}),
              panics.Texts());
    // Deinit destroys only what Init made: an implementation entered for another core type stays.
    InBlock([] {
        VersionInfo::AddImplementation(new VersionInfoImplementationLocal(false), 5);
        VersionInfo::Deinit();
        EXPECT_TRUE(VersionInfo::IsKnownBlock());
        delete VersionInfo::RemoveImplementation();
    });
    EXPECT_EQ(5u, panics.Texts().size());
    EXPECT_EQ("invalid core type for VersionInfo", panics.Texts().back());
    EXPECT_EQ((std::vector<std::string>{"didn't find blockID 777 for dumping version info"}),
              LinesOf([] { VersionInfo::DumpBlock(777); }));
    // A shell function typed in a block without version information reports it and ends nothing.
    const std::vector<std::string> dump = Call("call DumpVersionInfo()");
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ("DumpVersionInfo: no version info for this block", dump[0]);
    EXPECT_EQ("ModuleForceDebugRevision: no version info for this block",
              Call("call ModuleForceDebugRevision(1)").at(0));
    EXPECT_FALSE(Root().HostExists("FLASH/forceDbgRev.txt"));
    EXPECT_EQ(5u, panics.Texts().size());
}

TEST_F(VersionInfoTest, DebugRevisionAndItsShellFunctions)
{
    InBlock([] {
        VersionInfo::Init(VersionInfo::CORE_MAIN);
        VersionInfo::LoadType("P5112K");
        VersionInfo::SetRevision("A.01.00");
        VersionInfo::SetBuildNo("12");
        VersionInfo::SetOtherVersion("R.01.00", "3");
        VersionInfo::SetBuildDate("Dec 31 2026");
        VersionInfo::SetBuildUser("builder");
        VersionInfo::SetBuildPath("/src");
        VersionInfo::SetBoardId("BID7");
        VersionInfo::SetManufactDate(20261231u);
        VersionInfo::SetSerialNumber("DE12345678");
    });
    InBlock([] { EXPECT_FALSE(VersionInfo::IsDebugVersion()); });
    const std::vector<std::string> dump = LinesOf([] { VersionInfo::DumpBlock(-1); });
    ASSERT_EQ(3u + 15u, dump.size());
    EXPECT_EQ("Version Info Static Entries:", dump[0]);
    EXPECT_EQ("Idx Key             Value", dump[1]);
    EXPECT_EQ("--------------------------------------------", dump[2]);
    EXPECT_EQ("4   Type            P5112K" + std::string(25, ' '), dump[3]);
    EXPECT_EQ("18  Revision        A.01.00" + std::string(24, ' '), dump.back());
    EXPECT_EQ((std::vector<std::string>{"************* VERSION INFO *************", "rev  : A.01.00", "bln  : 12",
                                        "path : /src", "user : builder", "date : Dec 31 2026", "arev : R.01.00",
                                        "abln : 3", "bid  : BID7", "mfg  : 20261231", "type : P5112K",
                                        "ser  : DE12345678", "****************************************",
                                        "Successfully executed 'DumpVersionInfo()   -  dumps VersionInfo content'\n"}),
              Call("call DumpVersionInfo()"));

    const std::string usage = "ModuleForceDebugRevision( 0 | 1 ) - enable (1) or disable (0) that actual revision "
                              "is treated as debug-revision";
    EXPECT_EQ((std::vector<std::string>{"ModuleForceDebugRevision(1)", "  state: enabled for A.01.00",
                                        "  CAUTION: debug-revision stays enabled for this revision until disabled again",
                                        "  state changed - valid after next module start",
                                        "Successfully executed '" + usage + "'\n"}),
              Call("call ModuleForceDebugRevision(1)"));
    EXPECT_EQ("A.01.00\n", HostFileText(Root(), "FLASH/forceDbgRev.txt"));
    // The answer of this run stays.
    InBlock([] { EXPECT_FALSE(VersionInfo::IsDebugVersion()); });

    // At the next start the file counts, also for the revision shown with another first letter.
    ForcedDebugRevision::Forget();
    InBlock([] { EXPECT_TRUE(VersionInfo::IsForcedDebugRevision("B.01.00")); });
    InBlock([] { EXPECT_TRUE(VersionInfo::IsDebugVersion()); });
    const std::vector<std::string> disabled = Call("call ModuleForceDebugRevision(0)");
    ASSERT_EQ(4u, disabled.size());
    EXPECT_EQ("ModuleForceDebugRevision(0)", disabled[0]);
    EXPECT_EQ("  state: disabled (==normal)", disabled[1]);
    EXPECT_EQ("  state changed - valid after next module start", disabled[2]);
    EXPECT_FALSE(Root().HostExists("FLASH/forceDbgRev.txt"));

    // A file that does not name the revision is deleted when it is read.
    ForcedDebugRevision::Forget();
    Root().Write("FLASH/forceDbgRev.txt", "X.09.99\n");
    InBlock([] { EXPECT_FALSE(VersionInfo::IsDebugVersion()); });
    EXPECT_FALSE(Root().HostExists("FLASH/forceDbgRev.txt"));
    const std::vector<std::string> unchanged = Call("call ModuleForceDebugRevision(x)");
    ASSERT_EQ(4u, unchanged.size());
    EXPECT_EQ("ModuleForceDebugRevision(0)", unchanged[0]);
    EXPECT_EQ("  state unchanged - valid now", unchanged[2]);
    // The argument is read in 32 bits: 2^32 + 1 is out of range and reads as 0, it never enables.
    const std::vector<std::string> outOfRange = Call("call ModuleForceDebugRevision(4294967297)");
    ASSERT_EQ(4u, outOfRange.size());
    EXPECT_EQ("ModuleForceDebugRevision(0)", outOfRange[0]);
    EXPECT_EQ("  state: disabled (==normal)", outOfRange[1]);
    EXPECT_FALSE(Root().HostExists("FLASH/forceDbgRev.txt"));

    // A revision from "T" on is a debug revision whatever the file says.
    ForcedDebugRevision::Forget();
    InBlock([] {
        VersionInfo::SetRevision("T.01.00");
        EXPECT_TRUE(VersionInfo::IsDebugVersion());
        VersionInfo::SetRevision("z.01.00");
        EXPECT_TRUE(VersionInfo::IsDebugVersion());
        VersionInfo::SetRevision("S.01.00");
        EXPECT_FALSE(VersionInfo::IsDebugVersion());
    });
    // A process outside every core uses the implementation of the lowest slot.
    EXPECT_FALSE(VersionInfo::IsDebugVersion());
    InBlock([] { VersionInfo::Deinit(); });
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(VersionInfoTest, BoardInfoCommandShowsAndReplacesTheFile)
{
    Root().Write("FLASH/BoardInfo.txt", std::string(300, 'b'));
    InBlock([] {
        VersionInfo::Init(VersionInfo::CORE_MAIN);
        EXPECT_EQ(std::string(255, 'b'), VersionInfo::GetBoardInfo());
    });
    const int32_t savedShellBlock = TraceShell::GetShellBlock();
    TraceShell::SetShellBlock(block.block);
    StderrMessages console;
    EXPECT_EQ(0, TraceShell::Execute("binfo"));
    EXPECT_EQ(std::string(255, 'b') + "\n", console.Text());
    EXPECT_EQ(0, TraceShell::Execute("binfo TARGET=LC,OPTION=A"));
    EXPECT_EQ("TARGET=LC,OPTION=A", HostFileText(Root(), "FLASH/BoardInfo.txt"));
    EXPECT_EQ(1, TraceShell::Execute("binfo a b"));
    EXPECT_EQ("Syntax Error\n", console.Text());
    InBlock([] {
        // The board information in memory stays until the next start.
        EXPECT_EQ(std::string(255, 'b'), VersionInfo::GetBoardInfo());
        VersionInfo::Deinit();
    });
    std::filesystem::remove(Root().Host("FLASH/BoardInfo.txt"));
    EXPECT_EQ(0, TraceShell::Execute("binfo"));
    EXPECT_EQ("", console.Text());
    TraceShell::SetShellBlock(savedShellBlock);
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(VersionInfoTest, RevisionTooShortToBeNamedIsNeverForced)
{
    Root().Write("FLASH/forceDbgRev.txt", "x\n");
    // Without its first character an empty or one-character revision would be found in every line.
    EXPECT_FALSE(VersionInfo::IsForcedDebugRevision(""));
    EXPECT_FALSE(VersionInfo::IsForcedDebugRevision("A"));
    EXPECT_TRUE(Root().HostExists("FLASH/forceDbgRev.txt"));
    // Nothing was kept for the run: the first real revision decides.
    EXPECT_TRUE(VersionInfo::IsForcedDebugRevision("Ax"));
    EXPECT_TRUE(VersionInfo::IsForcedDebugRevision("Ay"));
}
