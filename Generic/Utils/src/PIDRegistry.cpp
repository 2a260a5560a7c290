#include "PIDRegistry.h"

#include "Assertion.h"
#include "FloatPIDController.h"
#include "Mutex.h"
#include "OSUtilProcessInfo.h"
#include "PID.h"
#include "Parser.h"
#include "SyntaxTableEntry.h"
#include "TotabSignal.h"

#include <map>

namespace
{
struct Registries
{
    Mutex mutex;
    std::map<std::string, PID*> integers GUARDED_BY(mutex);
    std::map<std::string, FloatPIDController*> floats GUARDED_BY(mutex);
};

Registries& registries()
{
    static Registries all;
    return all;
}

// The name in the calling core's name space.
std::string qualified(const std::string& name)
{
    return name + std::to_string(OSUtil::GetCurrentBlock());
}

bool removeLocked(Registries& all, const std::string& key) REQUIRES(all.mutex)
{
    return all.integers.erase(key) != 0 || all.floats.erase(key) != 0;
}

template <class Controller>
void enter(std::map<std::string, Controller*> Registries::*registry, const std::string& name, Controller* controller)
{
    Registries& all = registries();
    const std::string key = qualified(name);
    bool taken = false;
    {
        MutexLock guard(all.mutex);
        taken = removeLocked(all, key);
        (all.*registry)[key] = controller;
    }
    if (taken)
        PANIC("PID name already exists");
}

}  // namespace

void dispatchPIDCommand(ParsedCommand& parsed)
{
    auto* command = dynamic_cast<TotabSignal*>(&parsed);
    if (command == nullptr)
        return;
    const std::string key = qualified(command->getStr(0, 0));
    Registries& all = registries();
    MutexLock guard(all.mutex);
    if (const auto integer = all.integers.find(key); integer != all.integers.end())
        integer->second->command(*command);
    else if (const auto floating = all.floats.find(key); floating != all.floats.end())
        floating->second->command(*command);
    else
    {
        command->setReplyCode(PIDRegistry::REPLY_UNKNOWN);
        command->setAck(0);
    }
}

namespace
{
const SyntaxTableEntry COMMAND_ROWS[] = {
    {"~PID <inout:String_255><inout:float><inout:float><inout:float>[<inout:Int_0_2147483647>[<inout:float><inout:"
     "float>]]",
     PIDRegistry::TOKEN_SET, "NULL", &dispatchPIDCommand, 0x400},
    {"~PID? <inout:String_255><out:float><out:float><out:float><out:Int_0_2147483647><out:float><out:float>",
     PIDRegistry::TOKEN_QUERY, "NULL", &dispatchPIDCommand, 0x400},
};
}  // namespace

void registerPID(const std::string& name, PID* controller)
{
    enter(&Registries::integers, name, controller);
}

void registerPID(const std::string& name, FloatPIDController* controller)
{
    enter(&Registries::floats, name, controller);
}

void unRegisterPID(const std::string& name)
{
    Registries& all = registries();
    bool removed = false;
    {
        MutexLock guard(all.mutex);
        removed = removeLocked(all, qualified(name));
    }
    if (!removed)
        PANIC("unRegisterPID called for unknown PID");
}

void registerCommands()
{
    Parser::registerSyntaxList(sizeof COMMAND_ROWS / sizeof COMMAND_ROWS[0], COMMAND_ROWS);
}
