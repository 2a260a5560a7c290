/*
 * Checks how a RunnableObject stores its signal filter, how a running process applies it, and how
 * route chooses between a signal's consumer and the handler. The filter test compares whole
 * filters as int vectors, while the other two read what a RecordingProcess has noted. Signals are
 * made with new and handed over, so whoever takes one also has to free it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "ProcessTestSupport.h"
#include "RunnableObject.h"
#include "SigConsumer.h"

namespace
{
// The first int holds the count, and its sign is part of the filter, so the absolute value says
// how many ids follow. For {-3, 30, 31, 32} ids is 3 and four ints are copied, sign included.
std::vector<int> filterOf(const RunnableObject& object)
{
    const int* filter = object.getSignalFilter();
    int ids = filter[0] < 0 ? -filter[0] : filter[0];
    return std::vector<int>(filter, filter + 1 + ids);
}

// Takes the signals of one class and leaves the others.
class ProbeConsumer : public SigConsumer
{
public:
    bool consume(SigBase* signal) override
    {
        // Answering false leaves the signal alive and untouched, because the caller still has to
        // hand it to someone else.
        if (signalCast<ProbeSig>(signal) == nullptr)
            return false;
        ++taken;
        // Answering true means the signal now belongs to the consumer, so it is freed here and the
        // caller must not use it again.
        signal->free();
        return true;
    }
    std::atomic<int> taken{0};
};
}  // namespace

TEST(RunnableObjectTest, FiltersAreSetClampedCopiedAndExtended)
{
    RunnableObject object;
    EXPECT_EQ(filterOf(object), std::vector<int>{0});
    struct Case
    {
        std::function<void()> set;
        std::vector<int> expected;
    };
    // All cases run on the same object in this order, so each set must replace the former filter
    // completely. The count is clamped to 16 in both directions: 20 becomes 16 and the 17th id is
    // dropped. -20 becomes -16, and its zeros must overwrite the ids 1 to 16 left by the case
    // before.
    const Case cases[] = {
        {[&] { object.setSignalFilter(2, {7, 9}); }, {2, 7, 9}},
        {[&] { object.setSignalFilter(-1, {4}); }, {-1, 4}},
        {[&] { object.setSignalFilter(-3, {4}); }, {-3, 4, 0, 0}},  // ids not given count as 0
        {[&] { object.setSignalFilter(0, {5}); }, {0}},
        {[&] { object.setSignalFilter(20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}); },
         {16, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {[&] { object.setSignalFilter(-20, {}); }, {-16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& each : cases)
    {
        each.set();
        EXPECT_EQ(filterOf(object), each.expected);
    }

    const int whole[] = {-2, 30, 31};
    object.setSignalFilter(whole);
    EXPECT_EQ(filterOf(object), (std::vector<int>{-2, 30, 31}));
    // Adding an id keeps the sign and raises only the magnitude, so -2 becomes -3 here and 1
    // becomes 2 further down.
    object.addSignalFilter(32);
    EXPECT_EQ(filterOf(object), (std::vector<int>{-3, 30, 31, 32}));
    object.addSignalFilter(31);  // already listed
    EXPECT_EQ(filterOf(object), (std::vector<int>{-3, 30, 31, 32}));
    object.setSignalFilter(1, {8});
    object.addSignalFilter(9);
    EXPECT_EQ(filterOf(object), (std::vector<int>{2, 8, 9}));
    object.setSignalFilter(0, {});
    object.addSignalFilter(9);  // "any signal" stays as it is
    EXPECT_EQ(filterOf(object), std::vector<int>{0});
}

TEST(RunnableObjectTest, TheRunLoopReceivesWithTheOwnFilterAndStillEndsOnAKill)
{
    RecordingProcess owner;
    owner.setSignalFilter(1, {static_cast<int>(ProbeSig::CLASS_ID)});
    int32_t pid = OSUtil::CreateProcess(&owner, "Filtering", 4000, 25, 0, 0);
    // Both signals are sent before the process starts, the unwanted one first, so the ProbeSig can
    // only arrive if the loop passes over the OtherSig.
    OSUtil::Send(new OtherSig(), pid);
    OSUtil::Send(new ProbeSig(1), pid);
    OSUtil::StartProcess(pid);
    ASSERT_TRUE(owner.WaitForCount(1));
    EXPECT_EQ(owner.Received()[0].classId, ProbeSig::CLASS_ID);
    // The kill request does not pass the filter either; the process ends all the same.
    EXPECT_TRUE(OSUtil::KillProcess(pid, 5000));
    EXPECT_EQ(owner.ReceivedCount(), 1u);
    EXPECT_TRUE(owner.ended);
}

TEST(RunnableObjectTest, RouteHandsASignalToItsConsumerOrToTheHandler)
{
    RecordingProcess owner;
    ProbeConsumer consumer;
    auto* taken = new ProbeSig(1);
    taken->setConsumer(&consumer);
    EXPECT_EQ(owner.route(taken), 1);
    EXPECT_EQ(consumer.taken, 1);
    EXPECT_EQ(owner.ReceivedCount(), 0u);

    // A signal that its consumer does not take, and one without consumer, go to the handler.
    auto* left = new OtherSig();
    left->setConsumer(&consumer);
    EXPECT_EQ(owner.route(left), 0);
    EXPECT_EQ(owner.route(new ProbeSig(2)), 0);
    // This must be an ASSERT, since the next lines index the first two entries.
    ASSERT_EQ(owner.ReceivedCount(), 2u);
    EXPECT_EQ(owner.Received()[0].classId, OtherSig::CLASS_ID);
    EXPECT_EQ(owner.Received()[1].value, 2);
    EXPECT_EQ(consumer.taken, 1);

    owner.handleSystemSignal(nullptr);
    owner.handleSystemSignal(new ProbeSig(3));
    // Three ProbeSig objects were made in this test. A count of zero shows that the consumer, the
    // handler path and handleSystemSignal each freed theirs.
    EXPECT_EQ(ProbeSig::alive, 0);
}
