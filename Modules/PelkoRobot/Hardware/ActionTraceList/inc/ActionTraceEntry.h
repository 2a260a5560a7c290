#pragma once

#include <cstdint>
#include <string>

class OpSeqDeviceGeneric;

// One noteworthy result of an action: what the executing device reported, and the error event to raise
// for it. A device builds it from the result, the event and its parameter; the list it is appended to
// fills in the rest from the action. A plain value.
class ActionTraceEntry
{
public:
    ActionTraceEntry(int32_t resultCode, int32_t eventNumber, int32_t eventParameter)
        : resultCode(resultCode), eventNumber(eventNumber), eventParameter(eventParameter)
    {
    }

    // "<label>: <type> RC=<result>, <result text>, EE <event>, <parameter>" ("EV" without the error flag).
    std::string toText() const;

    uint32_t typeId = 0;
    std::string typeName;
    OpSeqDeviceGeneric* device = nullptr;
    std::string deviceLabel;
    int32_t resultCode;
    std::string resultText;
    int32_t eventNumber;
    uint8_t errorFlag = 0;
    int32_t eventParameter;
};
