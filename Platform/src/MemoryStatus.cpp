/*
 * Reports the physical memory and its free part in bytes, as page counts times page size; both
 * stay 0 when the system gives no usable figures.
 */
#include "MemoryStatus.h"

#include <unistd.h>

void MemoryStatus::Query(uint64_t& total, uint64_t& available)
{
    total = 0;
    available = 0;
    long pageSize = sysconf(_SC_PAGESIZE);
    long pages = sysconf(_SC_PHYS_PAGES);
    long freePages = sysconf(_SC_AVPHYS_PAGES);
    if (pageSize <= 0 || pages <= 0 || freePages < 0)
        return;
    total = static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
    available = static_cast<uint64_t>(freePages) * static_cast<uint64_t>(pageSize);
}
