/*
 * Keeps the constant command rows in one array and hands them out as a start pointer and a count.
 */
#include "EventControllerCommandTable.h"

namespace
{
const SyntaxTableEntry table[] = {
    {"ACT:GLEAK? <out:Int_-32k_32k>", 11407, "EventController", nullptr, 0x1},
};
}  // namespace

const SyntaxTableEntry* EventControllerCommandTable::rows()
{
    return table;
}

uint32_t EventControllerCommandTable::rowCount()
{
    // The count follows the array's size, so an added row needs no change here.
    return static_cast<uint32_t>(sizeof table / sizeof table[0]);
}
