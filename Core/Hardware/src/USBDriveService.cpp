#include "USBDriveService.h"

#include "CommandRegistrar.h"
#include "EventController.h"
#include "FileSystem.h"
#include "OSUtilProcessInfo.h"
#include "ParsedCommand.h"
#include "StringTokenizer.h"
#include "TraceFunction.h"
#include "USBDeviceManager.h"
#include "USBTraceOut.h"

namespace
{
constexpr uint32_t OCCUPY_QUERY = 0x1;
constexpr uint32_t OCCUPY_FORMAT = 0x4000;
constexpr int DRIVE_BUSY = 3;

void stateCommand(ParsedCommand& command)
{
    command.setAck(1);
    switch (FileSystem::GetDriveState(FileSystem::USB))
    {
    case FileSystem::UNMOUNTED:
        (void)command.setInt(0, 0, 0);
        break;
    case FileSystem::MOUNTED:
        (void)command.setInt(1, 0, 0);
        break;
    case DRIVE_BUSY:
        (void)command.setInt(2, 0, 0);
        break;
    default:
        command.setAck(0);
        break;
    }
}

void formatCommand(ParsedCommand& command)
{
    command.setAck(FileSystem::FormatVolume(FileSystem::USB) == FileSystem::FORMAT_DONE ? 1 : 0);
}

int simulateMount(StringTokenizer& arguments)
{
    unsigned mount = 0;
    if (!arguments.NextUnsigned(mount))
        return TraceFunction::PARAMETER_ERROR;
    EventController::registerGroupSender(OSUtil::GetCurrentBlock(), USBDeviceManager::GROUP);
    if (mount == 1)
    {
        startUSBTraceOutProcesses();
        EventController::sendTriggerToGroup(USBDeviceManager::GROUP, USBDeviceManager::TRIGGER_ARRIVED);
    }
    else
    {
        stopUSBTraceOutProcesses();
        EventController::sendTriggerToGroup(USBDeviceManager::GROUP, USBDeviceManager::TRIGGER_REMOVED);
    }
    return TraceFunction::SUCCESS;
}

const TraceFunction mountFunction(&simulateMount, "SimUSBMount( 0|1 ) 0=unmount, 1=mount");
}  // namespace

bool USBDriveService::registerCommands()
{
    static const CommandRegistrar::Row rows[] = {
        {"ACT:USB? <out:Int_0_2>", TOKEN_STATE, "NULL", &stateCommand, OCCUPY_QUERY},
        {"USB:FRMT", TOKEN_FORMAT, "NULL", &formatCommand, OCCUPY_FORMAT},
    };
    return CommandRegistrar::RegisterSyntaxList(sizeof rows / sizeof rows[0], rows);
}
