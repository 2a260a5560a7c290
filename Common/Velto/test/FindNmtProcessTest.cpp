#include "FindNmtProcess.h"

#include "FunctionProcess.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "RunnableObject.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

namespace
{
// A network-management process of a block that is made and never started: a bus client finds it all the
// same, as it finds the process of a core that has not run yet.
class NmtStandIn : public RunnableObject
{
public:
    explicit NmtStandIn(int32_t block) : pid(OSUtil::CreateProcess(this, "VeltoNmtProcess", 8192, 18, block, 0)) {}
    ~NmtStandIn() override { (void)OSUtil::KillProcess(pid); }
    NmtStandIn(const NmtStandIn&) = delete;
    NmtStandIn& operator=(const NmtStandIn&) = delete;

    const int32_t pid;
};

// What a client in the block finds.
int32_t FoundFrom(int32_t block)
{
    std::atomic<int32_t> found{-2};
    FunctionProcess client("NmtTestClient", [&] { found = FindNmtProcess(); }, block);
    EXPECT_TRUE(WaitUntil([&] { return found != -2; }));
    return found;
}
}  // namespace

// A client takes the network-management process of its own block, else that of the core made first; with
// none there is none.
TEST(FindNmtProcessTest, TheOwnBlocksProcessComesFirstThenTheFirstCoresAndWithoutAnyNone)
{
    const int32_t first = OSUtil::CreateBlock("NmtFirstCore", 0, "", true);
    const int32_t second = OSUtil::CreateBlock("NmtSecondCore", 0, "", true);
    const int32_t without = OSUtil::CreateBlock("NmtCoreWithout", 0, "", true);
    EXPECT_EQ(-1, FoundFrom(without));
    {
        const NmtStandIn firstNmt(first);
        const NmtStandIn secondNmt(second);
        EXPECT_EQ(secondNmt.pid, FoundFrom(second));
        EXPECT_EQ(firstNmt.pid, FoundFrom(first));
        EXPECT_EQ(firstNmt.pid, FoundFrom(without));
    }
    for (const int32_t block : {first, second, without})
        OSUtil::KillBlock(block);
}
