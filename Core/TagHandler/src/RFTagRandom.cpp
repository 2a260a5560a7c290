#include "RFTagRandom.h"

#include "OSUtilClock.h"

namespace
{
uint32_t state = 1;
}  // namespace

void RFTagRandom::Seed(uint32_t seed) { state = seed; }

int32_t RFTagRandom::Next()
{
    state = state * 1103515245u + 12345u;
    return static_cast<int32_t>((state / 65536u) % 32768u);
}

uint32_t RFTagRandom::NewId()
{
    const auto high = static_cast<uint32_t>(Next()) * 65536u;
    return high + OSUtil::GetMsTicks() + static_cast<uint32_t>(Next());
}
