/*
 * Keeps a collector's flow and fill settings; each setter stores through one helper and answers
 * whether the value differs from the one held, and toString() gives them all as one line.
 */
#include "FractionCollectorSettings.h"

#include <sstream>

namespace
{
template <typename T>
bool store(T& field, T value)
{
    const bool changed = field != value;
    field = value;
    return changed;
}
}  // namespace

bool FractionCollectorSettings::setFlow(double value)
{
    return store(flow, value);
}

bool FractionCollectorSettings::setMaxFillMode(int32_t value)
{
    return store(max_fill_mode, value);
}

bool FractionCollectorSettings::setMaxFill(double value)
{
    return store(max_fill, value);
}

bool FractionCollectorSettings::setOverfillMode(int32_t value)
{
    return store(overfill_mode, value);
}

std::string FractionCollectorSettings::toString() const
{
    std::ostringstream text;
    // Three significant digits, not three decimals: 1234.5 prints as 1.23e+03.
    text.precision(3);
    text << "flow: " << flow << "ul/min; max_fill_mode: " << max_fill_mode << "; max_fill: " << max_fill
         << "ul; overfill_mode: " << overfill_mode;
    return text.str();
}
