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

#include <algorithm>
#include <chrono>
#include <cstdint>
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
    // at the soft power switch, and the saves are waited for as pending writes; all within one bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(PENDING_WRITES_WAIT_MS);
    const auto left = [deadline] {
        const auto rest =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        return static_cast<uint32_t>(std::max<int64_t>(rest.count(), 0));
    };
    (void)DiagProcess::shutDownAll(left());
    NVRAMHandler::powerOffAll();
    (void)PendingWrites::WaitUntilNone(left());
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
