#include "MultiCoreManagement.h"

#include "HostingRegistry.h"

#include "CmdLineParams.h"
#include "CoreManagement.h"
#include "DynamicCoreManager.h"
#include "StaticCoreManager.h"
#include "OSUtilClock.h"
#include "ServiceSlot.h"
#include "SlaveSimulatorService.h"
#include "StringTokenizer.h"
#include "TextHelper.h"
#include "TraceForced.h"
#include "TraceFunction.h"
#include "VersionInfo.h"

namespace
{
// Type of the remote-interface slave, hosted as a core of its own instead of a bus slave simulator.
const std::string REMOTE_INTERFACE_TYPE = "P5101K";
// Gives the previous slave time to appear on the bus before the next one starts.
constexpr uint32_t SLAVE_START_SPACING_MS = 100;
// Separators of a command line when its slave options are read, and of a slave id.
const char* const COMMAND_LINE_SEPARATORS = " ,";
const char* const SLAVE_ID_SEPARATORS = ": ";
// Argument separators of a debug-shell function call.
const char* const CALL_ARGUMENT_SEPARATORS = " (),";

enum class SlaveAction
{
    START,
    STOP
};

// Reads the quoted slave id and starts or stops that slave; the id must have exactly a type and a
// serial.
int runSlaveCommand(StringTokenizer& arguments, SlaveAction action, const char* missingText)
{
    std::string id;
    if (!arguments.NextQuoted(id))
    {
        TRACE_FORCE_STREAM(missingText);
        return TraceFunction::SUCCESS;
    }
    const StringTokenizer parts(id, SLAVE_ID_SEPARATORS);
    if (parts.Count() != 2)
        return TraceFunction::SUCCESS;
    const std::string type = parts.At(0);
    const std::string serial = parts.At(1);
    // Type and serial become the hosted core's name and folder: only well-formed ones are taken.
    if (!HostingRegistry::isValidSlaveType(type) || !VersionInfo::IsValidSerialNumber(serial))
    {
        TRACE_FORCE_STREAM((action == SlaveAction::START ? "CoreManagementStartSlave" : "CoreManagementStopSlave")
                           << ": invalid slave id " << id);
        return TraceFunction::SUCCESS;
    }
    SlaveSimulatorService* simulators = ServiceSlot<SlaveSimulatorService>::Get();
    if (action == SlaveAction::START && simulators != nullptr && simulators->IsRunning(id))
        return TraceFunction::SUCCESS;
    if (type.compare(0, REMOTE_INTERFACE_TYPE.size(), REMOTE_INTERFACE_TYPE) == 0)
    {
        const DQNClientInfoKind kind =
            action == SlaveAction::START ? DQNClientInfoKind::DEVICE_CAME : DQNClientInfoKind::DEVICE_WENT;
        GetCoreManagement().ClientInfo(kind, type, serial);
        return TraceFunction::SUCCESS;
    }
    if (simulators != nullptr)
    {
        if (action == SlaveAction::START)
            simulators->Start(id);
        else
            simulators->Stop(id);
        return TraceFunction::SUCCESS;
    }
    // The bus slave simulator comes with the instrument bus; without it no slave can appear.
    TRACE_FORCE_STREAM((action == SlaveAction::START ? "CoreManagementStartSlave" : "CoreManagementStopSlave")
                       << ": instrument bus not available, slave " << id << " not "
                       << (action == SlaveAction::START ? "started" : "stopped"));
    return TraceFunction::SUCCESS;
}

TraceFunction startSlaveTraceFunction(&CoreManagementStartSlave, "CoreManagementStartSlave(\"typ:ser\")");
TraceFunction stopSlaveTraceFunction(&CoreManagementStopSlave, "CoreManagementStopSlave(\"typ:ser\")");
}  // namespace

HostCoreManagement::HostCoreManagement()
    : CoreManagement(&::createStaticCoreManager, &::createDynamicCoreManager, &::createHostedCoreManager)
{
}

CoreManagement& GetCoreManagement()
{
    static HostCoreManagement coreManagement;
    return coreManagement;
}

void HostStartFirmware()
{
    GetCoreManagement().Start();
    for (const std::string& id : SlaveIdsOfCommandLine(GetCmdLineParams()))
    {
        OSUtil::Delay(SLAVE_START_SPACING_MS);
        StringTokenizer arguments("\"" + id + "\"", CALL_ARGUMENT_SEPARATORS);
        CoreManagementStartSlave(arguments);
    }
}

void HostStopFirmware()
{
    GetCoreManagement().Stop();
}

std::vector<std::string> SlaveIdsOfCommandLine(const std::string& commandLine)
{
    const StringTokenizer words(ToUpper(commandLine), COMMAND_LINE_SEPARATORS);
    std::vector<std::string> ids;
    for (unsigned index = 0; index + 1 < words.Count(); ++index)
    {
        if (std::string(words.At(index)) == "/SLAVE")
            ids.emplace_back(words.At(index + 1));
    }
    return ids;
}

int CoreManagementStartSlave(StringTokenizer& arguments)
{
    return runSlaveCommand(arguments, SlaveAction::START, "CoreManagementStartSlave: no ID string");
}

int CoreManagementStopSlave(StringTokenizer& arguments)
{
    return runSlaveCommand(arguments, SlaveAction::STOP, "CoreManagementStopSlave: no ID string");
}
