#include "ValveTagData.h"

#include <algorithm>

uint32_t ValveTagData::decodeMaxSwitches(int16_t word)
{
    constexpr int64_t LIMIT = 2147483647;
    if (word < 0)
        return 0;
    const int64_t w = word;
    const int64_t c = w % 10;
    int64_t count = c == 0 ? w * 10 : w - c;
    for (int64_t i = 0; i < c && count <= LIMIT; ++i)
        count *= 10;
    return static_cast<uint32_t>(std::min(count, LIMIT));
}
