#pragma once

#include <cstddef>
#include <cstdint>
#include <stop_token>

// The host's clocks: a monotonic counter for every time measure and wait, and the calendar clock.
// Calendar conversions are made in UTC without touching the runtime's time-zone globals.
//
// This is the one time source of the firmware: code above the platform reads the time and sleeps only
// through this class (and the OS model's waits built on it), never through the standard library's
// clocks directly. Any thread may call it.
class Clock
{
public:
    // Ticks per second of MonotonicCounter.
    static constexpr uint64_t COUNTER_FREQUENCY = 1000000000ULL;

    // The monotonic counter (CLOCK_MONOTONIC, nanoseconds since an arbitrary origin); never goes back.
    static uint64_t MonotonicCounter();
    // The monotonic counter ms milliseconds from now: the deadline of a wait of ms.
    static uint64_t DeadlineAfterMs(uint32_t ms);
    // Whole milliseconds left until the deadline, rounded up; 0 once it has passed.
    static uint32_t MsUntil(uint64_t deadline);

    // The one sleep of the firmware: returns when ms milliseconds have passed, or earlier once stop is
    // stopped (true then). A wait of the OS model passes its process's kill token, so a kill ends it.
    static bool Sleep(uint32_t ms, std::stop_token stop = {});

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
