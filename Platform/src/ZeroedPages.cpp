#include "ZeroedPages.h"

#include <new>

#include <sys/mman.h>

void* ZeroedPages::Allocate(size_t size)
{
    // A private anonymous mapping of its own: the heap would hand a block given back before out again and
    // clear all of it at once.
    void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    return block;
}

void ZeroedPages::Free(void* block, size_t size)
{
    munmap(block, size);
}
