#include "HostServices.h"

#include "DebuggerDetection.h"
#include "DiagProcess.h"
#include "FileSystem.h"
#include "MultiCoreManagement.h"
#include "NVRAMHandler.h"
#include "OSUtilProcessInfo.h"
#include "PendingWrites.h"
#include "ProgramExit.h"
#include "TraceShell.h"

#include <filesystem>

void FirmwareHostServices::StartFirmware()
{
    HostStartFirmware();
}

void FirmwareHostServices::StopFirmware()
{
    HostStopFirmware();
}

void FirmwareHostServices::ExecuteShellLine(const std::string& line)
{
    TraceShell::Execute(line.c_str());
}

bool FirmwareHostServices::IsDebuggerAttached()
{
    return DebuggerDetection::IsDebuggerPresent();
}

void FirmwareHostServices::EndProgram()
{
    // The end of the program is the module's power switch: the diagnosis processes first apply the entries
    // sent to them (the instruction log's last lines among them), then the non-volatile memory is saved as
    // at the soft power switch, and the saves are waited for as pending writes.
    (void)DiagProcess::shutDownAll(DIAGNOSIS_WAIT_MS);
    NVRAMHandler::powerOffAll();
    (void)PendingWrites::WaitUntilNone(PENDING_WRITES_WAIT_MS);
    ProgramExit::Exit(0);
}

void FirmwareHostServices::ReportProcessesNotEnded()
{
    OSUtil::PrintNotTerminatedProcesses();
}

bool FirmwareHostServices::SetRootFolder(const std::string& root, std::string& error)
{
    std::error_code code;
    std::filesystem::create_directories(root, code);
    if (code || !std::filesystem::is_directory(root, code))
    {
        error = code ? code.message() : "not a folder";
        return false;
    }
    SetFileSystemRoot(root.c_str());
    return true;
}
