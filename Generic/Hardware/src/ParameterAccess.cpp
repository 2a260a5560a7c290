/*
 * Carries one request to read or set a parameter, chosen by id. A parameter set offers its fields
 * one after another; the offer with the matching id records name, value and limits and, for a set
 * request, writes the field. describe then turns the outcome into one line of text, with an error
 * line if the set was refused. Values are held as double whatever the type of the field.
 */
#include "ParameterAccess.h"

#include <cmath>
#include <iomanip>
#include <sstream>

ParameterAccess::ParameterAccess(uint32_t id, bool set, double valueToSet) : id(id), set(set), valueToSet(valueToSet)
{
}

// The range serves the "not found" text and tells ParameterSet::dump which ids to go through.
void ParameterAccess::setRange(uint32_t first, uint32_t last)
{
    firstId = first;
    lastId = last;
}

// Records the present value before any change, so a refused set still shows what is in force. True
// means that the caller may try to write.
bool ParameterAccess::take(const char* parameterName, double current, double minimum,
                           double maximum, bool isReadOnly)
{
    found = true;
    name = parameterName;
    value = current;
    min = minimum;
    max = maximum;
    readOnly = isReadOnly;
    return set && !readOnly;
}

// Returns true when the id matched, even if the value was refused; false means that the next
// parameter should be offered.
bool ParameterAccess::offerInt(uint32_t parameterId, const char* parameterName, int32_t& field, int32_t minimum,
                               int32_t maximum)
{
    if (parameterId != id)
        return false;
    if (take(parameterName, field, minimum, maximum, false))
    {
        // Compared as a double first, so that a value far outside the int range is refused, not wrapped.
        const double rounded = std::trunc(valueToSet + 0.5);
        inRange = rounded >= minimum && rounded <= maximum;
        if (inRange)
        {
            // Reached only within the limits, so the cast cannot overflow. For example 7.6 becomes
            // 8.1 and is cut to 8.
            field = static_cast<int32_t>(rounded);
            value = field;
        }
    }
    return true;
}

bool ParameterAccess::offerDouble(uint32_t parameterId, const char* parameterName, double& field, double minimum,
                                  double maximum, bool isReadOnly)
{
    if (parameterId != id)
        return false;
    if (take(parameterName, field, minimum, maximum, isReadOnly))
    {
        // Both limits are allowed values. NaN fails the comparisons and is refused.
        inRange = minimum <= valueToSet && valueToSet <= maximum;
        if (inRange)
        {
            field = valueToSet;
            value = field;
        }
    }
    return true;
}

bool ParameterAccess::offerHex(uint32_t parameterId, const char* parameterName, int32_t& field, int32_t minimum,
                               int32_t maximum)
{
    if (parameterId != id)
        return false;
    // Set after the id check, so that an offer for another parameter does not switch this request
    // to hexadecimal.
    hexadecimal = true;
    return offerInt(parameterId, parameterName, field, minimum, maximum);
}

namespace
{
// A number of the parameter line: an integer in hexadecimal for the gain shifts, else a double.
void putNumber(std::ostream& out, double number, bool hexadecimal, int width)
{
    // Goes back to decimal afterwards, as the stream is used further. A negative number appears as
    // its 64-bit pattern, so -1 is printed as sixteen f digits.
    if (hexadecimal)
        out << std::hex << std::setw(width) << static_cast<int64_t>(number) << std::dec;
    else
        out << std::setw(width) << number;
}
}

std::string ParameterAccess::describe() const
{
    std::ostringstream out;
    if (!found)
    {
        out << "ERROR: param with ID " << id << " not found, (Range " << firstId << "..." << lastId << ")";
        return out.str();
    }
    out << " " << std::setw(4) << id << ": '" << std::setw(30) << name << "'=";
    putNumber(out, value, hexadecimal, 12);
    out << " [ ";
    putNumber(out, min, hexadecimal, 12);
    out << "...";
    putNumber(out, max, hexadecimal, 12);
    out << " ]";
    if (readOnly)
        out << " RO";
    // Read only is tested first, because inRange is not evaluated for such a parameter.
    if (set && readOnly)
        out << "\nERROR: read only!";
    else if (set && !inRange)
    {
        out << "\nERROR: set val ";
        putNumber(out, valueToSet, hexadecimal, 0);
        out << " out of range! [ ";
        putNumber(out, min, hexadecimal, 12);
        out << "...";
        putNumber(out, max, hexadecimal, 12);
        out << " ]";
    }
    return out.str();
}
