#include "CoreConfiguration.h"
#include "FileSystemForcedLines.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "NVRAMBlockSetUp.h"
#include "NVRAMHandlerProcess.h"
#include "NvBlockStore.h"
#include "OSUtilBlock.h"
#include "PanicRecorder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The run coordination's blocks in the non-volatile memory of the calling core. A core that is still
// starting may be reached by a bus message that sets the analysis stamp before its memory has started
// (INIT phase 5): the block is then neither read nor written, and the refusal is traced.
namespace
{
constexpr char BLOCK_NAME[] = "AnaStamps";
constexpr uint32_t WORDS[4] = {7, 8, 9, 10};

TEST(NvramBlockStoreTest, ABlockIsReadAndWrittenOnlyOnceTheCoresMemoryHasStarted)
{
    FileSystemTestRoot root;
    PanicRecorder panics;
    FileSystemForcedLines forced;
    const int32_t block = OSUtil::CreateBlock("NvBlockStoreTest", 0, "", true);
    FunctionProcess runner(
        "NvBlockStoreRunner",
        [&] {
            CoreConfiguration configuration("NvBlockStoreTest");
            configuration.SetType(2);
            NVRAMBlockSetUp setUp(block);
            NvBlockStore& store = *NvBlockStore::installed();
            ASSERT_TRUE(store.allocate(BLOCK_NAME, sizeof WORDS, NvBlockStore::PERIODIC));
            setUp.Init(1, 4);
            uint32_t read[4] = {};
            EXPECT_FALSE(store.write(BLOCK_NAME, WORDS, sizeof WORDS));
            EXPECT_FALSE(store.read(BLOCK_NAME, read, sizeof read));
            setUp.Init(5, 6);
            EXPECT_TRUE(store.write(BLOCK_NAME, WORDS, sizeof WORDS));
            EXPECT_TRUE(store.read(BLOCK_NAME, read, sizeof read));
            EXPECT_EQ(std::vector<uint32_t>(WORDS, WORDS + 4), std::vector<uint32_t>(read, read + 4));
            setUp.DeInit(1, 6);
        },
        block);
    EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    OSUtil::KillBlock(block);
    NVRAMHandlerProcess::resetFirstStartResult();
    EXPECT_EQ(std::vector<std::string>{}, panics.Texts());
    std::vector<std::string> refusals;
    for (const std::string& line : forced.Get())
        if (line.rfind("NVRAMHandler : Access", 0) == 0)
            refusals.push_back(line);
    EXPECT_EQ(std::vector<std::string>(2, "NVRAMHandler : Access not yet allowed"), refusals);
}
}  // namespace
