#include "IdleProcessors.h"

#include "Clock.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr uint64_t SAMPLE_NS = IdleProcessors::SAMPLE_MS * 1000000ULL;

// Reads the kernel's load line into buffer; false when it cannot.
bool readLoadLine(char* buffer, size_t size)
{
    const int file = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    const ssize_t count = read(file, buffer, size - 1);
    close(file);
    if (count <= 0)
        return false;
    buffer[count] = '\0';
    return true;
}

// The processors this program may run on: fewer than the host's when it is bound to some of them.
int usableProcessors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return CPU_COUNT(&allowed);
    return static_cast<int>(std::max(0L, sysconf(_SC_NPROCESSORS_ONLN)));
}
} // namespace

int IdleProcessors::FromLoadLine(const char* line, int processors, int ownSpinners)
{
    // The fourth field: runnable threads, "/", all threads.
    const char* field = line;
    for (int skipped = 0; skipped < 3 && field != nullptr; ++skipped)
    {
        field = std::strchr(field, ' ');
        if (field != nullptr)
            ++field;
    }
    if (field == nullptr)
        return 0;
    char* end = nullptr;
    const long runnable = std::strtol(field, &end, 10);
    if (end == field || *end != '/' || runnable < 0)
        return 0;
    const long others = std::max(0L, runnable - ownSpinners);
    return static_cast<int>(std::max(0L, processors - others));
}

int IdleProcessors::Count(int ownSpinners)
{
    static std::atomic<uint64_t> sampledAt{0};
    static std::atomic<int> idle{0};
    const uint64_t now = Clock::MonotonicCounter();
    uint64_t last = sampledAt.load(std::memory_order_relaxed);
    // One caller samples; the others take the value of the last sample meanwhile.
    if ((last == 0 || now - last >= SAMPLE_NS) &&
        sampledAt.compare_exchange_strong(last, now, std::memory_order_relaxed))
    {
        char line[128];
        idle.store(readLoadLine(line, sizeof line) ? FromLoadLine(line, usableProcessors(), ownSpinners) : 0,
                   std::memory_order_relaxed);
    }
    return idle.load(std::memory_order_relaxed);
}
