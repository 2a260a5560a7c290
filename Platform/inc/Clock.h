#pragma once

#include <cstddef>
#include <cstdint>

// The host's clocks: a monotonic counter for every time measure and wait, and the calendar clock.
// Calendar conversions are made in UTC without touching the runtime's time-zone globals.
class Clock
{
public:
    // Ticks per second of MonotonicCounter.
    static constexpr uint64_t COUNTER_FREQUENCY = 1000000000ULL;

    // The monotonic counter (CLOCK_MONOTONIC, nanoseconds since an arbitrary origin); never goes back.
    static uint64_t MonotonicCounter();

    // Calendar seconds since 1970-01-01 00:00 UTC (CLOCK_REALTIME).
    static int64_t RealtimeSeconds();

    // The host zone's offset from UTC in seconds: its standard offset, plus 3600 when the zone has
    // daylight-saving rules at all (whether or not they are in force now).
    static int32_t HostZoneOffsetSeconds();

    // Calendar seconds as UTC in the asctime form without the trailing newline,
    // "Thu Dec 31 09:14:03 2026"; empty when the time cannot be broken down.
    static void FormatAsctimeUtc(int64_t seconds, char* buffer, size_t size);

    // strftime of the calendar seconds as UTC; the number of characters written, 0 on failure.
    static size_t FormatUtc(int64_t seconds, char* buffer, size_t size, const char* format);
};
