#include "AsyncTraceLines.h"
#include "CuEventSignal.h"
#include "EventSignal.h"
#include "OSUtilProcessInfo.h"
#include "SignalHandle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(EventSignalTest, DefaultSignal)
{
    SignalHandle<EventSignal> signal(new EventSignal());
    EXPECT_EQ('x', signal->getTypeChar());
    EXPECT_EQ(0, signal->getEventId());
    EXPECT_EQ(0, signal->getParameter());
    EXPECT_EQ(0u, signal->getTime());
    EXPECT_EQ(0, signal->getTarget());
    EXPECT_FALSE(signal->isTargetExcluded());
    EXPECT_EQ(0, signal->getMode());
    EXPECT_EQ(57u, EventSignal::classId());
}

TEST(EventSignalTest, IsForControllerTable)
{
    struct Case
    {
        int32_t target;
        bool exclude;
        int32_t controller;
        bool expected;
    };
    const Case cases[] = {
        {0, false, 3, true}, {5, false, 5, true}, {5, false, 6, false},
        {5, true, 5, false}, {5, true, 6, true},  {0, true, 6, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.target << " " << c.exclude << " " << c.controller);
        SignalHandle<EventSignal> signal(new EventSignal('E', 1, 0, c.target, c.exclude));
        EXPECT_EQ(c.expected, signal->isForController(c.controller));
    }
}

TEST(EventSignalTest, StateEventGetsTheAnalysisStampWhenSent)
{
    AsyncTraceLines lines({"EventSignalSetAutoValues"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    EventSignal::setStampProvider([]() -> uint16_t { return 7; });
    (new EventSignal('S', 12, 99, 0, false))->Send(OSUtil::GetCurrentPid());
    (new EventSignal('E', 13, 99, 0, false))->Send(OSUtil::GetCurrentPid());
    SignalHandle<EventSignal> state = ReceiveSignal<EventSignal>(2000);
    SignalHandle<EventSignal> error = ReceiveSignal<EventSignal>(2000);
    EventSignal::setStampProvider(nullptr);
    ASSERT_NE(nullptr, state);
    ASSERT_NE(nullptr, error);
    EXPECT_EQ(7, state->getParameter());
    EXPECT_EQ(99, error->getParameter());
    EXPECT_NE(0u, state->getTime());
    EXPECT_EQ(std::vector<std::string>{"EV  : ---- inserted analysis stamp 7 to ES 12"}, lines.Lines());
}

TEST(EventSignalTest, WithoutHandlersTheEventIsLostWithAWarning)
{
    AsyncTraceLines lines({"Global"}, TraceScope::ASYNC | TraceScope::LEVEL1);
    EXPECT_EQ(0, EventSignal::sendEvent('V', 1, 2, 0, 0, false));
    EventSignal::send(new EventSignal('V', 1, 2, 0, false));
    const std::string warning = "WARNING: EventSignal: sendEvent called, but no sendEvent method available";
    EXPECT_EQ((std::vector<std::string>{warning, warning}), lines.Lines());
}

TEST(EventSignalTest, InstalledHandlerGetsTheValuesUnchanged)
{
    static std::vector<int32_t> seen;
    seen.clear();
    EventSignal::setSendEventHandlers(
        [](int32_t type, int32_t number, int32_t parameter, int32_t target, int32_t mode, bool exclude) -> uint8_t {
            seen = {type, number, parameter, target, mode, exclude ? 1 : 0};
            return 1;
        },
        [](EventSignal* signal) { signal->free(); });
    EXPECT_EQ(1, EventSignal::sendEvent('V', 171, 5, 3, 2, true));
    EventSignal::setSendEventHandlers(nullptr, nullptr);
    EXPECT_EQ((std::vector<int32_t>{'V', 171, 5, 3, 2, 1}), seen);
}

TEST(EventSignalTest, CloneCarriesEveryField)
{
    SignalHandle<EventSignal> signal(new EventSignal('F', 4, -3, 8, true));
    signal->setMode(2);
    SignalHandle<EventSignal> copy(signalCast<EventSignal>(signal->clone()));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ('F', copy->getEventType());
    EXPECT_EQ(4, copy->getEventId());
    EXPECT_EQ(-3, copy->getParameter());
    EXPECT_EQ(8, copy->getTarget());
    EXPECT_TRUE(copy->isTargetExcluded());
    EXPECT_EQ(2, copy->getMode());
    SignalHandle<CuEventSignal> closed(new CuEventSignal(9));
    EXPECT_EQ(9, closed->getControllerId());
}
}  // namespace
