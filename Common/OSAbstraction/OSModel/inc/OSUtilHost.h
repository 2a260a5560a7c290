#pragma once

#include <cstdint>
#include <string>

// The host services of the OS model (the operations of OSUtil, OSUtil.h).
namespace OSUtil
{
bool IsDebuggerConnected();
std::string GetModulePath();
bool IsRunningInLibrary();
// Runs the command line as a host program and waits at most 1 s for it. The wait is no point where
// the caller may be ended.
void ExecuteSystemCommand(const char* commandLine);
std::string GetStackTrace();
// The names under which the core management uses the two host services above.
inline void RunCommand(const char* commandLine) { ExecuteSystemCommand(commandLine); }
inline std::string GetCallStack() { return GetStackTrace(); }
void GetMemoryStatus(uint64_t& total, uint64_t& available);
[[noreturn]] void ExitProgram(int status);
}  // namespace OSUtil
