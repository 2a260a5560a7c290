/*
 * Checks which requested models a core accepts, given its stored type and board options, and when
 * acceptance asks for a cold start. Each step runs as a process inside a block made for the test,
 * since the version data is set up there, and the block is killed at the end.
 */
#include "FennoCoreFactory.h"

#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "PanicRecorder.h"
#include "VersionInfo.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// The model check in a core of its own whose stored type and board options the test chooses.
class FennoCoreFactoryTest : public ::testing::Test
{
protected:
    FennoCoreFactoryTest() { InBlock([] { VersionInfo::Init(VersionInfo::CORE_MAIN); }); }
    ~FennoCoreFactoryTest() override { OSUtil::KillBlock(block); }
    void InBlock(const std::function<void()>& body)
    {
        FunctionProcess runner("FennoCoreFactoryTestRunner", body, block);
        // Waiting here keeps the body's captured references valid, and makes the steps run one
        // after the other.
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    }

    FileSystemTestRoot root;
    PanicRecorder panics;
    const int32_t block = OSUtil::CreateBlock("FennoCoreFactoryTest", 0, "", true);
};

TEST_F(FennoCoreFactoryTest, TheModelsAreAcceptedByBoardOptionAndTheSecondToFirstChangeStartsCold)
{
    // Without an option either model may replace the other, but only P5111K to P5110K starts cold.
    // With OPTION=FUME the change is refused, while the stored model itself is still accepted.
    const struct
    {
        const char* stored;
        const char* options;
        const char* requested;
        bool accepted;
        bool coldStart;
    } cases[] = {
        {"P5111K", "", "P5110K", true, true},
        {"P5110K", "", "P5111K", true, false},
        {"P5110K", "", "P5110K", true, false},
        {"P5111K", "", "P5111K", true, false},
        {"P5110K", "", "P5108K", false, false},
        {"P5110K", "OPTION=FUME", "P5111K", false, false},
        {"P5110K", "OPTION=FUME", "P5110K", true, false},
    };
    for (const auto& c : cases)
    {
        InBlock([&] {
            ASSERT_TRUE(VersionInfo::SetType(c.stored));
            VersionInfo::SetBoardInfo(c.options);
            // Cleared for each row, because the first one sets it and the next would otherwise see
            // it.
            VersionInfo::SetColdStart(false);
            EXPECT_EQ(c.accepted, isFennoModel(c.requested)) << c.stored << " " << c.options << " " << c.requested;
            EXPECT_EQ(c.coldStart, VersionInfo::GetColdStart()) << c.stored << " " << c.requested;
        });
    }
    EXPECT_EQ("4730", getFennoFamilyId());
    EXPECT_TRUE(panics.Texts().empty());
}
}  // namespace
