/*
 * Supplies the command token numbers for each valve index, from a table for the single commands
 * and by calculation for the numbered ones. The table rows are filled by position, so their order
 * must follow the field order of the struct exactly. A query token is derived from its set token,
 * so a change to a set token moves both. The valve index must be 0 to 2, since nothing here checks
 * it.
 */
#include "RotaryValveTokens.h"

#include <array>
#include <cstddef>

namespace
{
// The commands of the parameters "DPLP", "PVC" and "DVPM" of the valves 1 and 2 take the free tokens of
// their index's range.
const std::array<RotaryValveTokens, 3> TOKENS = {{
    {15789, 15790, 15791, 15792, 15805, 15806, 15809, 15810, 15807, 15808, 15811, 15812,
     15778, 15779, 15799, 15798, 15766, 15767, 15772, 15773, 15793, 15794, 15763, 15764, 15815, 15816,
     15700, 15761, 15762, 15765, 15768, 15769, 15770, 15771, 15774, 15775, 15776, 15777,
     15780, 15781, 15782, 15783, 15784, 15785, 15786, 15787, 15788,
     15795, 15796, 15797, 15802, 15813, 15814, 15817, 15818, 15819, 15820, 15821, 15822},
    {16002, 16003, 16004, 16005, 16006, 16007, 16008, 16009, 16010, 16011, 16012, 16013,
     15979, 15980, 15998, 15997, 15967, 15968, 15974, 15975, 15990, 15991, 15963, 15964, 16014, 16015,
     15900, 15961, 15962, 15965, 15969, 15966, 15971, 15973, 15976, 15970, 15972, 15977,
     15978, 15983, 15981, 15982, 15984, 15985, 15987, 15988, 15989,
     15993, 15992, 15994, 15999, 16017, 16016, 16018, 16019, 16021, 16020, 16022, 16023},
    {16203, 16204, 16205, 16206, 16199, 16200, 16209, 16210, 16201, 16202, 16207, 16208,
     16183, 16184, 16196, 16195, 16167, 16168, 16172, 16173, 16188, 16189, 16163, 16164, 16211, 16212,
     16100, 16161, 16162, 16165, 16169, 16166, 16170, 16171, 16174, 16175, 16176, 16177,
     16178, 16181, 16179, 16180, 16182, 16187, 16185, 16186, 15986,
     16191, 16190, 16192, -1, 16214, 16213, 16215, 16216, 16218, 16217, 16219, 16220},
}};

// The tokens for n = 1 lie outside the regular series, so they are listed per index.
constexpr std::array<int32_t, 3> POS_NAME1_SET = {15804, 16001, 16198};
constexpr std::array<int32_t, 3> PLFP1_SET = {15801, 15996, 16194};
// For n = 2 to 16 the name tokens of index 0 fill 15701 to 15730, ending right below PLFP_BASE.
constexpr int32_t POS_NAME_BASE = 15701;
constexpr int32_t PLFP_BASE = 15731;
constexpr int32_t INDEX_STEP = 200;
}  // namespace

const RotaryValveTokens& RotaryValveTokens::forIndex(int32_t valveIndex)
{
    // Refers to a constant with static lifetime, so callers may keep the reference.
    return TOKENS[static_cast<size_t>(valveIndex)];
}

int32_t RotaryValveTokens::posNameSet(int32_t valveIndex, int32_t n)
{
    if (n == 1)
        return POS_NAME1_SET[static_cast<size_t>(valveIndex)];
    // Steps by 2 to leave room for the query token: n = 16 at index 1 gives 15701 + 28 + 200 =
    // 15929.
    return POS_NAME_BASE + 2 * (n - 2) + INDEX_STEP * valveIndex;
}

int32_t RotaryValveTokens::posNameQuery(int32_t valveIndex, int32_t n)
{
    // At index 0, n = 1 gives 15804 - 1 = 15803, and n = 3 gives 15703 + 1 = 15704.
    return n == 1 ? posNameSet(valveIndex, n) - 1 : posNameSet(valveIndex, n) + 1;
}

int32_t RotaryValveTokens::plfpSet(int32_t valveIndex, int32_t n)
{
    if (n == 1)
        return PLFP1_SET[static_cast<size_t>(valveIndex)];
    // At index 0, n = 16 gives 15731 + 28 = 15759, and its query token is 15760.
    return PLFP_BASE + 2 * (n - 2) + INDEX_STEP * valveIndex;
}

int32_t RotaryValveTokens::plfpQuery(int32_t valveIndex, int32_t n)
{
    return n == 1 ? plfpSet(valveIndex, n) - 1 : plfpSet(valveIndex, n) + 1;
}
