#include "FlashCntDesc.h"

#include <cstdio>

void FlashCntDesc::init() { reload(); }

void FlashCntDesc::get(int32_t& value, int32_t& total, int32_t& limit)
{
    value = wrappedSum(valueBase, this->value);
    total = wrappedSum(totalBase, this->total);
    limit = this->limit;
}

void FlashCntDesc::setValue(int32_t n) { preset(n, true); }

void FlashCntDesc::setTotal(int32_t n) { preset(n, false); }

void FlashCntDesc::preset(int32_t n, bool ofValue)
{
    int32_t visibleValue = 0;
    int32_t visibleTotal = 0;
    int32_t visibleLimit = 0;
    get(visibleValue, visibleTotal, visibleLimit);
    if (n == (ofValue ? visibleValue : visibleTotal))
        return;
    historyEntry(visibleValue, visibleTotal);
    // The other number keeps what it shows, all of it in its base now.
    valueBase = ofValue ? n : visibleValue;
    totalBase = ofValue ? visibleTotal : n;
    value = total = 0;
    limitCheck();
    writeBlock();
}

void FlashCntDesc::loadBases(int32_t totalBase, int32_t valueBase)
{
    // The block keeps what came since the file was written until the next flush has written the file
    // anew, so that an end of the program in between loses nothing of it.
    this->totalBase = totalBase;
    this->valueBase = valueBase;
    announceLimit(wrappedSum(valueBase, value));
    report();
}

std::string FlashCntDesc::flush()
{
    MutexLock guard(lock());
    totalBase = wrappedSum(totalBase, total);
    valueBase = wrappedSum(valueBase, value);
    value = total = 0;
    writeBlock();
    char line[32];
    std::snprintf(line, sizeof line, ",%d,%d\n", static_cast<int>(totalBase), static_cast<int>(valueBase));
    return getName() + line;
}
