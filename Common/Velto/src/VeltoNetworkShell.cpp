// The debug shell's commands of the bus network: the state of a block's network management, the
// router's tables, latency and power, and control messages to every node. Requests that read or
// change a process's tables are handed to that process and answered on its thread; the control
// messages go to the router as from a local participant, which distributes them to every node.
// Every answer is a forced trace line; a missing or unreadable argument is answered and changes
// nothing.

#include <string>
#include <vector>

#include "NmtMessages.h"
#include "OSUtilHunt.h"
#include "OSUtilSignal.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"
#include "VeltoDiagnosisSig.h"
#include "VeltoMessage.h"
#include "VeltoNmtProc.h"

namespace
{
void Print(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        TRACE_FORCE_STREAM(line);
}

// The router's pid; answers "<command>: no router" when there is none.
bool RouterPid(const char* command, int32_t& pid)
{
    if (OSUtil::Hunt("VeltoRouterProcess", 0, &pid, nullptr))
        return true;
    TRACE_FORCE_STREAM(command << ": no router");
    return false;
}

// Asks the process and prints its answer, or "<command>: no answer".
int AskAndPrint(const char* command, int32_t pid, VeltoDiagnosisSig::Request request, bool hasValue = false,
                uint32_t value = 0)
{
    std::vector<std::string> lines;
    if (!VeltoDiagnosisSig::Ask(pid, request, hasValue, value, lines))
    {
        TRACE_FORCE_STREAM(command << ": no answer");
        return TraceFunction::PARAMETER_ERROR;
    }
    Print(lines);
    return TraceFunction::SUCCESS;
}

int AskRouter(const char* command, VeltoDiagnosisSig::Request request, bool hasValue = false, uint32_t value = 0)
{
    int32_t pid = -1;
    if (!RouterPid(command, pid))
        return TraceFunction::PARAMETER_ERROR;
    return AskAndPrint(command, pid, request, hasValue, value);
}

// The control message as from a local participant: the router distributes it to every node.
int InjectControl(const char* command, uint32_t destination, uint32_t code, uint32_t parameter)
{
    int32_t pid = -1;
    if (!RouterPid(command, pid))
        return TraceFunction::PARAMETER_ERROR;
    OSUtil::Send(new NodeControlSig(128, static_cast<uint8_t>(destination), static_cast<uint16_t>(code), parameter),
                 pid);
    return TraceFunction::SUCCESS;
}

int VeltoDumpLifeList(StringTokenizer& arguments)
{
    int block = 0;
    if (!arguments.NextInt(block))
    {
        TRACE_FORCE_STREAM("VeltoDumpLifeList: no block id");
        return TraceFunction::PARAMETER_ERROR;
    }
    const int32_t pid = VeltoNmtProc::PidOfBlock(block);
    if (pid == -1)
    {
        TRACE_FORCE_STREAM("VeltoDumpLifeList: block not found");
        return TraceFunction::SUCCESS;
    }
    return AskAndPrint("VeltoDumpLifeList", pid, VeltoDiagnosisSig::LIST);
}

int VeltoRouterList(StringTokenizer&)
{
    return AskRouter("VeltoRouterList", VeltoDiagnosisSig::LIST);
}

int VeltoLatency(StringTokenizer& arguments)
{
    unsigned limit = 0;
    if (arguments.AtEnd())
        return AskRouter("VeltoLatency", VeltoDiagnosisSig::LATENCY);
    if (!arguments.NextUnsigned(limit))
    {
        TRACE_FORCE_STREAM("VeltoLatency: bad latency limit");
        return TraceFunction::PARAMETER_ERROR;
    }
    return AskRouter("VeltoLatency", VeltoDiagnosisSig::LATENCY, true, limit);
}

int VeltoRouterControlLifeKeeping(StringTokenizer& arguments)
{
    int on = 0;
    if (!arguments.NextInt(on))
    {
        TRACE_FORCE_STREAM("VeltoRouterControlLifeKeeping: missing parameter");
        return TraceFunction::PARAMETER_ERROR;
    }
    return InjectControl("VeltoRouterControlLifeKeeping", VELTO_NO_DESTINATION, NodeControlSig::CONTROL_LIFE_KEEPING,
                         on != 0 ? 1 : 0);
}

int VeltoRouterControlPower(StringTokenizer& arguments)
{
    int on = 0;
    if (!arguments.NextInt(on))
    {
        TRACE_FORCE_STREAM("VeltoRouterControlPower: missing parameter");
        return TraceFunction::PARAMETER_ERROR;
    }
    return AskRouter("VeltoRouterControlPower", VeltoDiagnosisSig::POWER, true, on != 0 ? 1 : 0);
}

int VeltoRouterDisableHosting(StringTokenizer&)
{
    return AskRouter("VeltoRouterDisableHosting", VeltoDiagnosisSig::DISABLE_HOSTING);
}

int VeltoRouterInjectControlMessage(StringTokenizer& arguments)
{
    int values[3] = {};
    for (int& value : values)
        if (!arguments.NextInt(value))
        {
            TRACE_FORCE_STREAM("VeltoRouterInjectControlMessage: missing parameter(s)");
            return TraceFunction::PARAMETER_ERROR;
        }
    // The destination travels in one byte and the code in two: larger values would name another node
    // or code than the one given.
    const bool destinationValid =
        (values[0] >= 0 && values[0] < static_cast<int>(VELTO_NODE_COUNT)) || values[0] == static_cast<int>(VELTO_NO_DESTINATION);
    if (!destinationValid || values[1] < 0 || values[1] > 0xFFFF)
    {
        TRACE_FORCE_STREAM("VeltoRouterInjectControlMessage: parameter out of range");
        return TraceFunction::PARAMETER_ERROR;
    }
    return InjectControl("VeltoRouterInjectControlMessage", static_cast<uint32_t>(values[0]),
                         static_cast<uint32_t>(values[1]), static_cast<uint32_t>(values[2]));
}

TraceFunction nmtListFunction(&VeltoDumpLifeList, "VeltoNmtList(blockID)");
TraceFunction routerListFunction(&VeltoRouterList, "VeltoRouterList()");
TraceFunction latencyFunction(&VeltoLatency, "VeltoLatency()");
TraceFunction lifeKeepingFunction(&VeltoRouterControlLifeKeeping, "VeltoRouterControlLifeKeeping(0|1)");
TraceFunction powerFunction(&VeltoRouterControlPower, "VeltoRouterControlPower(0|1)");
TraceFunction hostingFunction(&VeltoRouterDisableHosting, "VeltoRouterDisableHosting()");
TraceFunction injectFunction(&VeltoRouterInjectControlMessage,
                             "VeltoRouterInjectControlMessage(<dest>, <code>, <para>)");
} // namespace
