// The debug shell's commands of the bus trace: switching it on and off, recording, the file age, the
// conversion of a recording to text, and messages injected into the CAN controller. The switches go
// to the trace process as CanTraceCommandSig; the conversion and the injection run on the shell's
// thread. Every answer is a forced trace line.

#include <cstdint>
#include <string>

#include "CanTraceCommandSig.h"
#include "CanTraceFile.h"
#include "CanTraceProcess.h"
#include "OSUtilSignal.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"
#include "TraceServer.h"
#include "VeltoCtrl.h"
#include "VeltoMessage.h"

namespace
{
// A controller that refuses every message this often in a row is taken to refuse them all: the
// burst ends there instead of retrying for ever.
constexpr uint32_t BURST_REFUSAL_LIMIT = 1000;

const char* const SEND_FAILED = "CanTraceSend: sending failed";

int SendCommand(uint32_t command)
{
    if (CanTraceProcess* trace = CanTraceProcess::GetInstance(false))
        OSUtil::Send(new CanTraceCommandSig(command), trace->GetPid());
    return TraceFunction::SUCCESS;
}

int CanTraceOn(StringTokenizer&)
{
    SendCommand(CanTraceCommandSig::ON);
    TraceServer::ExecuteCommand("set CanTrace stream");
    return TraceFunction::SUCCESS;
}

int CanTraceOff(StringTokenizer&)
{
    SendCommand(CanTraceCommandSig::OFF);
    TraceServer::ExecuteCommand("clear CanTrace stream");
    return TraceFunction::SUCCESS;
}

int CanTraceFast(StringTokenizer&)
{
    return SendCommand(CanTraceCommandSig::FAST);
}

int CanTraceOnly(StringTokenizer&)
{
    return SendCommand(CanTraceCommandSig::ONLY);
}

int CanTraceNext(StringTokenizer&)
{
    return SendCommand(CanTraceCommandSig::NEXT);
}

int CanTraceRewind(StringTokenizer&)
{
    return SendCommand(CanTraceCommandSig::REWIND);
}

int CanTraceFileTime(StringTokenizer& arguments)
{
    unsigned seconds = 0;
    if (!arguments.NextUnsigned(seconds))
    {
        TRACE_FORCE_STREAM("CanTraceFileTime: no time");
        return TraceFunction::PARAMETER_ERROR;
    }
    if (CanTraceProcess* trace = CanTraceProcess::GetInstance(false))
        trace->SetFileAgeLimit(seconds);
    return TraceFunction::SUCCESS;
}

int CanTraceConvert(StringTokenizer& arguments)
{
    unsigned index = 0;
    if (!arguments.NextUnsigned(index))
    {
        TRACE_FORCE_STREAM("CanTraceConvert: no file index");
        return TraceFunction::PARAMETER_ERROR;
    }
    CanTraceProcess* trace = CanTraceProcess::GetInstance(false);
    if (trace == nullptr)
        return TraceFunction::SUCCESS;
    if (!CanTraceFile::Convert(index, trace->Filter()))
        TRACE_FORCE_STREAM("CanTraceConvert: conversion failed\n");
    return TraceFunction::SUCCESS;
}

// The message of the arguments from index first on: a 16-bit descriptor and eight bytes.
bool ReadMessage(StringTokenizer& arguments, unsigned first, VeltoMessage& message)
{
    unsigned value = 0;
    if (!arguments.GetUnsigned(first, value) || value > 0xFFFF)
        return false;
    message.descriptor = static_cast<uint16_t>(value);
    for (unsigned i = 0; i < 8; ++i)
    {
        if (!arguments.GetUnsigned(first + 1 + i, value) || value > 0xFF)
            return false;
        message.data[i] = static_cast<uint8_t>(value);
    }
    return true;
}

// The checks both injections share: the count of arguments, exclusive mode, readable values and a
// target to send to. The answers name the command.
// count: the burst's count, read from the first argument; null for a single send.
VeltoCtrl* InjectionTarget(StringTokenizer& arguments, unsigned expectedCount, const char* command,
                           VeltoMessage& message, unsigned* count, int& result)
{
    result = TraceFunction::SUCCESS;
    if (arguments.Count() != expectedCount)
    {
        TRACE_FORCE_STREAM(command << ": wrong number of params");
        result = TraceFunction::PARAMETER_ERROR;
        return nullptr;
    }
    CanTraceProcess* trace = CanTraceProcess::GetInstance(false);
    if (trace == nullptr)
        return nullptr;
    if (!trace->IsExclusive())
    {
        TRACE_FORCE_STREAM(command << ": not in exclusive mode");
        return nullptr;
    }
    if ((count != nullptr && !arguments.GetUnsigned(0, *count)) || !ReadMessage(arguments, expectedCount - 9, message))
    {
        TRACE_FORCE_STREAM(command << ": bad parameter");
        result = TraceFunction::PARAMETER_ERROR;
        return nullptr;
    }
    // On the PC no CAN controller takes messages.
    VeltoCtrl* target = trace->GetInjectionTarget();
    if (target == nullptr)
        TRACE_FORCE_STREAM(SEND_FAILED);
    return target;
}

int CanTraceSend(StringTokenizer& arguments)
{
    VeltoMessage message;
    int result = TraceFunction::SUCCESS;
    VeltoCtrl* target = InjectionTarget(arguments, 9, "CanTraceSend", message, nullptr, result);
    if (target != nullptr && !target->Send(message))
        TRACE_FORCE_STREAM(SEND_FAILED);
    return result;
}

int CanTraceBurst(StringTokenizer& arguments)
{
    VeltoMessage message;
    int result = TraceFunction::SUCCESS;
    unsigned count = 0;
    VeltoCtrl* target = InjectionTarget(arguments, 10, "CanTraceBurst", message, &count, result);
    if (target == nullptr)
        return result;
    uint32_t refusals = 0;
    uint32_t refusedInARow = 0;
    for (unsigned sentCount = 0; sentCount < count && refusedInARow < BURST_REFUSAL_LIMIT;)
    {
        if (target->Send(message))
        {
            ++sentCount;
            refusedInARow = 0;
        }
        else
        {
            ++refusals;
            ++refusedInARow;
        }
    }
    if (refusals != 0)
        TRACE_FORCE_STREAM("CanTraceBurst: sending failed: " << refusals);
    return result;
}

TraceFunction onFunction(&CanTraceOn, "CanTraceOn()");
TraceFunction offFunction(&CanTraceOff, "CanTraceOff()");
TraceFunction fastFunction(&CanTraceFast, "CanTraceFast()");
TraceFunction onlyFunction(&CanTraceOnly, "CanTraceOnly()");
TraceFunction nextFunction(&CanTraceNext, "CanTraceNext()");
TraceFunction rewindFunction(&CanTraceRewind, "CanTraceRewind()");
TraceFunction fileTimeFunction(&CanTraceFileTime, "CanTraceFileTime(time)");
TraceFunction convertFunction(&CanTraceConvert, "CanTraceConvert(idx)");
TraceFunction sendFunction(&CanTraceSend, "CanTraceSend(dsc, db0, db1, db2, db3, db4, db5, db6, db7)");
TraceFunction burstFunction(&CanTraceBurst, "CanTraceBurst(cnt, dsc, db0, db1, db2, db3, db4, db5, db6, db7)");
} // namespace
