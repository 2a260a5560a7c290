/*
 * Gathers millimetres in a remainder and moves whole centimetres from it to an owned counter; a
 * separate helper widens two ranges by a point.
 */
#include "DistanceDiagCounter.h"

#include "DefaultFloatText.h"
#include "DiagCounter.h"
#include "Trace.h"

#include <string>

namespace
{
TraceScope traceScope("DistanceDiagCounter");

// Distances are counted once more than a centimetre has come together.
constexpr float COUNT_ABOVE_MM = 10.0F;
}  // namespace

DistanceDiagCounter::DistanceDiagCounter(const std::string& name, int32_t kind)
    : counter(new DiagCounter(name, kind, 0)), name(name)
{
}

DistanceDiagCounter::~DistanceDiagCounter()
{
    delete counter;
}

void DistanceDiagCounter::update(float mm)
{
    TRACE_STREAM(traceScope, 1, "Update '" << name << "' distance counter by " << DefaultFloatText(mm) << " mm");
    remainderMm = remainderMm + mm;
    if (remainderMm > COUNT_ABOVE_MM)
    {
        // The 0.05 rounds up from about 9.5 mm: 19.6 gives 2.01, so 2 cm; 19.4 gives 1.99, so 1
        // cm.
        const auto cm = static_cast<int32_t>(remainderMm / 10.0F + 0.05F);
        counter->add(cm);
        TRACE_STREAM(traceScope, 1, "... inc by " << std::to_string(cm) << " cm (" << DefaultFloatText(remainderMm) << " mm)");
        remainderMm = remainderMm - static_cast<float>(cm) * 10.0F;
        // Rounding up can overdraw, as 19.6 - 20 = -0.4, which is dropped. A remainder made
        // negative by updates never gets here and stays.
        if (remainderMm < 0.0F)
            remainderMm = 0.0F;
    }
    TRACE_STREAM(traceScope, 1, "... remainder " << DefaultFloatText(remainderMm) << " mm");
}

void extendRange(double& minA, double& maxA, double& minB, double& maxB, const std::pair<double, double>& point)
{
    // Independent tests, since the first point of an inverted start range must set both bounds.
    if (point.first < minA)
        minA = point.first;
    if (point.first > maxA)
        maxA = point.first;
    if (point.second < minB)
        minB = point.second;
    if (point.second > maxB)
        maxB = point.second;
}
