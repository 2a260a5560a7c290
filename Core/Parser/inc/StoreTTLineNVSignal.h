#pragma once

#include <cstdint>

#include "CompressTotabSignal.h"

class FixedPoint;

// One timed instruction of the time table on its way into storage: the Parser compresses the carried
// instruction (a copy of the entry's) like every compression request and returns the signal, which
// the time table then writes as a line under the key (mnemonic, entry time). Exchanged within one
// program only.
class StoreTTLineNVSignal : public CompressTotabSignal
{
    TYPED_OBJECT(StoreTTLineNVSignal)

public:
    // Carries a copy of instruction; the caller keeps its own. entryTime in hundredths of a minute.
    StoreTTLineNVSignal(TotabSignal* instruction, int32_t entryTime, bool hasParentSignal);
    ~StoreTTLineNVSignal() override;

    int32_t getEntryTime() const { return entryTime; }
    bool getHasParentSignal() const { return hasParentSignal; }

private:
    int32_t entryTime;
    bool hasParentSignal;
};

// A time in minutes as a count of 10^-n seconds: the value with its decimal point moved to n decimals,
// taken at n decimals (low digits cut off) and multiplied by 60 in 32 bits, so that times beyond the
// signed range read as unsigned. Meant for a value that has n decimals.
uint32_t minutesToScaledSeconds(const FixedPoint& value, int32_t n);
