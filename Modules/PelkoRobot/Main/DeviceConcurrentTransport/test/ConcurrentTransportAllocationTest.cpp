/*
 * Runs allocation jobs and the matching commands against the device in the host's process and
 * checks how the robot passes between clients. Test clients send an action or a command and get
 * back the reply, while Holder() and Handles() read the device's own state, so that each answer is
 * compared with what really changed. The step tables are sequences: a row starts from the handles
 * the row before it left, so rows cannot be reordered or removed alone.
 */
#include "ConcurrentTransportHost.h"

#include "DeviceConcurrentTransportAllocation.h"
#include "ParElem.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using ConcurrentTransportAllocationTest = ConcurrentTransportTest;
using Allocate = ConcurrTrnspAct_Allocate;

// The holder's client ID and group, "<id>/<group>".
std::string Holder()
{
    // The lambda fills this local by reference, so the text is complete only because OnDevice
    // returns after the lambda has run.
    std::string holder;
    ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport& device) {
        holder = device.holderClientID + "/" + std::to_string(device.holderECGroup);
    });
    return holder;
}


// A host's command with its outputs.
TotabSignal* Command(int32_t token, std::initializer_list<int32_t> outputTypes)
{
    // An entry with only a type is an output to be answered; an input would add false and a value.
    std::vector<CommandArg> outputs;
    for (int32_t type : outputTypes)
        outputs.push_back({type});
    return MakeCommand(token, outputs);
}
}  // namespace

// One client may hold twenty handles at once. The next request of the holder and any request of
// another client get different replies, and neither changes the allocation.
TEST_F(ConcurrentTransportAllocationTest, TheHolderGetsTwentyHandlesAndOthersAreRefused)
{
    ConcurrentTransportClient owner(host.block.id());
    ConcurrentTransportClient other(host.block.id());
    const std::string ownerId = "C" + std::to_string(owner.pid);

    // The arguments are the job, the handle, the silent flag and the process to notify. The handle
    // is 0 here because an allocation has none to name yet, and -1 asks for no later grant.
    const ReturnedAction first = owner.Run(new Allocate(Allocate::JOB_ALLOCATE, 0, false, -1, -1));
    // The handles below are counted from this first one, so the test stops here if it was not
    // issued.
    ASSERT_EQ(first.reply, 0);
    EXPECT_EQ(first.requesterPID, owner.pid);
    EXPECT_EQ(first.holderClientID, ownerId);
    EXPECT_EQ(first.ClientID, ownerId);
    // The allocation above is number 1, so this loop fills the limit. Handles are consecutive: for
    // n = 5 the handle is the first one + 4, and the count is 5.
    for (int32_t n = 2; n <= 20; ++n)
    {
        const ReturnedAction next = owner.Run(new Allocate(Allocate::JOB_ALLOCATE, 0, false, -1, -1));
        ASSERT_EQ(next.reply, 0) << n;
        EXPECT_EQ(next.issuedHandle, first.issuedHandle + n - 1);
        EXPECT_EQ(next.handleCount, n);
    }

    // The silent flag suppresses the event only for a robot held by someone else (29600). The
    // holder's own request over the limit (29601) raises its event even when silent.
    const struct
    {
        ConcurrentTransportClient* client;
        bool silent;
        int32_t reply;
        int32_t errorEvent;
    } refusals[] = {
        {&owner, false, 29601, 29601},
        {&owner, true, 29601, 29601},
        {&other, false, 29600, 29600},
        {&other, true, 29600, 0},
    };
    for (const auto& c : refusals)
    {
        SCOPED_TRACE(c.client == &owner ? "owner" : "other");
        const ReturnedAction refused = c.client->Run(new Allocate(Allocate::JOB_ALLOCATE, 0, c.silent, -1, -1));
        EXPECT_EQ(refused.reply, c.reply);
        EXPECT_EQ(refused.errorEvent, c.errorEvent);
        // A refusal issues handle 0 but still reports the holder's ID and its twenty handles, also
        // to the client that holds nothing.
        EXPECT_EQ(refused.issuedHandle, 0);
        EXPECT_EQ(refused.handleCount, 20);
        EXPECT_EQ(refused.holderClientID, ownerId);
    }
    EXPECT_EQ(Handles().size(), 20u);
}

// Releases handles one by one, out of their order of issue, with invalid requests in between. The
// holder must stay the same until the list is empty.
TEST_F(ConcurrentTransportAllocationTest, TheRobotIsFreeOnlyAfterTheLastReleaseAndBadHandlesChangeNothing)
{
    ConcurrentTransportClient owner(host.block.id());
    const int32_t a = owner.Run(new Allocate(Allocate::JOB_ALLOCATE, 0, false, -1, -1)).issuedHandle;
    const int32_t b = owner.Run(new Allocate(Allocate::JOB_ALLOCATE, 0, false, -1, -1)).issuedHandle;
    const int32_t c = owner.Run(new Allocate(Allocate::JOB_ALLOCATE, 0, false, -1, -1)).issuedHandle;
    // The client never configured itself, so it goes by the default ID, "C" and its PID, and the
    // default group 6.
    const std::string ownerHolder = "C" + std::to_string(owner.pid) + "/6";

    // c + 1 is a handle not issued yet and 0 is never a valid one; both give 29602, for a release
    // as for a reset, and silence removes only the event. Job 0 succeeds without changing
    // anything. The second release of b shows that a handle is valid once only. After the last
    // release the holder's name is gone while group 6 remains.
    const struct
    {
        int32_t job;
        int32_t handle;
        bool silent;
        int32_t reply;
        int32_t errorEvent;
        std::vector<int32_t> handlesAfter;
        std::string holderAfter;
    } steps[] = {
        {Allocate::JOB_RELEASE, 0, false, 29602, 29602, {a, b, c}, ownerHolder},
        {Allocate::JOB_RESET, 0, false, 29602, 29602, {a, b, c}, ownerHolder},
        {Allocate::JOB_RELEASE, c + 1, true, 29602, 0, {a, b, c}, ownerHolder},
        {Allocate::JOB_RESET, c + 1, false, 29602, 29602, {a, b, c}, ownerHolder},
        {0, 0, false, 0, 0, {a, b, c}, ownerHolder},
        {Allocate::JOB_RELEASE, b, false, 0, 0, {a, c}, ownerHolder},
        {Allocate::JOB_RELEASE, b, false, 29602, 29602, {a, c}, ownerHolder},
        {Allocate::JOB_RELEASE, a, false, 0, 0, {c}, ownerHolder},
        {Allocate::JOB_RELEASE, c, false, 0, 0, {}, "<NotAllocated>/6"},
    };
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        const auto& step = steps[i];
        SCOPED_TRACE(i);
        const ReturnedAction result = owner.Run(new Allocate(step.job, step.handle, step.silent, -1, -1));
        EXPECT_EQ(result.reply, step.reply);
        EXPECT_EQ(result.errorEvent, step.errorEvent);
        EXPECT_EQ(Handles(), step.handlesAfter);
        EXPECT_EQ(Holder(), step.holderAfter);
        // The count is compared only for accepted steps; for refused ones the handle list above is
        // the check.
        if (step.reply == 0)
        {
            EXPECT_EQ(result.handleCount, static_cast<int32_t>(step.handlesAfter.size()));
        }
    }

    // A reset with one valid handle releases every handle of the holder.
    const int32_t d = owner.Run(new Allocate(Allocate::JOB_ALLOCATE, 0, false, -1, -1)).issuedHandle;
    // This handle is never named again, so only the reset through d can release it.
    owner.Run(new Allocate(Allocate::JOB_ALLOCATE, 0, false, -1, -1));
    EXPECT_GT(d, c) << "handles are never reused";
    EXPECT_EQ(owner.Run(new Allocate(Allocate::JOB_RESET, d, false, -1, -1)).reply, 0);
    EXPECT_TRUE(Handles().empty());
    EXPECT_EQ(Holder(), "<NotAllocated>/6");
}

// A refused request that names a process to notify stays queued, and the release of the owner's
// last handle turns it into a grant signal.
TEST_F(ConcurrentTransportAllocationTest, AWaitingRequesterGetsTheRobotWithTheLastRelease)
{
    ConcurrentTransportClient owner(host.block.id());
    ConcurrentTransportClient waiting(host.block.id());
    const int32_t first = owner.Run(new Allocate(Allocate::JOB_ALLOCATE, 0, false, -1, -1)).issuedHandle;
    const int32_t second = owner.Run(new Allocate(Allocate::JOB_ALLOCATE, 0, false, -1, -1)).issuedHandle;

    // Passing its own PID as the fourth argument is what queues the client; the reply is still the
    // refusal 29600.
    const ReturnedAction refused = waiting.Run(new Allocate(Allocate::JOB_ALLOCATE, 0, false, waiting.pid, -1));
    EXPECT_EQ(refused.reply, 29600);
    EXPECT_EQ(refused.errorEvent, 0) << "a queued request raises no event";

    EXPECT_EQ(owner.Run(new Allocate(Allocate::JOB_RELEASE, first, false, -1, -1)).reply, 0);
    // With two handles held, the first release must not hand over the robot.
    EXPECT_TRUE(waiting.Grants().empty()) << "the owner still holds a handle";
    EXPECT_EQ(owner.Run(new Allocate(Allocate::JOB_RELEASE, second, false, -1, -1)).reply, 0);

    // The grant arrives as a signal of its own, apart from the owner's reply, so it has to be
    // waited for.
    ASSERT_TRUE(WaitUntil([&] { return !waiting.Grants().empty(); }));
    const ConcurrTrnspAllocationGranted grant = waiting.Grants().front();
    EXPECT_EQ(grant.ClientPID, waiting.pid);
    EXPECT_EQ(grant.NotifyPID, waiting.pid);
    EXPECT_EQ(grant.ClientID, "C" + std::to_string(waiting.pid));
    EXPECT_EQ(grant.ECGroup, 6);
    // A grant carries a newly issued handle, not one taken over from the owner.
    EXPECT_GT(grant.handle, second);
    EXPECT_EQ(Handles(), std::vector<int32_t>{grant.handle});
    EXPECT_EQ(Holder(), "C" + std::to_string(waiting.pid) + "/6");

    // The waiting client releases the granted handle like one it requested itself.
    EXPECT_EQ(waiting.Run(new Allocate(Allocate::JOB_RELEASE, grant.handle, false, -1, -1)).reply, 0);
    EXPECT_EQ(waiting.Grants().size(), 1u) << "one grant only";
    EXPECT_EQ(Holder(), "<NotAllocated>/6");
}

// Commands name no handle: an allocation pushes one on the command stack, a release takes the
// newest and a reset clears them all. The table follows the stack from empty through two handles
// and back.
TEST_F(ConcurrentTransportAllocationTest, TheCommandsAllocateAndReleaseOnTheCommandHandleStack)
{
    ConcurrentTransportClient controller(host.block.id());
    ConcurrentTransportClient stranger(host.block.id());
    using Device = DeviceConcurrentTransportAllocation;
    constexpr int32_t INT = ParElem::TYPE_INT;
    constexpr int32_t STR = ParElem::TYPE_STR;
    const std::string controllerId = "C" + std::to_string(controller.pid);

    // The acknowledge is 1 exactly where the reply is 0. The short query answers the asking
    // client's count and the total; the long one adds the holder, so the stranger reads 0, 2 and
    // the controller's ID. A refused allocation still answers the holder's count, here 2, while
    // the stranger's refused release answers 0. Releasing or resetting with nothing held gives
    // 29602.
    const struct
    {
        ConcurrentTransportClient* client;
        int32_t token;
        std::initializer_list<int32_t> outputs;
        int32_t ack;
        int32_t reply;
        std::vector<std::string> answered;
        size_t handlesAfter;
    } steps[] = {
        {&controller, Device::TOKEN_DEALLOC, {INT}, 0, 29602, {"0"}, 0},
        {&controller, Device::TOKEN_ALLOC_QUERY, {INT, INT}, 1, 0, {"0", "0"}, 0},
        {&controller, Device::TOKEN_ALLOC, {INT}, 1, 0, {"1"}, 1},
        {&controller, Device::TOKEN_ALLOC_QUERY, {INT, INT}, 1, 0, {"1", "1"}, 1},
        {&controller, Device::TOKEN_ALLOC, {INT}, 1, 0, {"2"}, 2},
        {&stranger, Device::TOKEN_ALLOC, {INT}, 0, 29600, {"2"}, 2},
        {&stranger, Device::TOKEN_ALLOC_QUERY_LONG, {INT, INT, STR}, 1, 0, {"0", "2", controllerId}, 2},
        {&stranger, Device::TOKEN_DEALLOC, {INT}, 0, 29602, {"0"}, 2},
        {&controller, Device::TOKEN_DEALLOC, {INT}, 1, 0, {"1"}, 1},
        {&controller, Device::TOKEN_ALLOC, {INT}, 1, 0, {"2"}, 2},
        {&controller, Device::TOKEN_ALLOC_RESET, {}, 1, 0, {}, 0},
        {&controller, Device::TOKEN_ALLOC_QUERY, {INT, INT}, 1, 0, {"0", "0"}, 0},
        {&controller, Device::TOKEN_ALLOC_RESET, {}, 0, 29602, {}, 0},
        {&controller, Device::TOKEN_CLIENT_ID_QUERY, {STR}, 1, 0, {controllerId}, 0},
    };
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        const auto& step = steps[i];
        SCOPED_TRACE(i);
        const CommandReply reply = step.client->Command(Command(step.token, step.outputs));
        EXPECT_EQ(reply.ack, step.ack);
        EXPECT_EQ(reply.reply, step.reply);
        EXPECT_EQ(reply.outputs, step.answered);
        EXPECT_EQ(Handles().size(), step.handlesAfter);
    }
    // Starts at 0 so that the -1 expected below, the mark of a stack without an owner, can only
    // come from the device.
    int32_t commandClientKey = 0;
    ConcurrentTransportHost::OnDevice(
        [&](DeviceConcurrentTransport& device) { commandClientKey = device.commandClientKey; });
    EXPECT_EQ(commandClientKey, -1);
}

// Here the robot is held through a client's action and not through a command, and the refused
// command has to raise an event as well as answer.
TEST_F(ConcurrentTransportAllocationTest, ACommandRefusedOnAClientModulesRobotRaisesItsEvent)
{
    ConcurrentTransportClient module(host.block.id());
    ConcurrentTransportClient controller(host.block.id());
    const int32_t moduleJob = module.Run(new Allocate(Allocate::JOB_ALLOCATE, 0, false, -1, -1)).JobID;
    // Empties the event list, so that the event taken below belongs to the command.
    host.block.events().Take();
    const CommandReply reply =
        controller.Command(Command(DeviceConcurrentTransportAllocation::TOKEN_ALLOC, {ParElem::TYPE_INT}));
    EXPECT_EQ(reply.reply, 29600);
    EXPECT_EQ(reply.ack, 0);
    // The error event carries the JobID of the command's job, made after the module's.
    const std::vector<std::string> events = host.block.events().Take(1);
    ASSERT_EQ(events.size(), 1u);
    // An event reads as "E", the code, a comma and the JobID: from "E29600,12" the substring after
    // the prefix gives 12.
    const std::string prefix = "E29600,";
    // rfind with position 0 matches only at the start of the text. It is asserted because the
    // number is parsed from what follows the prefix.
    ASSERT_EQ(events[0].rfind(prefix, 0), 0u) << events[0];
    EXPECT_GT(std::stoi(events[0].substr(prefix.size())), moduleJob) << events[0];
}
