/*
 * Checks the time-out of a CosyList that is built directly, without the manager, around one
 * element that arms the time-out and then never finishes. ManualTimers records the timers, and the
 * test plays their expiry by sending the TimeOverSignal itself, so no real time has to pass. The
 * list is made, started and destroyed in the block's process, and has to be gone before the block
 * is.
 */
#include "CosyEndSignal.h"
#include "CosyList.h"
#include "CosyTestSupport.h"
#include "EventController.h"
#include "ListElement.h"
#include "ManualTimers.h"
#include "StartInternalSignal.h"
#include "TimeOverSignal.h"

#include <atomic>

namespace
{
// An element that arms the list's time-out with its time and waits for ever.
class TimeoutElement final : public ListElement
{
public:
    explicit TimeoutElement(int64_t hundredths) : hundredths(hundredths) { text = "TIMEOUT"; }

    int32_t execute(CosyList& list) override
    {
        armed = list.setTimeout(hundredths);
        // Naming itself as the next element keeps the list here, so only the time-out or a stop
        // can end it.
        return self;
    }
    void dump(std::string& out) const override { out += text + "\n"; }

    const int64_t hundredths;
    // Written in the list's process and read by the test's thread, hence atomic.
    std::atomic<bool> armed{false};
};

class CosyListTimeoutTest : public ::testing::Test
{
protected:
    CosyListTimeoutTest() : cosyBlock(std::make_unique<CosyBlock>("CosyTimeoutBlock")), block(cosyBlock->id())
    {
        cosyBlock->runPhases(EventController::PHASE_PREPARE);
    }
    ~CosyListTimeoutTest() override
    {
        // Done in the body because the members are destroyed only afterwards, and the list needs
        // the block's process for its end.
        RunInBlock(block, [&] { list.reset(); });
    }

    // Makes list 12 with one element of the time; started, the list arms its time-out.
    TimeoutElement* Make(int64_t hundredths)
    {
        auto element = std::make_unique<TimeoutElement>(hundredths);
        // The list takes over the element, so this pointer is good only until the list is
        // destroyed.
        TimeoutElement* made = element.get();
        std::unique_ptr<ListElement> added(std::move(element));
        RunInBlock(block, [&] {
            list = std::make_unique<CosyList>("12", "", 3, 0, nullptr);
            EXPECT_EQ(0, list->addElement(added));
            list->Start();
        });
        return made;
    }
    // Starts the list and lets its time-out expire: the result of the finish signal (-1: none).
    int32_t RunToTimeout()
    {
        int32_t result = -1;
        RunInBlock(block, [&] {
            auto* start = new StartInternalSignal("12", 0, 0);
            // The finish signal travels inside the start signal, and the list returns it when it
            // halts.
            start->InsertSignal(new CosyEndSignal());
            OSUtil::Send(start, list->GetPid());
            // The expiry names the timer, so the element must have armed it before the signal can
            // be built.
            EXPECT_TRUE(WaitUntil([&] { return timers.Last() != nullptr && list->isStarted(); }));
            OSUtil::Send(new TimeOverSignal(CosyList::TIMEOUT_COOKIE, timers.Last(), 0, 1), list->GetPid());
            if (SignalHandle<CosyEndSignal> end = ReceiveSignal<CosyEndSignal>(WAIT_UNTIL_BOUND_MS))
                result = end->getResult();
        });
        return result;
    }

    ManualTimers timers;
    std::unique_ptr<CosyBlock> cosyBlock;
    // Initialised from cosyBlock, which therefore has to be declared before it.
    const int32_t block;
    std::unique_ptr<CosyList> list;
};

TEST_F(CosyListTimeoutTest, TheTimeOutHaltsTheListWithError308AndTheListStartsAgain)
{
    Make(150);
    EXPECT_EQ(1, RunToTimeout()) << "a list that did not reach its end reports so";
    // The error event follows the halt that returned the finish signal.
    EXPECT_TRUE(WaitUntil([&] { return cosyBlock->Sent().events.size() == 1; }));
    EXPECT_EQ((Outputs{{1}, {"E308:12"}}), cosyBlock->Sent());
    ASSERT_EQ(1u, timers.Timers().size());
    // The time is given in hundredths of a second: 150 become 1500 ms.
    EXPECT_EQ(1500u, timers.Timers()[0].timeMs);
    EXPECT_EQ(CosyList::TIMEOUT_COOKIE, timers.Timers()[0].cookie);
    EXPECT_TRUE(timers.Timers()[0].killed) << "the halt kills the timer";
    EXPECT_FALSE(list->isStarted());
    EXPECT_EQ(1, RunToTimeout()) << "started again";
}

TEST_F(CosyListTimeoutTest, TimesAreTakenInMillisecondsAndATimeTheTimerCannotHoldIsRefused)
{
    const struct
    {
        int64_t hundredths;
        bool armed;
        // 10 becomes 100 ms, whereas 5 is armed with 107. 215'136'000 gives 2'151'360'000 ms,
        // which still fits into 32 bits; 429'496'730 would give 4'294'967'300, just above the
        // largest value of 4'294'967'295, and is refused.
        uint32_t timeMs;
    } cases[] = {
        {5, true, 107},
        {10, true, 100},
        // 24.9 days: more than 2^31 ms, still a 32-bit time.
        {215'136'000, true, 2'151'360'000u},
        {429'496'730, false, 0},
        {9'223'372'036'854'775LL, false, 0},
    };
    for (const auto& each : cases)
    {
        // The recorded timers pile up over the cases, so a new one is recognised by the growing
        // count.
        const size_t before = timers.Timers().size();
        TimeoutElement* element = Make(each.hundredths);
        RunInBlock(block, [&] {
            // No finish signal is inserted, as these lists are never run to an end.
            auto* start = new StartInternalSignal("12", 0, 0);
            OSUtil::Send(start, list->GetPid());
        });
        EXPECT_TRUE(WaitUntil([&] { return list->isStarted(); }));
        EXPECT_TRUE(WaitUntil([&] { return element->armed == each.armed && (!each.armed || timers.Timers().size() > before); }))
            << each.hundredths;
        if (each.armed)
            EXPECT_EQ(each.timeMs, timers.Timers().back().timeMs) << each.hundredths;
        else
            EXPECT_EQ(before, timers.Timers().size()) << each.hundredths;
        // Assigning in Make would build the new list 12 before destroying the old one, so the old
        // one is removed first. The element pointer is dead from here on.
        RunInBlock(block, [&] { list.reset(); });
    }
}
}  // namespace
