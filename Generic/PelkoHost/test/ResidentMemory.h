#pragma once

#include "ChildProcess.h"

#include <poll.h>
#include <sys/socket.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/types.h>

// What a program started from outside keeps resident, for the tests of clients that send without
// reading. Used on the test's thread.

// How much more a client that floods the program may leave resident than the program used before;
// well below what keeping the flood would take, also with a sanitizer's shadow memory.
constexpr size_t GROWTH_LIMIT_MB = 32;

// The number after the field's name (such as "VmRSS:") in the program's status; 0 without the field.
inline size_t StatusField(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stoul(line.substr(field.size()));
    return 0;
}

inline size_t ResidentKilobytes(pid_t pid)
{
    return StatusField(pid, "VmRSS:");
}

inline size_t ResidentMegabytes(pid_t pid)
{
    return ResidentKilobytes(pid) / 1024;
}

// The most the process has kept resident at any one moment so far.
inline size_t PeakResidentMegabytes(pid_t pid)
{
    return StatusField(pid, "VmHWM:") / 1024;
}

inline size_t ThreadCount(pid_t pid)
{
    return StatusField(pid, "Threads:");
}

// The environment of a program whose resident memory a test measures, so that what stays resident is
// what the program still holds: the sanitizer keeps freed blocks resident in its quarantine, and a small
// one keeps the measure honest; the thread sanitizer keeps the shadow of memory that has been freed until
// it flushes it, so it flushes often, and its record of each thread's past accesses (kept only to show the
// earlier access of a race) grows as the program runs, so it keeps none; without a sanitizer, the C library's allocator raises its threshold for
// mapping a block of its own after the first large block is freed, and then keeps later large blocks in
// its heap after they are freed, so the threshold stays fixed and every large block goes back when freed.
inline ChildProcess::Environment MemoryMeasureEnvironment()
{
    const char* address = std::getenv("ASAN_OPTIONS");
    const char* thread = std::getenv("TSAN_OPTIONS");
    return {{"ASAN_OPTIONS", std::string(address != nullptr ? address : "") + ":quarantine_size_mb=4"},
            {"TSAN_OPTIONS", std::string(thread != nullptr ? thread : "") + ":flush_memory_ms=20:history_size=0"},
            {"MALLOC_MMAP_THRESHOLD_", "131072"}};
}

// Sends the block on the connected socket again and again, never reading, until atMost bytes have gone,
// the connection fails or no room comes for stallMs (the program has stopped reading): the bytes sent.
inline size_t FloodWithoutReading(int socket, const std::string& block, size_t atMost, int stallMs)
{
    size_t sent = 0;
    pollfd writable{socket, POLLOUT, 0};
    while (sent < atMost && poll(&writable, 1, stallMs) == 1 && (writable.revents & POLLOUT) != 0)
    {
        const ssize_t count = ::send(socket, block.data(), block.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (count <= 0)
            break;
        sent += static_cast<size_t>(count);
    }
    return sent;
}
