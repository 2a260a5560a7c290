/*
 * Holds the settings of one peak detector, takes them over from instructions and writes them back
 * into one. Each setter reports whether a value really changed, and the two that take several
 * values trace the whole set when it did. Verification is separate: setPeakDetectionParameters
 * stores what it is given, so a caller that wants the limits enforced has to call
 * verifyPeakDetectionParameters first. The down slope is negated on the way in and again on the
 * way out.
 */
#include "PeakDetectorParamsComplete.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "FixedPoint.h"
#include "TimePatternSig.h"
#include "Trace.h"

namespace
{
TraceScope paramsScope("PeakDetectorParamsComplete");

constexpr size_t SERVER_LENGTH = 20;

std::string decimals(double value, int places)
{
    // snprintf cuts longer text to 63 characters and still terminates it.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", places, value);
    return text;
}

std::string upper(std::string text)
{
    // The unsigned char parameter matters: std::toupper is undefined for most negative values,
    // which a plain char may hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

// Returns true only if the field changed. Field and value must have the same type, since both
// deduce T.
template <typename T>
bool store(T& field, T value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

double argument(TotabSignal& command, uint32_t index)
{
    return command.getFixedPoint(index, 0).toDouble();
}

// "\n    label: time --> FRACCOL:PEAKDET1:PARAM m,t,u,d,ut,dm,d" for one entry of the pattern.
std::string entryText(const char* label, const TimePatternSig::Tuple& tuple)
{
    TotabSignal& e = *tuple.instruction;
    return std::string("\n    ") + label + ": " + decimals(TimePatternSig::seconds(tuple), 3) +
           " --> FRACCOL:PEAKDET1:PARAM " + std::to_string(e.getInt(0, 0)) + "," + decimals(argument(e, 1), 3) + "," +
           decimals(argument(e, 2), 2) + "," + decimals(argument(e, 3), 2) + "," + decimals(argument(e, 4), 3) + "," +
           std::to_string(e.getInt(5, 0)) + "," + decimals(argument(e, 6), 3);
}
}  // namespace

// Also clears on and peakState. Setters called afterwards compare with these defaults, so
// setDelay(0.0) right after a reset returns false.
void PeakDetectorParamsComplete::reset(int32_t newNumber)
{
    on = 0;
    delayMode = 0;
    delay = 0.0;
    deadVolume = 0.0;
    server.clear();
    signal = 1;
    mode = 1;
    threshold = 5.0;
    upSlope = 5.0;
    downSlope = 5.0;
    upperThreshold = 3000.0;
    maxPeakDurationMode = 0;
    maxPeakDuration = 30.0;
    peakState = 0;
    number = newNumber;
}

// Doubles are compared exactly; on and peakState are left out, so a detector that is merely
// switched on still equals its former self.
bool PeakDetectorParamsComplete::operator==(const PeakDetectorParamsComplete& other) const
{
    return number == other.number && delayMode == other.delayMode && delay == other.delay &&
           deadVolume == other.deadVolume && server == other.server && signal == other.signal && mode == other.mode &&
           threshold == other.threshold && upSlope == other.upSlope && downSlope == other.downSlope &&
           upperThreshold == other.upperThreshold && maxPeakDurationMode == other.maxPeakDurationMode &&
           maxPeakDuration == other.maxPeakDuration;
}

bool PeakDetectorParamsComplete::setOn(TotabSignal& command)
{
    return store(on, command.getInt(0, 0));
}

bool PeakDetectorParamsComplete::setDelayMode(int32_t value)
{
    return store(delayMode, value);
}

bool PeakDetectorParamsComplete::setDelay(double value)
{
    return store(delay, value);
}

bool PeakDetectorParamsComplete::setDeadVolume(double value)
{
    return store(deadVolume, value);
}

bool PeakDetectorParamsComplete::setPeakDetector(TotabSignal& command)
{
    // Cut before the comparison, so a 25-character name is compared and stored as its first 20
    // characters.
    const std::string given = std::string(command.getStr(0, 0)).substr(0, SERVER_LENGTH);
    bool changed = true;
    // An empty name resets everything but the number and counts as a change, even if the defaults
    // were already in force.
    if (given.empty())
        reset(number);
    else
    {
        // Case is ignored: abc against a stored ABC is no change. New names are kept in upper
        // case.
        changed = upper(given) != upper(server) && store(server, upper(given));
        changed = store(signal, command.getInt(1, 0)) || changed;
    }
    if (changed)
        TRACE_STREAM(paramsScope, 1,
                     "PeakDetectorParamsComplete::setPeakDetector( #" << number << " ):\n" << toString());
    return changed;
}

bool PeakDetectorParamsComplete::setPeakDetectionParameters(TimePatternSig& pattern)
{
    if (number == 1)
        TRACE_STREAM(paramsScope, 1,
                     "PeakDetectorParamsComplete::setPeakDetectionParameters( 1 ):"
                         << entryText("Prev    ", pattern.first()) << entryText("Next    ", pattern.second())
                         << entryText("NextNext", pattern.third()) << entryText("Home    ", pattern.last()));
    // Each store runs before its || is evaluated, so one changed field does not keep the later
    // ones from being stored.
    bool changed = store(mode, pattern.getInt(0, 0));
    changed = store(threshold, argument(pattern, 1)) || changed;
    changed = store(upSlope, argument(pattern, 2)) || changed;
    // Negated after rounding to float: an argument of 5 is held as -5.0.
    changed = store(downSlope, -static_cast<double>(static_cast<float>(argument(pattern, 3)))) || changed;
    changed = store(upperThreshold, argument(pattern, 4)) || changed;
    changed = store(maxPeakDurationMode, pattern.getInt(5, 0)) || changed;
    changed = store(maxPeakDuration, argument(pattern, 6)) || changed;
    if (changed)
        TRACE_STREAM(paramsScope, 1,
                     "PeakDetectorParamsComplete::setPeakDetectionParameters( #" << number << " ):\n" << toString());
    return changed;
}

int32_t PeakDetectorParamsComplete::verifyPeakDetectionParameters(TotabSignal& command)
{
    const double lowThreshold = argument(command, 1);
    const double highThreshold = argument(command, 4);
    const double duration = argument(command, 6);
    const auto outside = [](double value, double low, double high) { return value < low || value > high; };
    // The limits themselves pass, so a duration of 1.0 or 10000.0 is accepted, but both slopes
    // must be above zero and equal thresholds are refused. Thresholds 5 and 3000 with slopes of 5
    // and duration 30 are accepted.
    if (outside(lowThreshold, -10000.0, 10000.0) || outside(highThreshold, -10000.0, 10000.0) ||
        argument(command, 2) <= 0.0 || argument(command, 3) <= 0.0 || lowThreshold >= highThreshold ||
        outside(duration, 1.0, 10000.0))
        return REFUSED;
    return ACCEPTED;
}

void PeakDetectorParamsComplete::writeParameters(TotabSignal& command) const
{
    command.setInt(mode, 0, 0);
    command.setFloat(static_cast<float>(threshold), 1, 0);
    command.setFloat(static_cast<float>(upSlope), 2, 0);
    // Undoes the negation made by setPeakDetectionParameters: a held -5.0 is written as 5.0.
    command.setFloat(static_cast<float>(-downSlope), 3, 0);
    command.setFloat(static_cast<float>(upperThreshold), 4, 0);
    command.setInt(maxPeakDurationMode, 5, 0);
    command.setFloat(static_cast<float>(maxPeakDuration), 6, 0);
}

std::string PeakDetectorParamsComplete::toString() const
{
    // The down slope appears with its held sign, for example -5.00.
    const std::string p = "\n        ";
    return p + "PeakDet params:     #" + std::to_string(number) + p + "delayMode:           " +
           std::to_string(delayMode) + p + "delay:               " + decimals(delay, 3) + p +
           "deadVolume:          " + decimals(deadVolume, 3) + p + "server:              " + server + p +
           "signal:              " + std::to_string(signal) + p + "mode:                " + std::to_string(mode) + p +
           "threshold:           " + decimals(threshold, 3) + p + "upSlope:             " + decimals(upSlope, 2) + p +
           "downSlope:           " + decimals(downSlope, 2) + p + "upperThreshold:      " +
           decimals(upperThreshold, 3) + p + "maxPeakDurationMode: " + std::to_string(maxPeakDurationMode) + p +
           "maxPeakDuration:     " + decimals(maxPeakDuration, 3);
}
