#include "WaitWord.h"

#include <gtest/gtest.h>

#include <thread>

TEST(WaitWord, ABumpEndsASleepWithoutLimitAndAChangedWordOrATimeoutEndsAWaitAtOnce)
{
    WaitWord word;
    const uint32_t seen = word.Value();
    // Whether the bump comes before or during its sleep, the sleeper ends (a lost wake-up hangs here).
    std::thread sleeper([&] {
        while (word.Value() == seen)
            word.Wait(seen, -1);
    });
    word.Bump();
    sleeper.join();
    EXPECT_NE(seen, word.Value());
    // The word holds another value than the one seen: no sleep.
    word.Wait(seen, -1);
    // Nothing bumps: the limit ends the sleep.
    word.Wait(word.Value(), 1);
}
