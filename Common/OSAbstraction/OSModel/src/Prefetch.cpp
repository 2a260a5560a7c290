#include "Prefetch.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace
{
#if defined(__x86_64__)
// The processor's prefetch for writing takes a line over from another core's cache, where a plain
// prefetch leaves it shared and the first write still waits. Used only where the processor has it.
const bool hasWritePrefetch = []
{
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    constexpr unsigned int PRFCHW = 1u << 8;
    return __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) != 0 && (ecx & PRFCHW) != 0;
}();
#endif
}  // namespace

void PrefetchForWriting(const void* block, size_t bytes)
{
    const char* const first = static_cast<const char*>(block);
    for (size_t offset = 0; offset < bytes; offset += CACHE_LINE)
    {
#if defined(__x86_64__)
        if (hasWritePrefetch)
        {
            asm volatile("prefetchw %0" : : "m"(*(first + offset)));
            continue;
        }
#endif
        __builtin_prefetch(first + offset, 1);
    }
}
