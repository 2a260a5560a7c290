#include "StaticCoreBaseCommands.h"

#include "Console.h"
#include "InstructionSignal.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"
#include "StaticCoreBase.h"
#include "StaticCoreBaseState.h"
#include "TextHelper.h"
#include "TraceShell.h"

#include <string>

namespace
{
int IdnCommand(int, char**)
{
    consolePrint("Kernora CoreSystem IDN\n");
    return 0;
}
}  // namespace

void RegisterStaticCoreBaseCommands()
{
    TraceShell::RegisterCommand("parse", "parse <instr>", "send instr to Parser", &CmdParse);
    TraceShell::RegisterCommand("idn", "idn", "get id-string", &IdnCommand);
}

extern "C" int CmdParse(int argc, char** argv)
{
    StaticCoreBaseState& state = staticCoreBaseState();
    std::string text;
    if (argc > 1)
        JoinArguments(argc - 1, argv + 1, text);
    if (text == "0")
    {
        consolePrint("parse - timeout switched off!\n");
        state.parseTimeout = -1;
        return 0;
    }
    if (text == "1")
    {
        consolePrint("parse - timeout switched on (5 sec)!\n");
        state.parseTimeout = state.parseTimeoutLength.load();
        return 0;
    }

    auto* instruction = new InstructionSignal(text);
    int32_t parser = 0;
    if (!OSUtil::Hunt("Parser", 0, &parser, nullptr) || OSUtil::GetBlockOfPid(parser) != OSUtil::GetCurrentBlock())
    {
        consolePrint("parse - no Parser in block\n");
        instruction->free();
        return 0;
    }
    instruction->setCuId(InstructionSignal::SHELL_CU_ID);
    instruction->setOccupyCheck(1);
    OSUtil::Send(instruction, parser);

    // Only the instruction comes back as the answer; anything else that reaches the command's process
    // stays queued and goes with it.
    const SignalHandle<InstructionSignal> reply = ReceiveSignal<InstructionSignal>(state.parseTimeout);
    if (reply == nullptr)
    {
        consolePrint("RE timeout\n");
        return 0;
    }
    consolePrintf(reply->isAccepted() != 0 ? "RA%04d %s\n" : "RE%04d %s\n", static_cast<int>(reply->getReplyCode()),
                  reply->getReplyText().c_str());
    return 0;
}
