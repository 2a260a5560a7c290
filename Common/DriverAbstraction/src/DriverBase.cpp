#include "DriverBase.h"

#include "TagList.h"
#include "Trace.h"

#include <string>

namespace
{
TraceScope driverBaseScope("DriverBaseTrace");

const char* const OPERATION_NAMES[DriverBase::OPERATION_COUNT] = {
    "OP_INIT",    "OP_DEVCLASS", "OP_DEVINFO", "OP_UNITINFO", "OP_OPEN", "OP_START",
    "OP_STOP",    "OP_GETCONF",  "OP_SETCONF", "OP_WRITE",    "OP_READ", "OP_SIMINT",
};

// The items of a tag list go to the bios as the flat array and come back into the map; without a
// bios on the PC nothing else happens to them.
void passTagsToBios(TagList* tags)
{
    if (tags == nullptr)
        return;
    tags->toArray();
    tags->fromArray();
}

// ", <unit>" and the rest of the arguments of a call on a unit.
std::string unitArguments(uint32_t unit, const char* rest)
{
    return ", " + std::to_string(unit) + rest;
}
}  // namespace

DriverBase::DriverBase(const char* name, uint32_t parameter)
    : mName(name != nullptr ? name : ""), mOpened(0), mParameter(parameter)
{
}

DriverBase::~DriverBase() = default;

const char* DriverBase::operationName(uint32_t operation)
{
    return operation < OPERATION_COUNT ? OPERATION_NAMES[operation] : "OP_?";
}

int32_t DriverBase::traceCall(uint32_t operation, const char* arguments, int32_t result) const
{
    TRACE_STREAM(driverBaseScope, 1,
                 "biosCall(" << mName << ", " << operationName(operation) << arguments << ") returned " << result);
    return result;
}

int32_t DriverBase::biosInit()
{
    mOpened = 1;
    TRACE_STREAM(driverBaseScope, 1, "biosOpen(" << mName << ") returned " << mOpened.load());
    return traceCall(OP_INIT, "", 1);
}

int32_t DriverBase::biosDeviceClass()
{
    return traceCall(OP_DEVCLASS, "", 1);
}

int32_t DriverBase::biosDeviceInfo(TagList* tags)
{
    passTagsToBios(tags);
    return traceCall(OP_DEVINFO, ", ...", 1);
}

int32_t DriverBase::biosUnitInfo(uint32_t unit, TagList* tags)
{
    passTagsToBios(tags);
    return traceCall(OP_UNITINFO, unitArguments(unit, ", ...").c_str(), 1);
}

int32_t DriverBase::biosOpen(uint32_t unit, uint32_t openWord, Peripheral*, uint32_t)
{
    const std::string rest = ", " + std::to_string(openWord) + ", ..., ..., ...";
    return traceCall(OP_OPEN, unitArguments(unit, rest.c_str()).c_str(), 1);
}

int32_t DriverBase::biosStart(uint32_t unit)
{
    return traceCall(OP_START, unitArguments(unit, "").c_str(), 1);
}

int32_t DriverBase::biosStop(uint32_t unit)
{
    return traceCall(OP_STOP, unitArguments(unit, "").c_str(), 1);
}

int32_t DriverBase::biosGetConfig(uint32_t unit, TagList* tags)
{
    passTagsToBios(tags);
    return traceCall(OP_GETCONF, unitArguments(unit, ", ...").c_str(), 1);
}

int32_t DriverBase::biosSetConfig(uint32_t unit, TagList* tags)
{
    passTagsToBios(tags);
    return traceCall(OP_SETCONF, unitArguments(unit, ", ...").c_str(), 1);
}

int32_t DriverBase::biosWrite(uint32_t, uint32_t, void*, uint32_t*)
{
    return 1;
}

int32_t DriverBase::biosRead(uint32_t, uint32_t, void*, uint32_t*)
{
    return 1;
}

int32_t DriverBase::biosSimulateInterrupt(uint32_t unit)
{
    return traceCall(OP_SIMINT, unitArguments(unit, "").c_str(), 1);
}
