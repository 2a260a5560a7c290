#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "VeltoMessage.h"
#include "ZeroedPages.h"

// A ring of received bus messages with one writer (a transport's receiving thread) and one reader (the
// receive process). The writer publishes an entry by storing the write index with release order after
// the entry; the reader reads it after loading the index with acquire order, and frees it the same way.
// The ring is full when the next write would reach the read index: a full ring refuses the new
// message, so that it never reads as empty. The entries are allocated with the ring but take memory
// only as they are first written.
class VeltoReceiveRing
{
public:
    static constexpr uint32_t DEFAULT_ENTRIES = 0x100000;

    explicit VeltoReceiveRing(uint32_t entries = DEFAULT_ENTRIES);
    ~VeltoReceiveRing();

    // Writer: false (nothing stored) when the ring is full.
    bool Store(const VeltoMessage& message);
    // Reader: whether an entry waits.
    bool IsEmpty() const;
    // Reader: the oldest entry (only while not empty).
    const VeltoMessage& Front() const;
    // Reader: frees the oldest entry; nothing when empty.
    void Release();
    // Drops every entry. Only while the writer is quiet (the ring of a bus that is starting).
    void Clear();

private:
    const uint32_t entries;
    std::unique_ptr<VeltoMessage, ZeroedPages::Deleter> ring;
    std::atomic<uint32_t> readIndex;
    std::atomic<uint32_t> writeIndex;
};
