/*
 * Checks how a scope keeps one mask per block in a small table and offers the union of them as its
 * overall mask, and how the registry finds, sorts and reports scopes by name. updateMask changes
 * the entry of the current block, so tests with several blocks call it through RunInTraceBlock and
 * then read the results from outside. The scopes are static because the registry holds on to their
 * addresses after a test has ended.
 */
#include "OSUtilProcessInfo.h"
#include "TraceRegistry.h"
#include "TraceScope.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
int32_t CreateTestBlock(const char* name)
{
    return OSUtil::CreateBlock(name, 0, "", true);
}

// Counts the used slots in a copy of the table. With no table in use the copy has free slots only,
// and the result is 0.
uint32_t TableSize(const TraceScope& scope)
{
    TraceBlockMasks masks;
    scope.copyBlockMasks(masks);
    uint32_t count = 0;
    for (int index = 0; index < TraceBlockMasks::SLOT_COUNT; ++index)
        if (masks.SlotAt(index).block != TraceBlockMasks::FREE_BLOCK)
            ++count;
    return count;
}
} // namespace

TEST(TraceScopeTest, NewScopeHasNoMaskAndNoTable)
{
    static TraceScope scope("ScopeTestUntouched");
    TraceBlockMasks masks;
    EXPECT_EQ(0u, scope.getMask());
    // A false return says that no block has an entry; the scope is registered by its constructor
    // all the same.
    EXPECT_FALSE(scope.copyBlockMasks(masks));
    EXPECT_EQ(&scope, TraceRegistry::instance().findScope("ScopeTestUntouched"));
}

TEST(TraceScopeTest, SettingAndClearingAllBitsEmptiesTheTable)
{
    static TraceScope scope("ScopeTestSetClear");
    scope.updateMask(0, 0x10001);
    EXPECT_EQ(0x10001u, scope.getMask());
    EXPECT_EQ(0x10001u, scope.getBlockMask(OSUtil::GetCurrentBlock()));
    EXPECT_EQ(1u, TableSize(scope));
    // Clearing the last bits of the only block removes its entry altogether instead of leaving one
    // with mask 0.
    scope.updateMask(TraceScope::ALL, 0);
    EXPECT_EQ(0u, scope.getMask());
    EXPECT_EQ(0u, TableSize(scope));
    TraceBlockMasks masks;
    EXPECT_FALSE(scope.copyBlockMasks(masks));
}

TEST(TraceScopeTest, UnionOfTwoBlocksAndClearingOne)
{
    static TraceScope scope("ScopeTestUnion");
    const int32_t first = CreateTestBlock("ScopeUnionA");
    const int32_t second = CreateTestBlock("ScopeUnionB");
    RunInTraceBlock(first, [] { scope.updateMask(0, 0x10001); });
    RunInTraceBlock(second, [] { scope.updateMask(0, 0x20000); });
    // The overall mask joins both blocks: 0x10001 with 0x20000 gives 0x30001. When the second
    // block clears its bit, the union has to be worked out again from what is left.
    EXPECT_EQ(0x30001u, scope.getMask());
    RunInTraceBlock(second, [] { scope.updateMask(0x20000, 0); });
    EXPECT_EQ(0x10001u, scope.getMask());
    // The second block's entry stays with mask 0 as long as the first still has bits set.
    EXPECT_EQ(2u, TableSize(scope));
    EXPECT_EQ(0u, scope.getBlockMask(second));
    RunInTraceBlock(first, [] { scope.updateMask(TraceScope::ALL, 0); });
    EXPECT_EQ(0u, scope.getMask());
    OSUtil::KillBlock(first);
    OSUtil::KillBlock(second);
}

TEST(TraceScopeTest, IntBitBelongsToOneBlockOnly)
{
    static TraceScope scope("ScopeTestInt");
    const int32_t first = CreateTestBlock("ScopeIntA");
    const int32_t second = CreateTestBlock("ScopeIntB");
    RunInTraceBlock(first, [] { scope.updateMask(0, TraceScope::INT | 0x1); });
    // Setting the INT bit in one block takes it away from the block that had it. The first keeps
    // its other bit, 0x1, and clearing INT in the second doesn't give it back.
    RunInTraceBlock(second, [] { scope.updateMask(0, TraceScope::INT); });
    EXPECT_EQ(0x1u, scope.getBlockMask(first));
    EXPECT_EQ(TraceScope::INT, scope.getBlockMask(second));
    EXPECT_EQ(TraceScope::INT | 0x1, scope.getMask());
    RunInTraceBlock(second, [] { scope.updateMask(TraceScope::INT, 0); });
    EXPECT_EQ(0x1u, scope.getMask());
    RunInTraceBlock(first, [] { scope.updateMask(TraceScope::ALL, 0); });
    OSUtil::KillBlock(first);
    OSUtil::KillBlock(second);
}

TEST(TraceScopeTest, ExistingMaskIsChangedByClearThenSet)
{
    static TraceScope scope("ScopeTestChange");
    scope.updateMask(0, 0x30007);
    scope.updateMask(0x20006, 0x40000);
    // The clear comes first: 0x30007 without 0x20006 leaves 0x10001, and setting 0x40000 then
    // gives 0x50001.
    EXPECT_EQ(0x50001u, scope.getMask());
    scope.updateMask(TraceScope::ALL, 0);
}

TEST(TraceScopeTest, RegistryListsScopesInByteOrder)
{
    // The lower-case name is registered first, so the order of registration can't produce the
    // expected result. In byte order 'O' comes before 'o'.
    static TraceScope lower("ScopeTestorder");
    static TraceScope upper("ScopeTestOrder");
    const std::vector<TraceScope*> scopes = TraceRegistry::instance().getScopes();
    ASSERT_TRUE(std::is_sorted(scopes.begin(), scopes.end(), [](TraceScope* a, TraceScope* b) {
        return std::string(a->getName()) < std::string(b->getName());
    }));
    auto upperAt = std::find(scopes.begin(), scopes.end(), &upper);
    auto lowerAt = std::find(scopes.begin(), scopes.end(), &lower);
    EXPECT_LT(upperAt, lowerAt);
}

// Readers copy the table while another process changes it again and again; the copy always holds a
// consistent mask (ThreadSanitizer proves the absence of unguarded accesses).
TEST(TraceScopeTest, ReadersAndWritersRunConcurrently)
{
    static TraceScope scope("ScopeTestConcurrent");
    std::atomic<bool> stop{false};
    FunctionProcess writer("ScopeWriter", [&] {
        while (!stop.load())
        {
            scope.updateMask(0, 0x10001);
            scope.updateMask(TraceScope::ALL, 0);
        }
    });
    for (int round = 0; round < 20000; ++round)
    {
        TraceBlockMasks masks;
        scope.copyBlockMasks(masks);
        for (int index = 0; index < TraceBlockMasks::SLOT_COUNT; ++index)
        {
            const TraceBlockMasks::Slot& slot = masks.SlotAt(index);
            if (slot.block != TraceBlockMasks::FREE_BLOCK)
            {
                // The writer goes from no entry straight to both bits and back. A slot in use with
                // one bit or none would be a half-made change.
                ASSERT_EQ(0x10001u, slot.value);
            }
        }
    }
    // The writer is declared after the flag and destroyed before it, so the flag it reads is valid
    // until it ends.
    stop.store(true);
}

// A second scope of a name takes the name over and is reported; registering one scope again is no repeat.
TEST(TraceScopeTest, RegistryReportsANameThatTwoScopesShare)
{
    TraceRegistry& registry = TraceRegistry::instance();
    static TraceScope once("ScopeTestOnce");
    // The constructor has already registered this scope; adding the same address again must not
    // count as a repeated name.
    registry.addScope(&once);
    static TraceScope first("ScopeTestTwice");
    static TraceScope second("ScopeTestTwice");
    const std::vector<std::string> repeated = registry.getRepeatedNames();
    EXPECT_EQ(&second, registry.findScope("ScopeTestTwice"));
    EXPECT_NE(repeated.end(), std::find(repeated.begin(), repeated.end(), "ScopeTestTwice"));
    EXPECT_EQ(repeated.end(), std::find(repeated.begin(), repeated.end(), "ScopeTestOnce"));
}
