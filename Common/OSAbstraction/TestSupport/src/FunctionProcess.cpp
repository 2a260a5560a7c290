#include "FunctionProcess.h"

#include "OSUtil.h"

FunctionProcess::FunctionProcess(const char* name, std::function<void()> body, int32_t block)
    : body(std::move(body))
{
    pid = OSUtil::CreateProcess(this, name, 8000, 20, block, 0);
    OSUtil::StartProcess(pid);
}

// Another process, no time limit: never false.
FunctionProcess::~FunctionProcess() { (void)OSUtil::KillProcess(pid); }
