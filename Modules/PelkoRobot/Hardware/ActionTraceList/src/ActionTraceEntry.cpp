#include "ActionTraceEntry.h"

std::string ActionTraceEntry::toText() const
{
    return deviceLabel + ": " + typeName + " RC=" + std::to_string(resultCode) + ", " + resultText + ", " +
           (errorFlag != 0 ? "EE" : "EV") + " " + std::to_string(eventNumber) + ", " + std::to_string(eventParameter);
}
