#include "ValveTagData.h"

#include <algorithm>
#include <cstdio>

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

std::string ValveTagData::dumpText() const
{
    constexpr size_t LENGTH = 255;
    // Each text of a tag field has at most 255 characters.
    char line[4 * 256 + 64];
    std::snprintf(line, sizeof line, "%s,%s,%s,%u,%u,%u,%lu,%u", (rnText.empty() ? partNumber : rnText).c_str(),
                  serialNumber.c_str(), dcText.c_str(), portCount, positionCount, maxPressure,
                  static_cast<unsigned long>(maxSwitches), maintenanceByte);
    return std::string(line).substr(0, LENGTH);
}
