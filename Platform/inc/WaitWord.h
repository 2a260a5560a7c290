#pragma once

#include <atomic>
#include <cstdint>

// A word that threads sleep on until it changes (a futex): a waiter reads the word, looks whether it
// has anything to do, and sleeps only while the word still holds what it read; whoever gives it
// something to do bumps the word. Unlike a condition variable it needs no mutex, so a woken thread goes
// on without taking one again (and without the system call that letting it go then costs). Any thread
// may read, wait and bump.
class WaitWord
{
public:
    WaitWord() = default;
    WaitWord(const WaitWord&) = delete;
    WaitWord& operator=(const WaitWord&) = delete;

    uint32_t Value() const { return word.load(std::memory_order_seq_cst); }
    // Sleeps while the word holds seen, at most timeoutMs (negative: without limit); it may also end
    // earlier without a bump.
    void Wait(uint32_t seen, int32_t timeoutMs) const;
    // Sleeps while the word holds seen, at most until deadline (a value of Clock::MonotonicCounter); it
    // may also end earlier without a bump.
    void WaitUntil(uint32_t seen, uint64_t deadline) const;
    // Changes the word and wakes every thread that sleeps on it.
    void Bump();

private:
    std::atomic<uint32_t> word{0};
};
