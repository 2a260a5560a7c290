/*
 * Keeps one controller's cid, the source and node it is reached by and its socket numbers, which
 * can be taken off singly, and sums them up in one line of text.
 */
#include "ControllerRecord.h"

#include <algorithm>
#include <cstdio>

ControllerRecord::ControllerRecord(int32_t cid, int32_t source, uint8_t node) : cid(cid), source(source), node(node) {}

bool ControllerRecord::removeSocket(uint16_t number)
{
    const auto found = std::find(sockets.begin(), sockets.end(), number);
    if (found == sockets.end())
        return false;
    sockets.erase(found);
    return true;
}

std::string ControllerRecord::describe() const
{
    // The casts fit each argument to its format; a cid of -1, taken as unsigned 32 bits, prints as
    // 4294967295.
    char line[160];
    std::snprintf(line, sizeof line, "Cid %lu, Source %d, Node %u, Sockets %lu, Timeout %u, Ticks %u, Connected %u",
                  static_cast<unsigned long>(static_cast<uint32_t>(cid)), static_cast<int>(source),
                  static_cast<unsigned>(node), static_cast<unsigned long>(sockets.size()),
                  static_cast<unsigned>(timeout), static_cast<unsigned>(ticksWord.load()), disconnected ? 0u : 1u);
    return line;
}
