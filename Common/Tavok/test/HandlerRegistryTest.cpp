/*
 * Exercises HandlerRegistry as a plain container, without processes: records are added, looked up,
 * stepped through and removed, and each test has a registry of its own. Removing a record only
 * takes it out of the registry, so a caller has to fetch the pointer first and delete it
 * afterwards.
 */
#include "ControllerRecord.h"
#include "CuKindRecord.h"
#include "HandlerRegistry.h"
#include "ModuleRecord.h"

#include <gtest/gtest.h>

namespace
{
TEST(HandlerRegistryTest, ControllersAndFreeIds)
{
    HandlerRegistry registry;
    EXPECT_FALSE(registry.isCidFree(0));
    EXPECT_FALSE(registry.isCidFree(-1));
    EXPECT_TRUE(registry.isCidFree(5));
    // The arguments are the cid, the source and the node, which is why the connection (1, 3) finds
    // cid 6.
    registry.addController(new ControllerRecord(5, 1, 0));
    registry.addController(new ControllerRecord(6, 1, 3));
    EXPECT_FALSE(registry.isCidFree(5));
    EXPECT_EQ(6, registry.findControllerByConnection(1, 3)->getCid());
    EXPECT_EQ(nullptr, registry.findControllerByConnection(2, 3));
    // Two controllers fill the indices 0 and 1; an index past the end gives null.
    EXPECT_EQ(nullptr, registry.controllerAt(2));
    ControllerRecord* removed = registry.findController(5);
    registry.removeController(5);
    EXPECT_EQ(1u, registry.controllerCount());
    EXPECT_EQ(6, registry.controllerAt(0)->getCid());
    delete removed;
}

TEST(HandlerRegistryTest, NextModuleAndNextKind)
{
    HandlerRegistry registry;
    registry.addModule(new ModuleRecord("A", "1", 0));
    registry.addModule(new ModuleRecord("B", "2", 0));
    // The flag tells two null results apart: it is true when the given module was the last one,
    // and false when the given module is not in the registry, as with "C". It starts as true here
    // so that the first call has to clear it.
    bool end = true;
    EXPECT_EQ("B", registry.nextModule("A", "1", end)->getType());
    EXPECT_FALSE(end);
    EXPECT_EQ(nullptr, registry.nextModule("B", "2", end));
    EXPECT_TRUE(end);
    EXPECT_EQ(nullptr, registry.nextModule("C", "3", end));
    EXPECT_FALSE(end);
    // Strings compare exactly, with their length.
    EXPECT_EQ(nullptr, registry.findModule("A", "1 "));

    EXPECT_EQ(nullptr, registry.firstCuKind());
    registry.addCuKind(new CuKindRecord("IN", 10));
    registry.addCuKind(new CuKindRecord("LI", 11));
    EXPECT_EQ("IN", registry.firstCuKind()->getName());
    EXPECT_EQ("LI", registry.nextCuKind("IN", end)->getName());
    EXPECT_EQ(nullptr, registry.nextCuKind("LI", end));
    EXPECT_TRUE(end);
    CuKindRecord* in = registry.findCuKind("IN");
    registry.removeCuKind("IN");
    delete in;
    EXPECT_EQ(nullptr, registry.findCuKind("IN"));
}

TEST(HandlerRegistryTest, SubscribersRelationsAndAttributes)
{
    HandlerRegistry registry;
    // A pid of -1 is not stored, and the same -1 is what an index past the end returns.
    registry.addSubscriber(-1);
    registry.addSubscriber(12);
    EXPECT_EQ(1u, registry.subscriberCount());
    EXPECT_EQ(12, registry.subscriberAt(0));
    EXPECT_EQ(-1, registry.subscriberAt(1));

    // The repeated pair is stored once: a single removal of (2, 5) is enough for the lookup to
    // move on to slave 6.
    registry.addHostRelation(2, 5);
    registry.addHostRelation(2, 5);
    registry.addHostRelation(2, 6);
    uint16_t host = 0;
    uint16_t slave = 0;
    ASSERT_TRUE(registry.findHostRelation(2, host, slave));
    EXPECT_EQ(5, slave);
    registry.removeHostRelation(2, 5);
    ASSERT_TRUE(registry.findHostRelation(2, host, slave));
    EXPECT_EQ(6, slave);
    // A failed lookup overwrites both outputs with 0xFFFF, so slave does not keep the 6 from
    // before.
    EXPECT_FALSE(registry.findHostRelation(3, host, slave));
    EXPECT_EQ(0xFFFF, host);
    EXPECT_EQ(0xFFFF, slave);

    EXPECT_EQ(0, registry.attributesOfNode(4));
    registry.setAttributesOfNode(4, 0x0404);
    EXPECT_EQ(0x0404, registry.attributesOfNode(4));
}
} // namespace
