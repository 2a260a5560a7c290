#pragma once

#include <atomic>
#include <cstdint>

// What the waits of a receiver have been like, to tell whether its next wait should watch its queue
// before it sleeps: a watch that sees nothing come costs its whole length of processor time, one that
// sees the answer come saves a sleep and a wake-up, which costs far less. So the next wait watches only
// while at most one in five of the waits like it outlasted the watch.
//
// Waits are told apart by the two before them. A process on a timer beat that asks another process
// something once or twice on each beat waits at once for each answer, then long for the next beat: it
// watches for the answers and sleeps through the beat. A receiver in a stream of exchanges has short
// waits after short ones and watches for all of them, and one slow exchange (a time slice of another
// program, a page fault) does not switch its watch off.
//
// Any thread may call it; it is a hint only, so its reads and writes are relaxed.
class WaitPattern
{
public:
    // Whether the next wait should watch first.
    bool WatchNext() const;
    // Counts a wait that ended with an element: answered within the watch, or later.
    void NoteTaken(bool answeredWithinWatch);
    // Counts a wait that ended without an element (timed out or killed): the waits like it sleep at once
    // until one is answered within the watch again.
    void NoteUnanswered();

private:
    // The score from which the waits of a kind sleep at once. A wait that outlasts the watch adds
    // LONG_WEIGHT, one answered within it takes 1 off: the score stays below SLEEP_SCORE while at most
    // one in LONG_WEIGHT + 1 waits outlasts it. It rises to HIGHEST_SCORE, so that a pattern with more
    // long waits than that stays asleep instead of watching once each time a short wait takes 1 off. A
    // kind not seen yet starts just below SLEEP_SCORE: its first wait watches, and a long one ends that.
    static constexpr uint32_t SLEEP_SCORE = 8;
    static constexpr uint32_t LONG_WEIGHT = 4;
    static constexpr uint32_t HIGHEST_SCORE = SLEEP_SCORE + LONG_WEIGHT;
    static constexpr uint32_t FIRST_SCORE = SLEEP_SCORE - 1;
    // The kinds of waits: the two waits before, each answered within the watch (1) or not (0).
    static constexpr uint32_t KINDS = 4;

    // Counts the outcome of a wait of the present kind with the score it leaves.
    void note(bool answeredWithinWatch, uint32_t score);
    std::atomic<uint32_t>& scoreOfNext();

    std::atomic<uint32_t> scores[KINDS] = {FIRST_SCORE, FIRST_SCORE, FIRST_SCORE, FIRST_SCORE};
    // The outcomes of the last two waits: bit 0 the last, bit 1 the one before.
    std::atomic<uint32_t> history{0};
};
