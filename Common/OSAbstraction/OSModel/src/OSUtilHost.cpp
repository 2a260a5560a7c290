// The host services of the OS model.

#include "OSUtilHost.h"

#include "DebuggerDetection.h"
#include "MemoryStatus.h"
#include "ModulePath.h"
#include "ProgramExit.h"
#include "StackTrace.h"
#include "SystemCommand.h"

namespace
{
constexpr unsigned SYSTEM_COMMAND_WAIT_MS = 1000;
constexpr int STACK_TRACE_FRAMES = 100;
} // namespace

bool OSUtil::IsDebuggerConnected()
{
    return DebuggerDetection::IsDebuggerPresent();
}

std::string OSUtil::GetModulePath()
{
    // The address of a function in this code finds the module that contains it: the library when
    // built into one, not the program that loaded it.
    return ModulePath::ModuleOf(reinterpret_cast<const void*>(&OSUtil::GetModulePath));
}

bool OSUtil::IsRunningInLibrary()
{
    return ModulePath::IsLibraryFileName(GetModulePath());
}

void OSUtil::ExecuteSystemCommand(const char* commandLine)
{
    // A failed start is ignored; a command that runs longer goes on unobserved.
    SystemCommand::Run(commandLine, SYSTEM_COMMAND_WAIT_MS);
}

std::string OSUtil::GetStackTrace()
{
    // With a debugger attached the trace is left empty, so callers must accept an empty text.
    if (DebuggerDetection::IsDebuggerPresent())
        return {};
    std::vector<StackTrace::Frame> frames = StackTrace::Capture(STACK_TRACE_FRAMES);
    // Numbered from the outermost frame, which is 0.
    std::string text;
    const size_t count = frames.size();
    for (size_t index = 0; index < count; ++index)
    {
        if (frames[index].symbol.empty())
            continue;
        // With 5 frames, index 0 is printed as 4 and index 4 as 0. A frame without symbol is
        // skipped but keeps its number, which leaves a gap.
        text += "\t" + std::to_string(count - index - 1) + ": " + frames[index].symbol + "\n";
    }
    return text;
}

void OSUtil::GetMemoryStatus(uint64_t& total, uint64_t& available)
{
    MemoryStatus::Query(total, available);
}

void OSUtil::ExitProgram(int status)
{
    // The stop comes before the exit, while the state of the program can still be inspected.
    DebuggerDetection::BreakIfDebuggerPresent();
    ProgramExit::Exit(static_cast<unsigned int>(status));
}
