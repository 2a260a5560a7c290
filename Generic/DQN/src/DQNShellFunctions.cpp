// The connector's debug-shell functions: a 24 V overcurrent for the connector process, and the report of
// an attached or removed slave device to the core management.
#include "DQNClientSignals.h"
#include "EventSignal.h"
#include "Mutex.h"
#include "OSUtilHunt.h"
#include "OSUtilSignal.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"

#include <string>

namespace
{
constexpr int32_t EVENT_TYPE_VALUE = 'V';

int overcurrent24V(StringTokenizer&)
{
    int32_t pid = -1;
    if (OSUtil::Hunt("DQNProcess", 0, &pid, nullptr))
    {
        TRACE_FORCE_STREAM("DQNOvercurrent24V, generating 24V overcurrent error.");
        OSUtil::Send(new EventSignal(EVENT_TYPE_VALUE, 0, 1, -1, false), pid);
    }
    else
        TRACE_FORCE_STREAM("DQNOvercurrent24V, DQNProcess not found!");
    return TraceFunction::SUCCESS;
}

// The argument without the quotes that may enclose it; empty when there is none.
std::string argument(StringTokenizer& arguments)
{
    std::string text;
    if (!arguments.NextString(text))
        return {};
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

// The pair of the last report of an attached device, shared by every shell that calls the function.
Mutex lastPairLock;
std::string lastType GUARDED_BY(lastPairLock);
std::string lastSerial GUARDED_BY(lastPairLock);

std::string report(DQNClientInfoKind kind, const std::string& type, const std::string& serial, const char* done)
{
    int32_t pid = -1;
    if (!OSUtil::Hunt("CoreManagement", 0, &pid, nullptr))
        return "DQNSignalSlave: OSUtil::HuntProcess('CoreManagement') failed";
    OSUtil::Send(new DQNClientInfoSig(kind, type, serial, ""), pid);
    return done;
}

std::string signalSlave(StringTokenizer& arguments)
{
    const std::string type = argument(arguments);
    const std::string serial = argument(arguments);
    MutexLock<Mutex> guard(lastPairLock);
    if (type.empty() && serial.empty())
    {
        if (lastType.empty() || lastSerial.empty())
            return "DQNSignalSlave: error:typeStr not specified";
        return report(DQNClientInfoKind::DEVICE_WENT, lastType, lastSerial,
                      "DQNSignalSlave: sent remove-info to CoreManagement");
    }
    if (type.empty())
        return "DQNSignalSlave: error:typeStr not specified";
    if (serial.empty())
        return "DQNSignalSlave: error:serNoStr not specified";
    const std::string text =
        report(DQNClientInfoKind::DEVICE_CAME, type, serial, "DQNSignalSlave: sent info to CoreManagement");
    if (text.rfind("DQNSignalSlave: sent", 0) == 0)
    {
        lastType = type;
        lastSerial = serial;
    }
    return text;
}

int signalSlaveFunction(StringTokenizer& arguments)
{
    TRACE_FORCE_STREAM(signalSlave(arguments));
    return TraceFunction::SUCCESS;
}

const TraceFunction overcurrentFunction(&overcurrent24V, "DQNOvercurrent24V()");
const TraceFunction signalSlaveShellFunction(&signalSlaveFunction, "DQNSignalSlave(string:type, string:serNo)");
}  // namespace
