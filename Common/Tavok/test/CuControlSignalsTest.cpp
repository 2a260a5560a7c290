/*
 * Works on signal objects directly, without any process or message passing. It checks that
 * SignalRegistry creates the listed classes both from their id and from their name, and that new
 * signals start with the expected values. Those values are written out as literals, so a changed
 * default makes a test fail. Apart from the registry singleton the tests share nothing.
 */
#include "AllocCuSig.h"
#include "BlinkSig.h"
#include "CloseCuSig.h"
#include "OpenCuSig.h"
#include "RedcardSig.h"
#include "RegCuSig.h"
#include "RegSocketSig.h"
#include "ShellSig.h"
#include "SignalRegistry.h"
#include "SignalType.h"
#include "TakenDownSig.h"
#include "TavokEventRegSig.h"
#include "TavokEventSig.h"
#include "UnregCuSig.h"
#include "UnregSocketSig.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
TEST(CuControlSignalsTest, EveryClassIsRegisteredByNameAndId)
{
    // Name and id are checked crosswise: the object created from the id must report the name, and
    // the one created from the name must report the id. A null result ends the whole test through
    // the ASSERT, so the cases behind it are not run.
    const struct
    {
        const char* name;
        uint32_t classId;
    } cases[] = {
        {"RegCuSig", RegCuSig::classId()},         {"UnregCuSig", UnregCuSig::classId()},
        {"AllocCuSig", AllocCuSig::classId()},     {"OpenCuSig", OpenCuSig::classId()},
        {"CloseCuSig", CloseCuSig::classId()},     {"TavokEventRegSig", TavokEventRegSig::classId()},
        {"TavokEventSig", TavokEventSig::classId()}, {"BlinkSig", BlinkSig::classId()},
        {"RegSocketSig", RegSocketSig::classId()}, {"UnregSocketSig", UnregSocketSig::classId()},
        {"RedcardSig", RedcardSig::classId()},     {"ShellSig", ShellSig::classId()},
        {"TakenDownSig", TakenDownSig::classId()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The registry hands out a raw pointer that the caller has to delete, hence the
        // unique_ptr.
        std::unique_ptr<TypedObject> byId(SignalRegistry::instance().create(c.classId));
        ASSERT_NE(nullptr, byId);
        EXPECT_STREQ(c.name, byId->getType().getName());
        std::unique_ptr<TypedObject> byName(SignalRegistry::instance().createByName(c.name));
        ASSERT_NE(nullptr, byName);
        EXPECT_EQ(c.classId, byName->getType().getClassId());
    }
}

TEST(CuControlSignalsTest, NewAllocCuSig)
{
    AllocCuSig signal;
    EXPECT_EQ("", signal.getName());
    // A new signal's id has socket 0xFFFC in the upper 16 bits and 0xFF in both the node byte and
    // the source byte.
    EXPECT_EQ(0xFFFCFFFFu, signal.getNewSid());
    EXPECT_EQ(0xFFFCFFFFu, signal.getReplySid());
    EXPECT_EQ(-1, signal.getCid());
    EXPECT_EQ(0, signal.getOutBufferCount());
    EXPECT_EQ(0, signal.getInBufferCount());
    EXPECT_EQ(0, signal.getOutBufferSize());
    EXPECT_EQ(0, signal.getInBufferSize());
    EXPECT_FALSE(signal.isRejected());
    signal.reject();
    EXPECT_TRUE(signal.isRejected());
}

TEST(CuControlSignalsTest, RegCuSigSetBuffersArgumentOrder)
{
    RegCuSig signal;
    EXPECT_EQ(-1, signal.getOwnerPid());
    // The order is out count, out size, in count, in size. As 10 and 1024 differ from each other
    // and from 0, exchanging the out count with its size, or the two directions, would be noticed.
    signal.setBuffers(10, 1024, 0, 0);
    EXPECT_EQ(10, signal.getOutBufferCount());
    EXPECT_EQ(1024, signal.getOutBufferSize());
    EXPECT_EQ(0, signal.getInBufferCount());
    EXPECT_EQ(0, signal.getInBufferSize());
}

TEST(CuControlSignalsTest, NewSignalsOfTheOtherClasses)
{
    EXPECT_EQ(2, TavokEventSig().getKind());
    EXPECT_EQ(-1, TavokEventSig().getCid());
    EXPECT_EQ(-1, TavokEventRegSig().getPid());
    EXPECT_EQ(0xFFFCFFFFu, OpenCuSig().getSid());
    EXPECT_EQ(-1, OpenCuSig().getCid());
    EXPECT_EQ(0xFFFCFFFFu, CloseCuSig().getSid());
    EXPECT_EQ(-1, CloseCuSig().getCid());
    EXPECT_EQ("", UnregCuSig().getName());
    EXPECT_EQ(nullptr, RegSocketSig().getSocket());
    EXPECT_EQ(0xFFFCFFFFu, UnregSocketSig().getSid());
    EXPECT_EQ(nullptr, UnregSocketSig().getSocket());
    EXPECT_EQ(3, UnregSocketSig().getReason());
    EXPECT_EQ(0, RedcardSig().getNode());
    EXPECT_EQ(4, ShellSig().getRequest());
}
} // namespace
