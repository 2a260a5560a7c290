// The result data process as a dynamic core makes it: under the core part of its name, with the
// result-storage size of the core's configuration.
#include "CoreConfiguration.h"
#include "DynamicCoreParts.h"
#include "DynamicCoreSetup.h"
#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "ResultDataSignalProcess.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ResultDataSignalProcessTest, TheCorePartIsMadeWithTheStorageSizeOfTheCoresConfiguration)
{
    const int32_t block = OSUtil::CreateBlock("ResultDataBlock", 0, "", true);
    std::unique_ptr<AppProcess> made;
    {
        FunctionProcess core(
            "ResultDataCoreMain",
            [&] {
                const CoreConfiguration configuration("ResultDataCore");
                made.reset(DynamicCoreParts::MakeProcess("ResultDataSignalProcess", DynamicCoreSetup{}));
            },
            block);
        ASSERT_TRUE(WaitUntil([&] { return core.Finished(); }));
    }
    auto* process = dynamic_cast<ResultDataSignalProcess*>(made.get());
    ASSERT_NE(nullptr, process);
    EXPECT_EQ(std::string("ResultDataSignalProcess"), process->GetName());
    EXPECT_EQ(524288u, process->GetStorageSize());
    made.reset();
    OSUtil::KillBlock(block);
}
