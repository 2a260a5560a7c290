/*
 * Checks the records for controllers, modules and kinds of socket. They hold values, keep lists of
 * socket numbers and describe themselves as text; no process or signal is involved.
 */
#include "ControllerRecord.h"
#include "CuKindRecord.h"
#include "ModuleRecord.h"

#include <gtest/gtest.h>

namespace
{
TEST(TavokRecordsTest, ControllerRecordSocketsAndDescribe)
{
    ControllerRecord controller(7, 1, 2);
    EXPECT_EQ(ControllerRecord::DEFAULT_TIMEOUT, controller.getTimeout());
    controller.addSocket(0xF800);
    controller.addSocket(0xF801);
    // Two sockets are not enough: 0xFFFC is answered until the third is added. From then on the
    // order of adding decides, first for configuration, second for events, third for opening.
    EXPECT_EQ(0xFFFC, controller.configSocket());
    controller.addSocket(0xF802);
    EXPECT_EQ(0xF800, controller.configSocket());
    EXPECT_EQ(0xF801, controller.eventSocket());
    EXPECT_EQ(0xF802, controller.openSocket());
    EXPECT_TRUE(controller.removeSocket(0xF801));
    // The answer tells whether the number was there, so a second removal is false and the count
    // stays 2.
    EXPECT_FALSE(controller.removeSocket(0xF801));
    controller.ticks() = 3;
    EXPECT_EQ("Cid 7, Source 1, Node 2, Sockets 2, Timeout 100, Ticks 3, Connected 1", controller.describe());
    controller.setDisconnected();
    controller.setTimeout(0);
    // A time-out of 0 is kept as it is, and disconnecting leaves sockets and ticks unchanged.
    EXPECT_EQ("Cid 7, Source 1, Node 2, Sockets 2, Timeout 0, Ticks 3, Connected 0", controller.describe());
}

TEST(TavokRecordsTest, ModuleRecordDescribe)
{
    const struct
    {
        // Bit 0x0004 adds the host to the text and bit 0x0400 the word hidden, each independently.
        // The host node is set in all cases but printed only with its bit; node 255 shows until
        // setNode is called.
        uint16_t attributes;
        const char* expected;
    } cases[] = {
        {0x0000, "G1234A:DE001:, node 255, attributes 0x0000"},
        {0x0004, "G1234A:DE001:, node 255, attributes 0x0004, host 5"},
        {0x0404, "G1234A:DE001:, node 255, attributes 0x0404, host 5, hidden"},
        {0x0400, "G1234A:DE001:, node 255, attributes 0x0400, hidden"},
    };
    for (const auto& c : cases)
    {
        ModuleRecord module("G1234A", "DE001:", c.attributes);
        module.setHostNode(5);
        EXPECT_EQ(c.expected, module.describe());
    }
    ModuleRecord module("G1234A", "DE001", 0);
    module.setNode(12);
    EXPECT_EQ("G1234A:DE001, node 12, attributes 0x0000", module.describe());
    module.addRemoteSocket(0x1800);
    EXPECT_TRUE(module.removeRemoteSocket(0x1800));
    EXPECT_FALSE(module.removeRemoteSocket(0x1800));
}

TEST(TavokRecordsTest, CuKindRecordBuffers)
{
    CuKindRecord kind("IN", 42);
    EXPECT_EQ(0, kind.getOutCount());
    // Count and size for the out side come first, then the same for the in side; before this call
    // the out count is 0.
    kind.setBuffers(10, 1024, 2, 300);
    EXPECT_EQ(10, kind.getOutCount());
    EXPECT_EQ(1024, kind.getOutSize());
    EXPECT_EQ(2, kind.getInCount());
    EXPECT_EQ(300, kind.getInSize());
    EXPECT_EQ(42, kind.getOwnerPid());
}
} // namespace
