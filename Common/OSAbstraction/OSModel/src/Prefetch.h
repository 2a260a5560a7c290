#pragma once

#include <cstddef>

// The size of a cache line of the processors this runs on.
constexpr size_t CACHE_LINE = 64;

// Asks for the cache lines of bytes bytes at block for writing, so that fetching memory that another
// thread wrote last runs while the caller does other work. Only a hint: any thread, any address.
void PrefetchForWriting(const void* block, size_t bytes);
