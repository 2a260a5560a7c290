/*
 * Block links do no work of their own: execute just moves the list on to next.
 */
#include "BlockLinkElmt.h"

int32_t BlockLinkElmt::execute(CosyList&)
{
    return next;
}

void BlockLinkElmt::dump(std::string& out) const
{
    dumpLine(out);
}

void ElseElmt::dump(std::string& out) const
{
    dumpLine(out, ", if=" + std::to_string(ifIndex) + "\n");
}
