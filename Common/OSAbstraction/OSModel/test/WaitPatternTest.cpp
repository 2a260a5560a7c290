#include "WaitPattern.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A pattern of waits repeated: 's' answered within the watch, 'l' answered later, 'u' unanswered.
// The answer: for each wait of the last round, whether it watched.
std::string watchesOfLastRound(const std::string& round, int rounds)
{
    WaitPattern waits;
    std::string watched;
    for (int each = 0; each < rounds; ++each)
    {
        watched.clear();
        for (const char wait : round)
        {
            watched += waits.WatchNext() ? 'w' : '-';
            if (wait == 'u')
                waits.NoteUnanswered();
            else
                waits.NoteTaken(wait == 's');
        }
    }
    return watched;
}
}  // namespace

// Once the pattern has settled, a wait watches only where the waits like it (after the same two kinds
// of wait) were mostly answered within the watch.
TEST(WaitPatternTest, AWaitWatchesWhereTheWaitsLikeItWereMostlyAnsweredWithinTheWatch)
{
    const struct
    {
        const char* round;
        const char* watched;
    } cases[] = {
        // A stream of exchanges.
        {"s", "w"},
        // Idle on a beat.
        {"l", "-"},
        // One question on each beat: watch for the answer, sleep through the beat.
        {"sl", "w-"},
        // Two or three questions on each beat: watch for the answers the two waits before tell apart.
        {"ssl", "ww-"},
        {"sssl", "ww--"},
        // Four short waits of a kind to one long: still worth the watch.
        {"ssssssl", "wwwwwww"},
        // A beat that times out its receive.
        {"u", "-"},
        {"su", "w-"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.watched, watchesOfLastRound(each.round, 20)) << each.round;
}

// In a stream of exchanges one slow answer does not switch the watch off, more in a row do, and answers
// within the watch switch it on again.
TEST(WaitPatternTest, OneSlowAnswerKeepsTheWatchAndQuickAnswersBringItBack)
{
    WaitPattern waits;
    for (int each = 0; each < 20; ++each)
        waits.NoteTaken(true);
    EXPECT_TRUE(waits.WatchNext());
    waits.NoteTaken(false);
    waits.NoteTaken(true);
    EXPECT_TRUE(waits.WatchNext());
    waits.NoteTaken(false);
    waits.NoteTaken(false);
    waits.NoteTaken(false);
    EXPECT_FALSE(waits.WatchNext());
    waits.NoteTaken(true);
    waits.NoteTaken(true);
    EXPECT_TRUE(waits.WatchNext());
}
