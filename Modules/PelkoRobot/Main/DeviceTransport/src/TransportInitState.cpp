/*
 * Turns the init state bits into a comma-terminated list, in which a complete group replaces its
 * single bits; no bits give an empty string.
 */
#include "TransportInitState.h"

namespace TransportInitState
{
std::string text(uint32_t flags)
{
    auto all = [flags](uint32_t mask) { return (flags & mask) == mask; };
    if (all(FULL))
        return "full,";
    std::string out;
    // Y_REF with RANGE_BED gives "Y_REF,RANGE_BED,", while a complete RANGE_ALL hides the
    // reference bits too.
    if (all(RANGE_ALL))
        out = "RANGE_ALL,";
    else if (all(REFERENCED_ALL))
        out = "REFERENCED_ALL,";
    else
    {
        if (flags & Y_REF)
            out += "Y_REF,";
        if (flags & T_REF)
            out += "T_REF,";
    }
    if (!all(RANGE_ALL))
    {
        if (flags & Y_RANGE)
            out += "Y_RANGE,";
        if (flags & T_RANGE)
            out += "T_RANGE,";
    }
    if (flags & RANGE_BED)
        out += "RANGE_BED,";
    return out;
}
}  // namespace TransportInitState
