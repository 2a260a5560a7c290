/*
 * Checks how a SigContainer owns, releases, copies and serializes the one signal put into it. A
 * contained signal goes with its container unless takeSignal() hands it back first, and
 * SigTestProbe makes that visible by raising a counter in its destructor. The stream tests size
 * their buffer with SignalCodec::measure before they write. Refused inserts report through a
 * panic, which PanicRecorder collects so that the test can run on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "OSUtilProcessInfo.h"
#include "PanicRecorder.h"
#include "SignalType.h"
#include "SigContainer.h"
#include "SigFast.h"
#include "SigProcessCtrl.h"
#include "SigSyncAck.h"
#include "SigTestSignals.h"
#include "SignalCodec.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(SigContainerTest, TakeFromAnEmptyContainerIsNone)
{
    SigContainer container;
    EXPECT_EQ(container.takeSignal(), nullptr);
    EXPECT_EQ(container.getSignal(), nullptr);
}

TEST(SigContainerTest, FreeingTheContainerFreesItsSignal)
{
    int destroyed = 0;
    SigContainer* container = new SigFast();
    SigBase* inner = new SigTestProbe(destroyed);
    container->InsertSignal(inner);
    EXPECT_EQ(container->getSignal(), inner);
    // A signal inside a container is still its own holder; getHolder() does not lead to the
    // container.
    EXPECT_EQ(inner->getHolder(), inner);
    container->free();
    EXPECT_EQ(destroyed, 1);

    // The container's end frees the signal too.
    destroyed = 0;
    {
        SigSyncAck ending;
        ending.InsertSignal(new SigTestProbe(destroyed));
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(SigContainerTest, SignalTakenOutSurvivesTheContainer)
{
    int destroyed = 0;
    SigContainer* container = new SigContainer();
    SigBase* inner = new SigTestProbe(destroyed);
    container->InsertSignal(inner);
    // From here on the caller owns the signal, so freeing the container leaves the count at 0 and
    // the test has to free inner itself.
    EXPECT_EQ(container->takeSignal(), inner);
    EXPECT_EQ(container->getSignal(), nullptr);
    container->free();
    EXPECT_EQ(destroyed, 0);
    inner->free();
    EXPECT_EQ(destroyed, 1);
}

TEST(SigContainerTest, ContainedSignalFollowsTheContainersOwner)
{
    SigContainer container;
    SigBase* inner = new SigBase();
    container.InsertSignal(inner);
    container.setOwner(-1, 0);
    EXPECT_EQ(container.getOwner(), -1);
    EXPECT_EQ(inner->getOwner(), -1);
    container.setOwner(OSUtil::GetCurrentPid(), 0);
    EXPECT_EQ(inner->getOwner(), OSUtil::GetCurrentPid());
}

TEST(SigContainerTest, InsertPanicsIntoAnOccupiedContainerOrForAnotherOwner)
{
    PanicRecorder panics;
    SigContainer container;
    SigBase* first = new SigBase();
    container.InsertSignal(first);
    // A refused insert leaves the signal with the caller. That is why second and foreign can live
    // on the stack: a container that took them would free them at its end.
    SigBase second;
    container.InsertSignal(&second);
    EXPECT_EQ(container.getSignal(), first);

    SigContainer other;
    SigBase foreign;
    foreign.setOwner(-1, 0);
    other.InsertSignal(&foreign);
    EXPECT_EQ(other.getSignal(), nullptr);
    foreign.setOwner(OSUtil::GetCurrentPid(), 0);

    EXPECT_EQ(panics.Texts(), (std::vector<std::string>{
                                  "SigContainer::InsertSignal(SigBase*) - signal container occupied",
                                  "SigContainer::InsertSignal(SigBase*) - not same signal owner"}));
}

TEST(SigContainerTest, StreamCarriesTheContainedSignalWithItsClassId)
{
    SigSyncAck container;
    SigProcessCtrl* control = new SigProcessCtrl();
    control->setCommand(SigProcessCtrl::COMMAND_KILL);
    container.InsertSignal(control);

    // Class id 5 of SigSyncAck and a zeroed header, then the contained signal in the same form
    // with class id 2. The last eight bytes are COMMAND_KILL as 1 and a null argument. The headers
    // are zero because neither signal was given a sender, addressee or consumer.
    Bytes expected = {0x00, 0x00, 0x00, 0x05};
    expected.resize(4 + SigBase::HEADER_SIZE, 0x00);
    expected.insert(expected.end(), {0x00, 0x00, 0x00, 0x02});
    expected.resize(expected.size() + SigBase::HEADER_SIZE, 0x00);
    expected.insert(expected.end(), {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00});

    Bytes bytes(SignalCodec::measure(container));
    ASSERT_TRUE(SignalCodec::write(container, bytes.data(), static_cast<uint32_t>(bytes.size())));
    EXPECT_EQ(bytes, expected);
}

TEST(SigContainerTest, CloneCopiesTheContainedSignal)
{
    SigFast fast;
    SigTestPayload* inner = new SigTestPayload();
    inner->text = "inside";
    fast.InsertSignal(inner);

    SigFast* copy = signalCast<SigFast>(fast.clone());
    ASSERT_NE(copy, nullptr);
    SigTestPayload* copiedInner = signalCast<SigTestPayload>(copy->getSignal());
    ASSERT_NE(copiedInner, nullptr);
    // The copy must hold a signal of its own, since copy->free() frees one and the end of fast
    // frees the other.
    EXPECT_NE(copiedInner, inner);
    EXPECT_EQ(copiedInner->text, "inside");
    EXPECT_EQ(copiedInner->getOwner(), OSUtil::GetCurrentPid());
    copy->free();
}

TEST(SigContainerTest, EmptyContainerCannotBeCopiedThroughTheStream)
{
    SigContainer empty;
    EXPECT_EQ(empty.clone(), nullptr);
    // The buffer has the measured size, so write() fails for the missing signal and not for lack
    // of room.
    Bytes bytes(SignalCodec::measure(empty));
    EXPECT_FALSE(SignalCodec::write(empty, bytes.data(), static_cast<uint32_t>(bytes.size())));
}

TEST(SigContainerTest, ContainerClassesAndTheirNumbers)
{
    SigContainer container;
    SigFast fast;
    SigSyncAck syncAck;
    EXPECT_EQ(container.getType().getClassId(), 0u);
    EXPECT_EQ(fast.getType().getClassId(), 4u);
    EXPECT_EQ(syncAck.getType().getClassId(), 5u);
    EXPECT_TRUE(fast.isKindOf(SigContainer::CLASS_ID));
    EXPECT_TRUE(syncAck.isKindOf(SigContainer::CLASS_ID));
    EXPECT_TRUE(syncAck.isKindOf(SigBase::classId()));
    // The relation runs one way: a derived container is a SigContainer, but neither the base nor a
    // sibling class counts as the derived one.
    EXPECT_FALSE(container.isKindOf(SigFast::CLASS_ID));
    EXPECT_FALSE(fast.isKindOf(SigSyncAck::CLASS_ID));
}

}  // namespace
