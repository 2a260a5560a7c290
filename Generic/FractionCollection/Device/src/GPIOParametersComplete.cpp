/*
 * Holds the parameters of one numbered GPIO trigger and lets the caller see whether a setter
 * altered anything. The setters go through store, which compares before it assigns, so their
 * result is true only for a real change.
 */
#include "GPIOParametersComplete.h"

#include "TimePatternSig.h"
#include "Trace.h"

namespace
{
template <typename T>
bool store(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// The first integer argument of the instruction of the tuple at the index.
int32_t firstInteger(const TimePatternSig& pattern, int32_t index)
{
    return pattern.tuple(index).instruction->getInt(0, 0);
}
}  // namespace

// Number 2 gives the server name QTN_PEAKTRIGGER_2.
GPIOParametersComplete::GPIOParametersComplete(int32_t number)
    : number(number), server("QTN_PEAKTRIGGER_" + std::to_string(number))
{
}

GPIOParametersComplete::GPIOParametersComplete(const GPIOParametersComplete& other)
    : number(other.number), on(other.on), delayMode(other.delayMode), delay(other.delay), server(other.server),
      peakState(other.peakState)
{
}

GPIOParametersComplete& GPIOParametersComplete::operator=(const GPIOParametersComplete& other)
{
    number = other.number;
    on = other.on;
    delayMode = other.delayMode;
    delay = other.delay;
    server = other.server;
    peakState = other.peakState;
    return *this;
}

// on and peakState do not take part, so objects differing only in them compare equal.
bool GPIOParametersComplete::operator==(const GPIOParametersComplete& other) const
{
    return number == other.number && delayMode == other.delayMode && delay == other.delay && server == other.server;
}

bool GPIOParametersComplete::setOn(const TimePatternSig& pattern)
{
    const double seconds = TimePatternSig::seconds(pattern.tuple(1));
    // The value for on comes from the last tuple of the pattern.
    bool changed = store(on, firstInteger(pattern, pattern.size() - 1));
    // store stands left of || so that it runs even when an earlier field has changed.
    changed = store(patternValue, firstInteger(pattern, 2)) || changed;
    // Stored in minutes: 90 seconds become 1.5, and any negative time becomes -1.0.
    changed = store(patternTime, seconds < 0.0 ? -1.0 : seconds / 60.0) || changed;
    return changed;
}

bool GPIOParametersComplete::setDelayMode(int32_t value)
{
    return store(delayMode, value);
}

bool GPIOParametersComplete::setDelay(double value)
{
    return store(delay, value);
}

std::string GPIOParametersComplete::toString() const
{
    return "\n        GPIO params: #" + std::to_string(number) + "\n        delayMode:    " + std::to_string(delayMode) +
           "\n        delay:        " + TraceFormat("%.3f", delay) + "\n        server:       " + server;
}
