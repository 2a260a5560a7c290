/*
 * Gives a sync's text form for traces and listings: its address, its decimal number and its
 * consumers in hexadecimal, so consumer 26 shows as 1A.
 */
#include "Sync.h"

#include <cstdio>

std::string Sync::toString() const
{
    char head[48];
    std::snprintf(head, sizeof head, "SYNC(%lx): %d [", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)),
                  static_cast<int>(syncNumber));
    std::string text = head;
    for (int32_t consumer : consumers)
    {
        char id[16];
        std::snprintf(id, sizeof id, "%X, ", static_cast<unsigned>(consumer));
        text += id;
    }
    return text + "]";
}
