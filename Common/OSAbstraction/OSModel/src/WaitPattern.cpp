#include "WaitPattern.h"

#include <algorithm>

bool WaitPattern::WatchNext() const
{
    const bool afterShort = lastShort.load(std::memory_order_relaxed);
    return scores[afterShort ? 1 : 0].load(std::memory_order_relaxed) < SLEEP_SCORE;
}

std::atomic<uint32_t>& WaitPattern::scoreAfterLast()
{
    return scores[lastShort.load(std::memory_order_relaxed) ? 1 : 0];
}

void WaitPattern::NoteTaken(bool answeredWithinWatch)
{
    std::atomic<uint32_t>& score = scoreAfterLast();
    const uint32_t before = score.load(std::memory_order_relaxed);
    score.store(answeredWithinWatch ? before - (before > 0 ? 1 : 0) : std::min(before + LONG_WEIGHT, HIGHEST_SCORE),
                std::memory_order_relaxed);
    lastShort.store(answeredWithinWatch, std::memory_order_relaxed);
}

void WaitPattern::NoteUnanswered()
{
    scoreAfterLast().store(HIGHEST_SCORE, std::memory_order_relaxed);
    lastShort.store(false, std::memory_order_relaxed);
}
