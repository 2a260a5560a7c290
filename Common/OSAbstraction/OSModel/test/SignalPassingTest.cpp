/*
 * Checks how signals pass between processes: filters and order in a receive, time-outs,
 * undeliverable targets, replies, fast signals, synchronous sends and the fast semaphore. The main
 * thread takes part as a process of its own, with self() as its pid. Its queue outlives a single
 * test, so a test has to take back what ends up there or a later one would receive it. The other
 * side is usually a RecordingProcess whose onSignal or onStart callback plays the partner, while
 * the test waits for a count, a flag or an answer. ProbeSig::alive back at 0 shows that no probe
 * was leaked.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "OSUtil.h"
#include "OSUtilFastSem.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "ProcessTestSupport.h"
#include "ProcessWait.h"
#include "QueueElement.h"
#include "ReceiveQueue.h"
#include "SigFast.h"
#include "SigPlain.h"
#include "SigProcessCtrl.h"
#include "SigSyncAck.h"
#include "SignalDelivery.h"

namespace
{
using Clock = std::chrono::steady_clock;

// Filters are arrays of int, whereas the cases below hold class numbers as uint32_t, so the
// numbers used in filters are converted here.
const int PROBE = static_cast<int>(ProbeSig::CLASS_ID);
const int OTHER = static_cast<int>(OtherSig::CLASS_ID);
const int FAST = static_cast<int>(SigFast::CLASS_ID);

int32_t self()
{
    return OSUtil::GetCurrentPid();
}

// Frees whatever is left in the main thread's queue.
void drainOwnQueue()
{
    // With a time-out of 0, Receive answers null as soon as the queue is empty, which ends the
    // loop without a wait.
    while (SigBase* left = OSUtil::Receive(nullptr, 0))
        left->free();
}

long msSince(Clock::time_point start)
{
    // The cast cuts off the fraction: 49.9 ms counts as 49, so a check for at least 50 passes only
    // once 50 full milliseconds have gone by.
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}
}  // namespace

TEST(SignalPassingTest, FiltersPassByClassWord)
{
    struct Case
    {
        // The first element gives the rule and the number of classes behind it: n lets only the n
        // listed classes pass, -n lets all but those pass, and 0 lets everything pass. So {2, 7,
        // 9} passes 9 and stops 8, while {-2, 4, 5} stops 5.
        std::vector<int> filter;
        uint32_t classWord;
        bool passes;
    };
    const Case cases[] = {
        {{0}, 7, true},
        {{2, 7, 9}, 9, true},
        {{2, 7, 9}, 8, false},
        {{-1, 4}, 4, false},
        {{-1, 4}, 5, true},
        {{-2, 4, 5}, 5, false},
        {{1, 30000}, 30000, true},
    };
    for (const Case& each : cases)
        EXPECT_EQ(ReceiveQueue::Passes(each.filter.data(), each.classWord), each.passes) << each.classWord;
    // Without a filter everything passes, just as with {0}.
    EXPECT_TRUE(ReceiveQueue::Passes(nullptr, 123));
}

TEST(SignalPassingTest, ReceiveTakesTheOldestSignalThatPassesTheFilter)
{
    // Queue: Other(1), Probe(2), Fast(Probe 3), Probe(4)
    auto fill = [] {
        OSUtil::Send(new OtherSig(), self());
        OSUtil::Send(new ProbeSig(2), self());
        // SendFast queues the probe inside a SigFast, so a filter for PROBE passes over this entry
        // and a filter for FAST finds it.
        OSUtil::SendFast(new ProbeSig(3), self());
        OSUtil::Send(new ProbeSig(4), self());
    };
    struct Case
    {
        std::vector<int> filter;
        uint32_t classId;
        // Compared only when the received signal is a probe; -1 fills the cases that end in
        // another class.
        int32_t value;
    };
    // Several queued signals can match, and the oldest must win: {1, PROBE} skips Other and takes
    // 2, not 4. {-2, OTHER, PROBE} passes over the first two entries and takes the fast one.
    const Case cases[] = {
        {{1, PROBE}, ProbeSig::CLASS_ID, 2},
        {{2, PROBE, FAST}, ProbeSig::CLASS_ID, 2},
        {{1, FAST}, SigFast::CLASS_ID, -1},
        {{-2, OTHER, PROBE}, SigFast::CLASS_ID, -1},
        {{-1, FAST}, OtherSig::CLASS_ID, -1},
        {{0}, OtherSig::CLASS_ID, -1},
    };
    for (const Case& each : cases)
    {
        // Each case needs the same four signals in the queue, which is why the three left over are
        // drained at the end of the round.
        fill();
        SigBase* signal = OSUtil::Receive(each.filter.data(), 0);
        ASSERT_NE(signal, nullptr);
        EXPECT_EQ(signal->getType().getClassId(), each.classId);
        if (auto* probe = signalCast<ProbeSig>(signal))
        {
            EXPECT_EQ(probe->value, each.value);
        }
        EXPECT_EQ(signal->getSender(), self());
        // The thread sends to itself, so sender and owner are the same pid here.
        EXPECT_EQ(signal->getOwner(), self());
        signal->free();
        drainOwnQueue();
    }
    OSUtil::Send(new ProbeSig(1), self());
    // The temporary vector lives until the end of the full expression, so the filter stays valid
    // throughout the call. The probe does not match and has to stay queued for the next receive.
    EXPECT_EQ(OSUtil::Receive(std::vector<int>{1, FAST}.data(), 0), nullptr);
    SigBase* any = OSUtil::Receive(nullptr, 0);
    ASSERT_NE(any, nullptr);
    any->free();
    // Also covers the probes carried by fast signals: freeing the SigFast has to free its content
    // too.
    EXPECT_EQ(ProbeSig::alive, 0);
}

TEST(SignalPassingTest, SignalsLeftByAFilteredReceiveStayOlderThanLaterOnes)
{
    OSUtil::Send(new ProbeSig(1), self());
    OSUtil::Send(new OtherSig(), self());
    OSUtil::Send(new ProbeSig(2), self());
    // To reach Other, the receive passes over probe 1, which must keep its place ahead of probe 2
    // and of everything sent later.
    SigBase* other = OSUtil::Receive(std::vector<int>{1, OTHER}.data(), 0);
    ASSERT_NE(other, nullptr);
    other->free();
    OSUtil::Send(new ProbeSig(3), self());
    OSUtil::SendFast(new ProbeSig(4), self());
    OSUtil::Send(new ProbeSig(5), self());
    // No Other is left, so this call looks at all five remaining signals and must leave them as
    // they are.
    EXPECT_EQ(OSUtil::Receive(std::vector<int>{1, OTHER}.data(), 0), nullptr);
    std::vector<int32_t> order;
    while (SigBase* signal = OSUtil::Receive(nullptr, 0))
    {
        // The fast one comes as its SigFast wrapper: 0.
        auto* probe = signalCast<ProbeSig>(signal);
        order.push_back(probe != nullptr ? probe->value : 0);
        signal->free();
    }
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3, 0, 5}));
    EXPECT_EQ(ProbeSig::alive, 0);
}

TEST(SignalPassingTest, StreamsFromSeveralSendersArriveWholeAndInOrderPerSender)
{
    constexpr int SENDERS = 4;
    constexpr int32_t SIGNALS = 3000;
    const int32_t main = self();
    std::vector<std::thread> senders;
    for (int index = 0; index < SENDERS; ++index)
    {
        // The index is captured by value, because the loop variable changes while the threads are
        // already running.
        senders.emplace_back([main, index] {
            const int32_t pid = 0x10000310 + index;
            // Registering on the sending thread itself gives that thread the pid that getSender()
            // reports later. The four threads use 0x10000310 to 0x10000313.
            RegisterExternalProcess("StreamSender", pid, 1);
            for (int32_t value = 1; value <= SIGNALS; ++value)
            {
                OSUtil::Send(new ProbeSig(value), main);
                // Now and then a pause, so that the receiver also waits and is woken.
                if (value % 500 == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            UnregisterExternalProcess(pid);
        });
    }
    // The last value seen from each sender. Values start at 1 and this at 0, so the next one must
    // be last + 1: after 41 from sender 2 only 42 keeps inOrder true. How the senders interleave
    // does not matter.
    int32_t last[SENDERS] = {};
    bool inOrder = true;
    int received = 0;
    // Every other receive takes probes only: what it leaves behind keeps its place.
    const std::vector<int> probesOnly{1, PROBE};
    for (; received < SENDERS * SIGNALS; ++received)
    {
        // The limit of 10 seconds turns a lost signal into a failed count instead of an endless
        // wait.
        SigBase* signal = OSUtil::Receive(received % 2 == 0 ? nullptr : probesOnly.data(), 10000);
        auto* probe = signalCast<ProbeSig>(signal);
        if (probe == nullptr)
            break;
        const int sender = static_cast<int>(signal->getSender() - 0x10000310);
        // The range is tested before last[sender] is read, so an unexpected pid fails the test
        // instead of indexing outside the array.
        inOrder = inOrder && sender >= 0 && sender < SENDERS && probe->value == last[sender] + 1;
        if (sender >= 0 && sender < SENDERS)
            last[sender] = probe->value;
        signal->free();
    }
    // Needed after an early break as well: destroying a std::thread that is still joinable
    // terminates the program.
    for (std::thread& each : senders)
        each.join();
    EXPECT_EQ(received, SENDERS * SIGNALS);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(OSUtil::Receive(nullptr, 0), nullptr);
    EXPECT_EQ(ProbeSig::alive, 0);
}

TEST(SignalPassingTest, TimedReceiveWaitsItsTimeOrTheSignal)
{
    Clock::time_point start = Clock::now();
    EXPECT_EQ(OSUtil::Receive(nullptr, 0), nullptr);
    EXPECT_LT(msSince(start), 20);

    start = Clock::now();
    EXPECT_EQ(OSUtil::Receive(nullptr, 50), nullptr);
    long waited = msSince(start);
    EXPECT_GE(waited, 50);
    EXPECT_LT(waited, 500);

    int32_t main = self();
    std::thread sender([main] {
        RegisterExternalProcess("LateSender", 0x10000300, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        OSUtil::Send(new ProbeSig(9), main);
        UnregisterExternalProcess(0x10000300);
    });
    start = Clock::now();
    // The signal is sent after about 20 ms, so returning well within the limit shows that its
    // arrival ended the wait.
    SigBase* signal = OSUtil::Receive(nullptr, 5000);
    long took = msSince(start);
    // Joined before the first ASSERT, since a failing ASSERT returns from the test and would leave
    // a joinable thread behind.
    sender.join();
    ASSERT_NE(signal, nullptr);
    EXPECT_LT(took, 1000);
    EXPECT_EQ(signal->getSender(), 0x10000300);
    signal->free();
}

TEST(SignalPassingTest, UndeliverableSignalsAreFreed)
{
    RecordingProcess owner;
    int32_t killed = OSUtil::CreateProcess(&owner, "KilledTarget", 4000, 25, 0, 0);
    ASSERT_TRUE(OSUtil::KillProcess(killed));
    // The sender gives up its signal even when nobody can take it, so each kind of send has to
    // free it. This holds for numbers without a process as well as for the pid of a process that
    // was just killed.
    for (int32_t destination : {0, -1, 0x0FFFFFF7, killed})
    {
        OSUtil::Send(new ProbeSig(1), destination);
        OSUtil::SendFast(new ProbeSig(2), destination);
        OSUtil::SendQuietly(new ProbeSig(3), destination);
        SigPlain* plain = new SigPlain(static_cast<uint16_t>(8));
        plain->Send(destination);
        EXPECT_EQ(ProbeSig::alive, 0) << destination;
    }
    // A null signal is accepted and puts nothing into the queue.
    OSUtil::Send(nullptr, self());
    EXPECT_EQ(OSUtil::Receive(nullptr, 0), nullptr);
}

// A signal posted quietly waits in the queue until something wakes its receiver, which then takes it in
// its order.
TEST(SignalPassingTest, QuietSignalsAreTakenInTheirOrderWithTheNextThatWakes)
{
    RecordingProcess receiver;
    ScopedProcess process(receiver, "QuietReceiver");
    OSUtil::SendQuietly(new ProbeSig(1), process.pid);
    OSUtil::SendQuietly(new ProbeSig(2), process.pid);
    OSUtil::Send(new ProbeSig(3), process.pid);
    ASSERT_TRUE(receiver.WaitForCount(3));
    std::vector<int32_t> values;
    for (const ReceivedSignal& each : receiver.Received())
        values.push_back(each.value);
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), values);
}

TEST(SignalPassingTest, ReplyGoesBackToTheSenderWithTheConsumersSwapped)
{
    RecordingProcess echo;
    echo.onSignal = [](SigBase* signal) { OSUtil::Reply(signal); };
    ScopedProcess process(echo, "Echo");
    auto* signal = new ProbeSig(5);
    OSUtil::Send(signal, process.pid);
    SigBase* back = OSUtil::Receive(nullptr, 5000);
    // Reply sends back the object it was given, not a copy, so the pointers can be compared. After
    // a time-out back is null and the comparison fails too.
    ASSERT_EQ(back, signal);
    EXPECT_EQ(back->getSender(), process.pid);
    back->free();
}

TEST(SignalPassingTest, PlainSignalsCarryTheirBuffer)
{
    RecordingProcess echo;
    echo.onSignal = [](SigBase* signal) { signal->ReturnToSender(); };
    ScopedProcess process(echo, "PlainEcho");
    auto* plain = new SigPlain(static_cast<uint16_t>(10));
    const char data[] = "abcdef";
    // The buffer has 10 bytes: 6 bytes from offset 4 end exactly at 10 and fit, while from offset
    // 5 they would end at 11 and are refused.
    ASSERT_TRUE(plain->setData(4, data, 6));
    EXPECT_FALSE(plain->setData(5, data, 6));
    plain->Send(process.pid);
    SigBase* back = OSUtil::Receive(nullptr, 5000);
    auto* received = signalCast<SigPlain>(back);
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(received->getSigNo(), OSUtil::PLAIN_CLASS_WORD);
    EXPECT_EQ(received->getSize(), SigPlain::SIZE_UNKNOWN);
    EXPECT_EQ(received->getSender(), process.pid);
    // Six bytes are read back, and the zeroed seventh ends the string for EXPECT_STREQ.
    char copy[7] = {};
    EXPECT_TRUE(received->getData(copy, 4, 6));
    EXPECT_STREQ(copy, "abcdef");
    ASSERT_EQ(echo.ReceivedCount(), 1u);
    EXPECT_EQ(echo.Received()[0].classId, SigPlain::CLASS_ID);
    received->free();
}

TEST(SignalPassingTest, FastSignalsOvertakeQueuedOrdinaryOnes)
{
    RecordingProcess owner;
    // The process is created but not started, so all five signals are queued before it takes the
    // first. A running process could take probe 1 before the fast ones are sent.
    int32_t pid = OSUtil::CreateProcess(&owner, "Overtaken", 4000, 25, 0, 0);
    for (int value = 1; value <= 3; ++value)
        OSUtil::Send(new ProbeSig(value), pid);
    OSUtil::SendFast(new ProbeSig(10), pid);
    OSUtil::SendFast(new ProbeSig(11), pid);
    OSUtil::StartProcess(pid);
    ASSERT_TRUE(owner.WaitForCount(5));
    // For a fast signal the recorded value is that of the probe it carries. Fast ones keep their
    // own order, 10 before 11, and both come ahead of 1, 2 and 3.
    std::vector<int32_t> order;
    for (const ReceivedSignal& each : owner.Received())
        order.push_back(each.value);
    // The first ordinary signal was taken before the queued fast ones were looked at.
    EXPECT_EQ(order, (std::vector<int32_t>{10, 11, 1, 2, 3}));
    EXPECT_EQ(owner.Received()[0].sender, self());
    EXPECT_TRUE(OSUtil::KillProcess(pid));
}

TEST(SignalPassingTest, SynchronousSendGetsTheVerySignalBack)
{
    RecordingProcess echo;
    echo.onSignal = [](SigBase* signal) { signal->ReturnToSender(); };
    ScopedProcess process(echo, "SyncEcho");
    // Declared as SigBase* because the synchronous send takes the pointer by reference and sets it
    // to null when no answer comes back.
    SigBase* signal = new ProbeSig(3);
    SigBase* sent = signal;
    EXPECT_EQ(OSUtil::SendSynchronousSignal(signal, process.pid, nullptr, -1), OSUtil::SYNC_RETURNED);
    EXPECT_EQ(signal, sent);
    EXPECT_FALSE(signal->isSentSynchronously());
    EXPECT_EQ(signal->getSyncWaiter(), 0);
    EXPECT_EQ(signal->getSender(), process.pid);
    // The same object goes out a second time, which relies on the first return having cleared its
    // synchronous mark and its waiter.
    EXPECT_EQ(OSUtil::SendSynchronousSignal(signal, process.pid, nullptr, 5000), OSUtil::SYNC_RETURNED);
    signal->free();
}

TEST(SignalPassingTest, SynchronousSendWithTimeOutZeroAnswersAtOnce)
{
    RecordingProcess keeper;
    std::vector<SigBase*> kept;
    keeper.onSignal = [&kept](SigBase* signal) { kept.push_back(signal); };
    ScopedProcess process(keeper, "Keeper");
    SigBase* signal = new ProbeSig(1);
    // The signal is still delivered, but no answer is awaited. It now belongs to the receiver, so
    // the caller's pointer is set to null and cannot be used or freed by mistake.
    EXPECT_EQ(OSUtil::SendSynchronousSignal(signal, process.pid, nullptr, 0), OSUtil::SYNC_TIMEOUT);
    EXPECT_EQ(signal, nullptr);
    ASSERT_TRUE(keeper.WaitForCount(1));
    // The process is killed before kept is read, because its handler fills that vector without a
    // lock.
    ASSERT_TRUE(OSUtil::KillProcess(process.pid));
    for (SigBase* each : kept)
        each->free();
}

TEST(SignalPassingTest, ALateAnswerIsAnOrdinarySignalAndSpoilsNoLaterSynchronousSend)
{
    SigBase* held = nullptr;
    RecordingProcess slow;
    // Probe 1 is held until its sender has timed out. Probe 2 then triggers both answers, the late
    // one first, so the second synchronous send meets a foreign answer ahead of its own and has to
    // leave it queued.
    slow.onSignal = [&](SigBase* signal) {
        auto* probe = static_cast<ProbeSig*>(signal);
        if (probe->value == 1)
        {
            held = signal;  // answered later, after the sender gave up
            return;
        }
        if (held != nullptr)
        {
            held->ReturnToSender();
            held = nullptr;
        }
        signal->ReturnToSender();
    };
    ScopedProcess process(slow, "Slow");
    SigBase* first = new ProbeSig(1);
    EXPECT_EQ(OSUtil::SendSynchronousSignal(first, process.pid, nullptr, 30), OSUtil::SYNC_TIMEOUT);
    SigBase* second = new ProbeSig(2);
    SigBase* sent = second;
    EXPECT_EQ(OSUtil::SendSynchronousSignal(second, process.pid, nullptr, 5000), OSUtil::SYNC_RETURNED);
    EXPECT_EQ(second, sent);
    second->free();
    // No waiting is needed: the late answer was sent before the one that ended the second send.
    SigBase* late = OSUtil::Receive(nullptr, 0);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(static_cast<ProbeSig*>(late)->value, 1);
    EXPECT_EQ(late->getSender(), process.pid);
    late->free();
    EXPECT_EQ(ProbeSig::alive, 0);
}

TEST(SignalPassingTest, AForwardedSynchronousSignalComesBackWrappedOnlyToItsWaiter)
{
    RecordingProcess third;
    // Starts as true, so the check at the end also fails if the handler never ran.
    std::atomic<bool> arrivedWrapped{true};
    third.onSignal = [&](SigBase* signal) {
        arrivedWrapped = signalCast<SigSyncAck>(signal) != nullptr;
        // The signal still knows its synchronous waiter after middle has passed it on, so third
        // can answer the main thread directly, and this ends the wait.
        signal->Send(signal->getSyncWaiter());
    };
    ScopedProcess thirdProcess(third, "Third");
    RecordingProcess middle;
    int32_t thirdPid = thirdProcess.pid;
    middle.onSignal = [thirdPid](SigBase* signal) { signal->Send(thirdPid); };
    ScopedProcess middleProcess(middle, "Middle");
    SigBase* signal = new ProbeSig(8);
    SigBase* sent = signal;
    EXPECT_EQ(OSUtil::SendSynchronousSignal(signal, middleProcess.pid, nullptr, 5000), OSUtil::SYNC_RETURNED);
    EXPECT_EQ(signal, sent);
    // The sender is the process that sent the signal last, not the one it was first addressed to.
    EXPECT_EQ(signal->getSender(), thirdPid);
    EXPECT_FALSE(arrivedWrapped);
    ASSERT_EQ(third.ReceivedCount(), 1u);
    EXPECT_EQ(third.Received()[0].classId, ProbeSig::CLASS_ID);
    signal->free();
}

namespace
{
// A fast-signal handler for a synchronous wait: records what it routes; route answers stopAnswer.
class FastHandler : public RunnableObject
{
public:
    explicit FastHandler(int stopAnswer) : stopAnswer(stopAnswer) {}
    // The handler gets the carried probe without its SigFast wrapper, hence the cast, and has to
    // free it. Answering 0 lets the wait go on; 1 ends it.
    int route(SigBase* signal) override
    {
        routed.push_back(static_cast<ProbeSig*>(signal)->value);
        signal->free();
        return stopAnswer;
    }
    std::vector<int32_t> routed;
    int stopAnswer;
};
}  // namespace

TEST(SignalPassingTest, FastSignalsDuringASynchronousWait)
{
    RecordingProcess fastThenAnswer;
    fastThenAnswer.onSignal = [](SigBase* signal) {
        // Sent ahead of the answer, so the fast signal is already queued at the waiting sender
        // when the answer arrives.
        OSUtil::SendFast(new ProbeSig(77), signal->getSender());
        signal->ReturnToSender();
    };
    ScopedProcess process(fastThenAnswer, "FastThenAnswer");

    FastHandler goOn(0);
    SigBase* signal = new ProbeSig(1);
    EXPECT_EQ(OSUtil::SendSynchronousSignal(signal, process.pid, &goOn, 5000), OSUtil::SYNC_RETURNED);
    EXPECT_EQ(goOn.routed, std::vector<int32_t>{77});

    FastHandler stop(1);
    // The handler's 1 ends the wait before the answer is taken. The pointer becomes null, and the
    // object has to be fetched from the queue below.
    EXPECT_EQ(OSUtil::SendSynchronousSignal(signal, process.pid, &stop, 5000), OSUtil::SYNC_STOPPED_BY_HANDLER);
    EXPECT_EQ(stop.routed, std::vector<int32_t>{77});
    EXPECT_EQ(signal, nullptr);
    SigBase* answer = OSUtil::Receive(nullptr, 5000);  // the answer came afterwards, as an ordinary signal
    ASSERT_NE(answer, nullptr);
    answer->free();

    signal = new ProbeSig(2);
    EXPECT_EQ(OSUtil::SendSynchronousSignal(signal, process.pid, nullptr, 5000), OSUtil::SYNC_RETURNED);
    signal->free();
    SigBase* queuedFast = OSUtil::Receive(nullptr, 0);  // without a handler the fast signal stays queued
    ASSERT_NE(signalCast<SigFast>(queuedFast), nullptr);
    queuedFast->free();
    EXPECT_EQ(ProbeSig::alive, 0);
}

TEST(SignalPassingTest, ACopyWhoseClassCannotBeMadeIsSkipped)
{
    NoFactorySig uncreatable;
    // The copy can be queued although its class has no factory; the failure shows only when the
    // receiver tries to make a signal from it.
    QueueElement* element = QueueElement::MakeCopy(uncreatable);
    ASSERT_NE(element, nullptr);
    SignalDelivery::Post(element, self(), 0);
    OSUtil::Send(new ProbeSig(6), self());
    // A single call must drop the copy and go on to the probe. Stopping at the first element would
    // give null here.
    SigBase* signal = OSUtil::Receive(nullptr, 0);
    ASSERT_NE(signalCast<ProbeSig>(signal), nullptr);
    signal->free();
    EXPECT_EQ(OSUtil::Receive(nullptr, 0), nullptr);
}

TEST(SignalPassingTest, FastSemaphoreCountsAndMirrors)
{
    RecordingProcess owner;
    ScopedProcess process(owner, "FastSem", 0, false);
    // The answer is 0 both for a process without a fast semaphore and for one whose count is 0.
    EXPECT_EQ(OSUtil::GetFastSemValue(process.pid), 0);
    OSUtil::SignalFastSem(process.pid);  // no semaphore yet: nothing
    EXPECT_EQ(OSUtil::GetFastSemValue(process.pid), 0);
    // Sets up the semaphore with a count of 2, which the next signal raises to 3.
    OSUtil::SetFastSem(2, process.pid);
    EXPECT_EQ(OSUtil::GetFastSemValue(process.pid), 2);
    OSUtil::SignalFastSem(process.pid);
    EXPECT_EQ(OSUtil::GetFastSemValue(process.pid), 3);
    OSUtil::WaitFastSem(1, nullptr);  // the main thread has none: returns at once
}

// A process that sets its fast semaphore, then takes one count after the other until its wait ends
// on a kill.
struct FastSemWaiter
{
    // The callback captures this, so the object has to outlive its process. The tests kill the
    // process before the waiter goes out of scope.
    explicit FastSemWaiter(const char* name)
    {
        owner.onStart = [this] {
            OSUtil::SetFastSem(0, OSUtil::GetCurrentPid());
            waiting = true;
            bool running = true;
            while (running)
            {
                OSUtil::WaitFastSem(1, &running);
                // A kill clears running. That return brought no count and must not be added to
                // taken.
                if (running)
                    ++taken;
            }
            stoppedByKill = true;
        };
        // The constructor body runs after all members are initialised, so the new thread finds the
        // atomics ready although they are declared after owner.
        pid = OSUtil::CreateProcess(&owner, name, 4000, 25, 0, 0);
        OSUtil::StartProcess(pid);
    }

    RecordingProcess owner;
    std::atomic<int> taken{0};
    // Counts given before the process has set its fast semaphore would be dropped by that setting.
    std::atomic<bool> waiting{false};
    std::atomic<bool> stoppedByKill{false};
    int32_t pid = -1;
};

TEST(SignalPassingTest, WaitFastSemTakesCountsAndEndsOnAKillRequest)
{
    FastSemWaiter waiter("FastWaiter");
    ASSERT_TRUE(WaitUntil([&] { return waiter.waiting.load(); }));
    OSUtil::SignalFastSem(waiter.pid);
    OSUtil::SignalFastSem(waiter.pid);
    ASSERT_TRUE(WaitUntil([&] { return waiter.taken == 2; }));
    EXPECT_EQ(OSUtil::GetFastSemValue(waiter.pid), 0);
    // The process is still in onThreadStart (owner state 1): its kill comes without request.
    Clock::time_point start = Clock::now();
    EXPECT_TRUE(OSUtil::KillProcess(waiter.pid, 5000));
    EXPECT_LT(msSince(start), 1000);
    // KillProcess answers only after the callback has got past its wait, so the flag can be read
    // at once.
    EXPECT_TRUE(waiter.stoppedByKill);
}

TEST(SignalPassingTest, SettingTheFastSemaphoreDropsTheCountsOfEarlierSignals)
{
    RecordingProcess owner;
    std::atomic<int> taken{0};
    std::atomic<bool> endedByKill{false};
    owner.onStart = [&] {
        bool running = true;
        // Two rounds, but only the one signal sent after the start may count. Round one takes it
        // and round two ends on the kill. If an earlier count survived, taken would reach 2 and
        // the loop would end with endedByKill false.
        for (int i = 0; i < 2 && running; ++i)
        {
            OSUtil::WaitFastSem(1, &running);
            if (running)
                ++taken;
        }
        endedByKill = !running;
    };
    int32_t pid = OSUtil::CreateProcess(&owner, "FastReset", 4000, 25, 0, 0);
    OSUtil::SetFastSem(0, pid);
    OSUtil::SignalFastSem(pid);
    OSUtil::SignalFastSem(pid);
    OSUtil::SetFastSem(0, pid);
    EXPECT_EQ(OSUtil::GetFastSemValue(pid), 0);
    OSUtil::StartProcess(pid);
    // The test itself set the semaphore before the start, so this count cannot be lost to a later
    // setting.
    OSUtil::SignalFastSem(pid);
    ASSERT_TRUE(WaitUntil([&] { return taken == 1; }));
    EXPECT_TRUE(OSUtil::KillProcess(pid, 5000));
    EXPECT_EQ(taken, 1);
    EXPECT_TRUE(endedByKill);
}

TEST(SignalPassingTest, WaitFastSemEndsOnAKillRequestQueuedAsASignalAndDropsOtherControlSignals)
{
    // Queues the command as an ordinary signal instead of calling StartProcess or KillProcess, so
    // the semaphore wait itself has to deal with it.
    const auto sendControl = [](int command, int32_t pid) {
        auto* control = new SigProcessCtrl();
        control->setCommand(command);
        OSUtil::Send(control, pid);
    };
    FastSemWaiter waiter("FastControl");
    ASSERT_TRUE(WaitUntil([&] { return waiter.waiting.load(); }));
    // Another command ends nothing: the wait goes on and takes the next count.
    sendControl(SigProcessCtrl::COMMAND_START, waiter.pid);
    OSUtil::SignalFastSem(waiter.pid);
    ASSERT_TRUE(WaitUntil([&] { return waiter.taken == 1; }));
    // No count comes: only the queued request can end this wait.
    sendControl(SigProcessCtrl::COMMAND_KILL, waiter.pid);
    ASSERT_TRUE(WaitUntil([&] { return waiter.stoppedByKill.load(); }));
    EXPECT_EQ(waiter.taken, 1);
    // Leaving the wait does not remove the process; it still has to be killed here.
    EXPECT_TRUE(OSUtil::KillProcess(waiter.pid, 5000));
}

TEST(SignalPassingTest, AProcessStoppedInItsFastSemaphoreWaitActsOnACountOnlyOnceStartedAgain)
{
    FastSemWaiter waiter("FastStopped");
    ASSERT_TRUE(WaitUntil([&] { return waiter.waiting.load(); }));
    OSUtil::StopProcess(waiter.pid);
    OSUtil::SignalFastSem(waiter.pid);
    ASSERT_TRUE(WaitUntil([&] { return ProcessWait::IsHalted(waiter.pid); }));
    // Checked only once the process has halted; earlier, 0 could just mean that its thread had not
    // run yet.
    EXPECT_EQ(waiter.taken, 0);
    OSUtil::StartProcess(waiter.pid);
    ASSERT_TRUE(WaitUntil([&] { return waiter.taken == 1; }));
    // Stopped again and killed while it halts: it ends without acting on the count.
    OSUtil::StopProcess(waiter.pid);
    OSUtil::SignalFastSem(waiter.pid);
    ASSERT_TRUE(WaitUntil([&] { return ProcessWait::IsHalted(waiter.pid); }));
    EXPECT_TRUE(OSUtil::KillProcess(waiter.pid, 5000));
    // Read after the kill, when taken can no longer change: the second count was given but never
    // acted on.
    EXPECT_EQ(waiter.taken, 1);
}

TEST(SignalPassingTest, WaitFastSemLeavesOtherSignalsQueued)
{
    RecordingProcess owner;
    std::atomic<bool> waiting{false};
    std::atomic<bool> stoppedByKill{false};
    owner.onSignal = [&](SigBase* signal) {
        signal->free();
        // The first signal, Other, enters the wait below. The flag is never reset, so any later
        // signal is just freed.
        if (waiting)
            return;
        OSUtil::SetFastSem(0, OSUtil::GetCurrentPid());
        waiting = true;
        bool running = true;
        while (running)
            OSUtil::WaitFastSem(1, &running);
        stoppedByKill = true;
        static const int others[] = {1, static_cast<int>(ProbeSig::CLASS_ID)};
        // The probe sent during the wait must still be queued after the kill has ended it.
        SigBase* left = OSUtil::Receive(others, 0);
        EXPECT_NE(left, nullptr);
        if (left != nullptr)
            left->free();
    };
    int32_t pid = OSUtil::CreateProcess(&owner, "FastKill", 4000, 25, 0, 0);
    OSUtil::StartProcess(pid);
    OSUtil::Send(new OtherSig(), pid);
    ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
    // Sent before the kill, so it is in the queue by the time the wait ends.
    OSUtil::Send(new ProbeSig(1), pid);
    Clock::time_point start = Clock::now();
    EXPECT_TRUE(OSUtil::KillProcess(pid, 5000));
    EXPECT_LT(msSince(start), 1000);
    EXPECT_TRUE(stoppedByKill);
    EXPECT_EQ(ProbeSig::alive, 0);
}
