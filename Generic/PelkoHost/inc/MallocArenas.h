#pragma once

// The C library allocator's arenas in this program. The program runs some 470 threads, nearly all of
// them idle in a wait. The allocator gives a thread that allocates while the arenas are in use an arena
// of its own, up to eight per processor core, and the thread keeps it. Three hosted cores taken down
// and made again end and start some 250 threads: what the ended threads freed stays in their arenas as
// free space, and the new threads, spread over all arenas, carve their blocks from wherever they land,
// so that each such rebuild kept some 3 MB more resident. With one arena for all
// threads, the space that a core taken down freed is what its successor takes again. Most small blocks
// come from the allocator's cache per thread and the OS model's signals from its own pools per thread,
// so the threads seldom wait for the arena's lock.
//
// Threads: Limit is called on the main thread at the start of the program, before it starts threads.
namespace MallocArenas
{
// The arenas the allocator makes at most.
constexpr int LIMIT = 1;

// Makes the allocator share LIMIT arenas among all threads (without effect under a sanitizer, whose
// allocator has none).
void Limit();
}  // namespace MallocArenas
