#include "CoreTestSupport.h"
#include "FileSystemForcedLines.h"
#include "FileSystemTestRoot.h"
#include "OSUtilBlock.h"
#include "PanicRecorder.h"
#include "VersionInfo.h"
#include "VersionInfoExtended.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
const char* const DYNAMIC_FILE = "FLASH/VersInfoDyn.txt";

// Blocks of their own for the static core and two further cores.
class VersionInfoExtendedTest : public ::testing::Test
{
protected:
    VersionInfoExtendedTest()
        : staticBlock(OSUtil::CreateBlock("VersionStaticBlock", 0, "", true)),
          firstBlock(OSUtil::CreateBlock("VersionFirstBlock", 0, "", true)),
          secondBlock(OSUtil::CreateBlock("VersionSecondBlock", 0, "", true))
    {
    }
    ~VersionInfoExtendedTest() override
    {
        for (int32_t block : {staticBlock, firstBlock, secondBlock})
            OSUtil::KillBlock(block);
    }

    FileSystemTestRoot root;
    PanicRecorder panics;
    int32_t staticBlock;
    int32_t firstBlock;
    int32_t secondBlock;
};
}  // namespace

TEST_F(VersionInfoExtendedTest, MainImplementationAnswersTheRunningFirmwareOfTheModule)
{
    RunAsProcess([] {
        VersionInfoExtended::Create(1, "StaticCore", "", "");
        VersionInfo::SetRevision("T.01.02");
        VersionInfo::SetBuildNo("0042");
        VersionInfo::SetOtherVersion("A.07.20", "0007");
        ASSERT_TRUE(VersionInfo::SetSerialNumber("DE12312345"));
    }, staticBlock);
    // Any thread: the resident values while the resident firmware runs.
    EXPECT_EQ("T.01.02", VersionInfoExtended::GetRevision());
    EXPECT_EQ("0042", VersionInfoExtended::GetBuildNumber());
    EXPECT_EQ(42, VersionInfoExtended::GetBuildNumberValue());
    EXPECT_EQ("DE12312345", VersionInfoExtended::GetSerialNumber());
    EXPECT_TRUE(VersionInfoExtended::IsLateRevision());
    // A shared core answers the same values.
    RunAsProcess([] {
        VersionInfoExtended::Create(3, "P5162K_Local", "", "");
        EXPECT_EQ("T.01.02", VersionInfo::GetRevision());
        VersionInfoExtended::Destroy();
        EXPECT_FALSE(VersionInfo::IsKnownBlock());
    }, firstBlock);
    RunAsProcess([] { VersionInfoExtended::Destroy(); }, staticBlock);
    EXPECT_EQ("", VersionInfoExtended::GetRevision());

    RunAsProcess([] {
        VersionInfoExtended::Create(2, "StaticCore", "", "");
        EXPECT_FALSE(VersionInfo::IsResident());
    }, staticBlock);
    EXPECT_EQ("A.07.20", VersionInfoExtended::GetRevision());
    EXPECT_EQ("0007", VersionInfoExtended::GetBuildNumber());
    const struct
    {
        const char* revision;
        bool late;
    } cases[] = {{"S.99.99", false}, {"T.00.00", true}, {"a.01.00", true}, {"", false}};
    for (const auto& each : cases)
    {
        RunAsProcess([&] { VersionInfo::SetRevision(each.revision); }, staticBlock);
        EXPECT_EQ(each.late, VersionInfoExtended::IsLateRevision()) << each.revision;
    }
    RunAsProcess([] {
        VersionInfoExtended::FinishStart();
        VersionInfoExtended::Destroy();
    }, staticBlock);
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(VersionInfoExtendedTest, MultipleImplementationKeepsTheTypesOfTheAnnouncedCores)
{
    root.Write(DYNAMIC_FILE, "2\nP5162K_Local\nType\nP5163K\nP5110K_Local\nType\nP5110K\n");
    VersionInfoExtended::EnableMultiple();
    RunAsProcess([] {
        VersionInfoExtended::Create(2, "StaticCore", "", "");
        VersionInfo::LoadType("P5103K");
    }, staticBlock);
    RunAsProcess([] {
        VersionInfoExtended::Create(4, "P5162K_Local", "", "");
        EXPECT_EQ("P5163K", VersionInfo::GetType());  // the stored one, not the default
        VersionInfo::LoadType("P5162K");
        EXPECT_EQ("P5163K", VersionInfo::GetType());
        EXPECT_EQ("P5103K", VersionInfo::GetOwnType());
    }, firstBlock);
    RunAsProcess([] {
        VersionInfoExtended::Create(4, "P5147K_Local", "", "");
        EXPECT_EQ("PxxzzK", VersionInfo::GetType());
        VersionInfo::LoadType("P5147K");
        EXPECT_EQ("P5147K", VersionInfo::GetType());
    }, secondBlock);
    RunAsProcess([] {
        EXPECT_EQ("P5103K", VersionInfo::GetType());
        VersionInfoExtended::FinishStart();
    }, staticBlock);
    // The core that did not come loses its entry; the new one takes its place.
    EXPECT_EQ("2\nP5162K_Local\nType\nP5163K\nP5147K_Local\nType\nP5147K\n", root.Read(DYNAMIC_FILE));

    RunAsProcess([] {
        EXPECT_TRUE(VersionInfo::SetType("P5162K"));
        EXPECT_EQ("P5162K", VersionInfo::GetType());
    }, firstBlock);
    EXPECT_EQ("2\nP5162K_Local\nType\nP5162K\nP5147K_Local\nType\nP5147K\n", root.Read(DYNAMIC_FILE));
    RunAsProcess([] { EXPECT_EQ("P5103K", VersionInfo::GetType()); }, staticBlock);

    FileSystemForcedLines lines;
    RunAsProcess([&] { VersionInfo::DumpBlock(staticBlock); }, firstBlock);
    const std::vector<std::string> dump = lines.Get();
    ASSERT_GE(dump.size(), 2u);
    EXPECT_EQ("1   P5147K_Local         Type            P5147K" + std::string(25, ' '), dump.back());

    for (int32_t block : {firstBlock, secondBlock})
        RunAsProcess([] {
            VersionInfoExtended::Destroy();
            EXPECT_FALSE(VersionInfo::IsKnownBlock());
        }, block);
    RunAsProcess([] { VersionInfoExtended::Destroy(); }, staticBlock);
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(VersionInfoExtendedTest, UnknownCoreTypesAndBlocksPanic)
{
    RunAsProcess([] {
        VersionInfoExtended::Destroy();
        VersionInfoExtended::Create(9, "Odd", "", "");
        EXPECT_TRUE(VersionInfo::IsKnownBlock());
        EXPECT_EQ("", VersionInfo::GetRevision());
        VersionInfoExtended::Destroy();
        EXPECT_FALSE(VersionInfo::IsKnownBlock());
    }, firstBlock);
    EXPECT_EQ((std::vector<std::string>{"Block not found", "invalid core type for VersionInfo",
                                        "invalid core type for VersionInfo"}),
              panics.Texts());
}

TEST_F(VersionInfoExtendedTest, HostedDevicesAnswerTheirOwnValues)
{
    FileSystemForcedLines lines;
    RunAsProcess([] {
        VersionInfoExtended::Create(7, "P5112K_DE12312345", "P5112KXY", "DE12312345");
        EXPECT_EQ("U.00.00", VersionInfo::GetRevision());
        EXPECT_EQ("0000", VersionInfo::GetBuildNo());
        EXPECT_EQ("P5112K", VersionInfo::GetType());
        EXPECT_EQ("DE12312345", VersionInfo::GetSerialNumber());
        EXPECT_EQ("SLAVE", VersionInfo::GetTarget());
        EXPECT_EQ(1234567890u, VersionInfo::GetManufactDate());
        VersionInfo::SetRevision("B.01.00");
        EXPECT_EQ("B.01.00", VersionInfo::GetRevision());
        // The host's names for the slave are kept while it runs, a nick name of 30 characters at most.
        EXPECT_EQ("", VersionInfo::GetNickName());
        EXPECT_TRUE(VersionInfo::SetNickName("bench"));
        EXPECT_FALSE(VersionInfo::SetNickName(std::string(31, 'n')));
        EXPECT_EQ("bench", VersionInfo::GetNickName());
        EXPECT_TRUE(VersionInfo::SetNickName(std::string(30, 'n')));
        EXPECT_EQ(std::string(30, 'n'), VersionInfo::GetNickName());
        EXPECT_EQ("", VersionInfo::GetTrueType());
        EXPECT_TRUE(VersionInfo::SetTrueType("P5112K"));
        EXPECT_EQ("P5112K", VersionInfo::GetTrueType());
        // Only bus slaves hear of their host.
        VersionInfoExtended::SetHostID("P5103K", "DE12312399");
        VersionInfoExtended::SetMainAvailable(true);
        VersionInfoExtended::SetResidentAvailable(true);
        VersionInfoExtended::Destroy();
    }, firstBlock);
    EXPECT_EQ((std::vector<std::string>{"SetHostID not allowed for this type of core",
                                        "SetMainAvailable not allowed for this type of core",
                                        "SetResidentAvailable not allowed for this type of core"}),
              panics.Texts());

    RunAsProcess([] {
        VersionInfoExtended::Create(8, "Unknown_Device", "", "");
        EXPECT_EQ("unknown", VersionInfo::GetRevision());
        EXPECT_EQ("0000", VersionInfo::GetBuildNo());
        EXPECT_EQ("unknown", VersionInfo::GetBuildDate());
        EXPECT_EQ("", VersionInfo::GetType());
        EXPECT_EQ("UNKNOWN", VersionInfo::GetTarget());
        VersionInfoExtended::Destroy();
    }, secondBlock);

    // A bus slave needs the bus: without it the core goes without version information, and says so.
    RunAsProcess([] {
        VersionInfoExtended::Create(5, "P5101K_DE12312345", "P5101K", "DE12312345");
        EXPECT_TRUE(VersionInfo::IsKnownBlock());
        EXPECT_EQ("", VersionInfo::GetRevision());
        VersionInfoExtended::SetMainAvailable(true);
        VersionInfoExtended::Destroy();
    }, firstBlock);
    const std::vector<std::string> forced = lines.Get();
    EXPECT_NE(forced.end(), std::find(forced.begin(), forced.end(),
                                      "ModuleServices: version information of the bus slave not available, skipped"));
    EXPECT_EQ(3u, panics.Texts().size());
}
