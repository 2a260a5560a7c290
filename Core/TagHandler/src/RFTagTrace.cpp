#include "RFTagTrace.h"

#include "TraceScope.h"

#include <cstdio>

TraceScope& RFTagTraceScope()
{
    static TraceScope scope("TagRfid");
    return scope;
}

namespace
{
// Registered before main, as every scope, so that the trace settings find it by name; built on the first
// call, so that a static initialiser of another file that traces meets it built.
[[maybe_unused]] const TraceScope& registeredRfidScope = RFTagTraceScope();

const char* const protocolNames[] = {"HT", "HT2", "HTS"};

const char* ProtocolName(int32_t index) { return index >= 0 && index < 3 ? protocolNames[index] : "?"; }
}  // namespace

std::string RFTagText(int32_t block, const std::string& name)
{
    return ", tag = " + name + " (" + std::to_string(block) + ")";
}

std::string RFTagIdText(int32_t protocolIndex, uint32_t id)
{
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08lX", static_cast<unsigned long>(id));
    return std::string(ProtocolName(protocolIndex)) + "-" + hex;
}

std::string RFTagMaskText(uint8_t mask)
{
    std::string text;
    for (int32_t index = 0; index < 3; ++index)
        if ((mask & (1u << index)) != 0)
            text += (text.empty() ? "" : "|") + std::string(protocolNames[index]);
    return text;
}
