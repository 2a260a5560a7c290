#include "MallocArenas.h"

#include <malloc.h>

void MallocArenas::Limit()
{
    (void)mallopt(M_ARENA_MAX, LIMIT);
}
