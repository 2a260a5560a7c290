#include "CmdHandler.h"

#include "OSUtil.h"

CmdHandler::CmdHandler(TraceShell::CommandFunction function, int argc, char** argv)
    : done(false), result(TraceShell::UNKNOWN_COMMAND), function(function), argc(argc), argv(argv), pid(0)
{
}

void CmdHandler::onThreadStart()
{
    result = TraceShell::UNKNOWN_COMMAND;
    if (!done.load(std::memory_order_relaxed) && function != nullptr)
        result = function(argc, argv);
    done.store(true, std::memory_order_release);
}

int32_t CmdHandler::CreateProcess(int32_t block)
{
    pid = OSUtil::CreateProcess(this, "CmdHandler", STACK_SIZE, PRIORITY, block, 0);
    return pid;
}
