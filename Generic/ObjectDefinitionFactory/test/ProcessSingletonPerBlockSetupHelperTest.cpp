/*
 * Drives one registry through registration, lookup and removal from three blocks: one hosting, one
 * with its own instance and one with none. Lookups run inside the block under test, because the
 * answer depends on the calling block. The steps build on each other, and the recorder gathers the
 * panics of the whole run for one ordered comparison at the end.
 */
#include "ODF_TestSupport.h"
#include "PanicRecorder.h"
#include "ProcessSingletonPerBlockSetupHelper.h"

#include <gtest/gtest.h>

namespace
{
struct Found
{
    int* instance;
    bool isHosting;
    int32_t block;
};

Found lookupFrom(ProcessSingletonPerBlockSetupHelper<int>& registry, int32_t block)
{
    // Starts zeroed and is filled through the reference capture, so the work in the block must
    // have ended before the return.
    Found found{};
    RunInBlock(block, [&] {
        // With -1 the registry resolves the calling block; a block id asks for that block from
        // anywhere, as the test does later with ownBlock.
        const auto entry = registry.Lookup(-1);
        found = {entry.instance, entry.isHosting, entry.block};
    });
    return found;
}

// Each block reaches its own instance, any other block the hosting one; every misuse panics and
// changes nothing.
TEST(ProcessSingletonPerBlockSetupHelperTest, BlocksReachTheirOwnInstanceElseTheHostingOne)
{
    PanicRecorder panics;
    ProcessSingletonPerBlockSetupHelper<int> registry;
    int hosting = 1;
    int own = 2;
    int other = 3;
    const int32_t hostingBlock = OSUtil::CreateBlock("RegistryHosting", 0, "", true);
    const int32_t ownBlock = OSUtil::CreateBlock("RegistryOwn", 0, "", true);
    const int32_t plainBlock = OSUtil::CreateBlock("RegistryPlain", 0, "", true);

    EXPECT_EQ(lookupFrom(registry, plainBlock).instance, nullptr);
    EXPECT_EQ(panics.Texts(), std::vector<std::string>{"Hosting instance not registered!"});
    // Serves answers false without a panic, unlike Lookup: the final list holds no entry for this
    // call.
    RunInBlock(plainBlock, [&] { EXPECT_FALSE(registry.Serves(-1)); });

    RunInBlock(hostingBlock, [&] {
        const auto entry = registry.Register(&hosting, true);
        EXPECT_TRUE(entry.isHosting);
        EXPECT_EQ(entry.block, hostingBlock);
    });
    RunInBlock(ownBlock, [&] { EXPECT_FALSE(registry.Register(&own, false).isHosting); });
    RunInBlock(ownBlock, [&] { (void)registry.Register(&other, false); });
    RunInBlock(plainBlock, [&] { (void)registry.Register(&other, true); });

    // In a lookup, isHosting tells that the answer fell back to the hosting instance. It is
    // therefore false for the hosting block itself, although Register answered true there.
    const struct
    {
        int32_t from;
        int* instance;
        bool isHosting;
        int32_t block;
    } cases[] = {
        {hostingBlock, &hosting, false, hostingBlock},
        {ownBlock, &own, false, ownBlock},
        // The refused hosting registration entered nothing for the plain block.
        {plainBlock, &hosting, true, hostingBlock},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.from);
        const Found found = lookupFrom(registry, each.from);
        EXPECT_EQ(found.instance, each.instance);
        EXPECT_EQ(found.isHosting, each.isHosting);
        EXPECT_EQ(found.block, each.block);
    }
    EXPECT_EQ(registry.Lookup(ownBlock).instance, &own);

    RunInBlock(hostingBlock, [&] { registry.Unregister(); });
    // Removing the hosting instance ends only the fallback; the block's own entry stays.
    EXPECT_EQ(registry.Lookup(ownBlock).instance, &own);
    EXPECT_EQ(lookupFrom(registry, plainBlock).instance, nullptr);
    RunInBlock(plainBlock, [&] { registry.Unregister(); });
    RunInBlock(ownBlock, [&] { registry.Unregister(); });
    // In order: the first lookup, the second registration in ownBlock, the second hosting
    // registration, the lookup after the hosting instance left, and Unregister in a block without
    // an entry.
    EXPECT_EQ(panics.Texts(), (std::vector<std::string>{"Hosting instance not registered!",
                                                        "Object already registered to this block!",
                                                        "Hosting instance already registered!",
                                                        "Hosting instance not registered!", "Block not found"}));
    for (int32_t block : {hostingBlock, ownBlock, plainBlock})
        OSUtil::KillBlock(block);
}

}  // namespace
