/*
 * Holds a valve's pressure limits and works out which one applies at a position or during a
 * switch. Slot 0 of limits is the switch limit and slot p belongs to position p; commands write
 * the slots and the limit queries combine them. A value of 0 means no limit throughout.
 */
#include "PressureLimitTable.h"

#include "RotaryValveTokens.h"
#include "TotabSignal.h"

PressureLimitTable::PressureLimitTable(int32_t valveIndex) : tokens(tokensFor(valveIndex))
{
    limits[0] = DEFAULT_SWITCH_LIMIT;
}

// A plain minimum would let 0, meaning no limit, win: 0 and 40 give 40, 30 and 40 give 30.
uint16_t PressureLimitTable::minNonZero(uint16_t a, uint16_t b)
{
    if (a == 0)
        return b;
    if (b == 0)
        return a;
    return a < b ? a : b;
}

uint16_t PressureLimitTable::ownLimit(int32_t p) const
{
    // The table holds sixteen positions; a valve with more has no limits of its own above them.
    if (p < 1 || p > positionCount || p > MAX_POSITIONS)
        return 0;
    return limits[static_cast<size_t>(p)];
}

uint16_t PressureLimitTable::limitForPosition(int32_t p) const
{
    return minNonZero(valveLimit, ownLimit(p));
}

// The strictest of four limits applies: both end positions, the switch itself and the valve.
uint16_t PressureLimitTable::limitForSwitch(int32_t from, int32_t to) const
{
    return minNonZero(minNonZero(ownLimit(from), ownLimit(to)), minNonZero(limits[0], valveLimit));
}

void PressureLimitTable::handleCommand(TotabSignal& command)
{
    const int32_t token = command.getToken();
    const auto value = static_cast<uint16_t>(command.getInt(0, 0));
    // Acknowledged in advance; only a token that matches no slot reaches the end and takes it
    // back.
    command.setAck(1);
    if (token == tokens.switchLimit)
    {
        limits[0] = value;
        return;
    }
    for (size_t k = 0; k < MAX_POSITIONS; ++k)
    {
        if (token == tokens.positionLimits[k])
        {
            limits[k + 1] = value;
            return;
        }
    }
    command.setAck(0);
}

const PressureLimitTable::Tokens& PressureLimitTable::tokensFor(int32_t valveIndex)
{
    // Built once, on the first call, so the returned reference stays valid.
    static const std::array<Tokens, 3> all = [] {
        std::array<Tokens, 3> table{};
        for (int32_t v = 0; v < 3; ++v)
        {
            table[v].switchLimit = RotaryValveTokens::forIndex(v).plfsSet;
            for (int32_t n = 1; n <= MAX_POSITIONS; ++n)
                table[v].positionLimits[static_cast<size_t>(n - 1)] = RotaryValveTokens::plfpSet(v, n);
        }
        return table;
    }();
    return all[static_cast<size_t>(valveIndex)];
}
