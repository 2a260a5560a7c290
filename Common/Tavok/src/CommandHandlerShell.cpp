#include "CommandHandler.h"

#include <set>

#include "ControllerRecord.h"
#include "ModuleRecord.h"
#include "OSUtilHunt.h"
#include "OSUtilSignal.h"
#include "ShellSig.h"
#include "SignalHandle.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"

namespace
{
// The number of socket numbers that the pool keeps for the special socket words.
constexpr int RESERVED_LOCAL_NUMBERS = 4;

// Asks the running command handler, when there is one, for a list.
int AskHandler(int32_t list)
{
    int32_t handler = -1;
    if (OSUtil::Hunt("TavokHandler", 0, &handler, nullptr))
    {
        auto* request = new ShellSig();
        request->setRequest(list);
        OSUtil::Send(request, handler);
    }
    return TraceFunction::SUCCESS;
}

int IdsCommand(StringTokenizer&)
{
    return AskHandler(ShellSig::SOCKET_NUMBERS);
}

int ControllersCommand(StringTokenizer&)
{
    return AskHandler(ShellSig::CONTROLLERS);
}

int ModulesCommand(StringTokenizer&)
{
    return AskHandler(ShellSig::MODULES);
}

TraceFunction idsFunction(&IdsCommand, "TavokIds()");
TraceFunction controllersFunction(&ControllersCommand, "TavokControllers()");
TraceFunction modulesFunction(&ModulesCommand, "TavokModules()");
} // namespace

void CommandHandler::dumpLists(ShellSig* signal)
{
    SignalHandle<ShellSig> request(signal);
    std::string text;
    switch (request->getRequest())
    {
    case ShellSig::MODULES:
    {
        text = "\n\n----- LIST OF MODULES -----\n";
        std::set<uint8_t> listed;
        std::vector<const ModuleRecord*> byNode(256, nullptr);
        for (size_t index = 0; index < registry.moduleCount(); ++index)
        {
            const ModuleRecord* module = registry.moduleAt(index);
            if (listed.insert(module->getNode()).second)
                byNode[module->getNode()] = module;
        }
        for (const uint8_t node : listed)
            text += "\n" + byNode[node]->describe();
        break;
    }
    case ShellSig::CONTROLLERS:
        text = "\n\n----- LIST OF CONTROLLERS -----\n";
        for (size_t index = 0; index < registry.controllerCount(); ++index)
            text += "\n" + registry.controllerAt(index)->describe();
        break;
    case ShellSig::SOCKET_NUMBERS:
        text = "\n\n----- LIST OF IDS -----\n\n" + std::to_string(pool.localCount() - RESERVED_LOCAL_NUMBERS) +
               " local id(s) used\n" + std::to_string(pool.remoteCount()) + " remote id(s) used";
        break;
    default:
        break;
    }
    TRACE_FORCE_STREAM(text << "\n");
}
