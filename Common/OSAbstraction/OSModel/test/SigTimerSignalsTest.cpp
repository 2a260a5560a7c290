/*
 * Checks the two timer signals, TickSignal and TimeOverSignal: how they are registered, what they
 * carry and how a consumer gets them. Neither has a factory, and clone() answers null for both.
 */
#include <gtest/gtest.h>

#include "SigTestSignals.h"
#include "SignalRegistry.h"
#include "SignalType.h"
#include "TickSignal.h"
#include "TimeOverSignal.h"

namespace {

TEST(SigTimerSignalsTest, TimerSignalsAreNumberedByTheRegistryWithoutFactory)
{
    for (const SignalType* type : {&TickSignal::classType(), &TimeOverSignal::classType()}) {
        SCOPED_TRACE(type->getName());
        EXPECT_GE(type->getClassId(), SignalRegistry::FIRST_NEW_ID);
        EXPECT_EQ(type->getKind(), SignalType::KIND_SIGNAL);
        EXPECT_EQ(type->getFactory(), nullptr);
        // The registry must return the very same type object, not just one with an equal id.
        EXPECT_EQ(SignalRegistry::instance().find(type->getClassId(), SignalRegistry::LIST_SIGNALS), type);
    }
    EXPECT_STREQ(TickSignal::classType().getName(), "TickSignal");
    EXPECT_STREQ(TimeOverSignal::classType().getName(), "TimeOverSignal");
}

TEST(SigTimerSignalsTest, TimeOverSignalCarriesItsTimerAndCannotBeCopied)
{
    // An invented address is enough here, because the test compares the pointer and does not
    // follow it.
    IntervalTimer* timer = reinterpret_cast<IntervalTimer*>(0x1000);
    TimeOverSignal signal(0xC00C1E, timer, 500, 3);
    SigTestConsumer consumer;
    signal.setConsumer(&consumer);
    EXPECT_EQ(signal.getCookie(), 0xC00C1Eu);
    EXPECT_EQ(signal.getTimer(), timer);
    EXPECT_EQ(signal.getTime(), 500u);
    EXPECT_EQ(signal.getTimeOverCount(), 3u);
    EXPECT_EQ(signal.getConsumer(), &consumer);
    EXPECT_EQ(signal.clone(), nullptr);
}

TEST(SigTimerSignalsTest, TickSignalIsTakenByItsConsumer)
{
    SigTestConsumer consumer;
    TickSignal* tick = new TickSignal();
    tick->setConsumer(&consumer);
    ASSERT_TRUE(tick->getConsumer()->consume(tick));
    EXPECT_EQ(consumer.consumed, tick);
    EXPECT_EQ(tick->clone(), nullptr);
    // SigTestConsumer records the pointer and answers true without freeing the signal, so tick
    // still belongs to the test.
    tick->free();
}

}  // namespace
