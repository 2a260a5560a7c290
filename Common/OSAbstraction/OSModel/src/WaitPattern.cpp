#include "WaitPattern.h"

#include <algorithm>

bool WaitPattern::WatchNext() const
{
    return scores[history.load(std::memory_order_relaxed)].load(std::memory_order_relaxed) < SLEEP_SCORE;
}

std::atomic<uint32_t>& WaitPattern::scoreOfNext()
{
    return scores[history.load(std::memory_order_relaxed)];
}

void WaitPattern::note(bool answeredWithinWatch, uint32_t score)
{
    scoreOfNext().store(score, std::memory_order_relaxed);
    const uint32_t before = history.load(std::memory_order_relaxed);
    history.store(((before << 1) | (answeredWithinWatch ? 1 : 0)) % KINDS, std::memory_order_relaxed);
}

void WaitPattern::NoteTaken(bool answeredWithinWatch)
{
    const uint32_t before = scoreOfNext().load(std::memory_order_relaxed);
    note(answeredWithinWatch,
         answeredWithinWatch ? before - (before > 0 ? 1 : 0) : std::min(before + LONG_WEIGHT, HIGHEST_SCORE));
}

void WaitPattern::NoteUnanswered()
{
    note(false, HIGHEST_SCORE);
}
