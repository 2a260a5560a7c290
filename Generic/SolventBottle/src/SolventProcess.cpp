/*
 * Runs one process per block, which passes signals on to the bottles by key. The first bottle to
 * enter makes and starts it, and the last to be removed kills and deletes it. Counter reports,
 * handed-over work and commands arrive in sigHandler on the process's thread, and the map stays
 * locked while a bottle works, so remove cannot return while a handler is still using that bottle.
 */
#include "SolventProcess.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "CounterReplySignal.h"
#include "DeInitSignal.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "ParameterDescription.h"
#include "ParameterHandler.h"
#include "SolventBottle.h"
#include "SolventBottleSignal.h"
#include "TotabSignal.h"

#include <memory>

namespace
{
constexpr const char* NAME = "SolventProcess";
constexpr uint32_t QUERY = 0x1;
constexpr uint32_t SYSTEM_VARIABLES = 0x8;
constexpr int32_t DISTRIBUTION_MODE = 3;

// The description is static, so registering and unregistering pass the same address and it
// outlives both.
const ParameterDescription& emptyErrorParameter()
{
    static const char* const defaults[] = {"ESER 0"};
    static const ParameterDescription description = {
        ParameterDescription::KIND_BASIC,
        ParameterDescription::CATEGORY_SYSTEM,
        1,
        0,
        2,
        {{ParameterDescription::ROLE_SET, "ESER <inout:Int_0_1>", SYSTEM_VARIABLES, SolventProcess::TOKEN_ESER},
         {ParameterDescription::ROLE_QUERY, "ESER? <out:Int_0_1>", QUERY, SolventProcess::TOKEN_ESER_QUERY},
         {},
         {}},
        2,
        defaults,
    };
    return description;
}

// The first argument switches the warning, the second is the residual volume: after "SNRL 1,100" a
// bottle of 1000 warns at a count of 900.
const ParameterDescription& lowWarningParameter()
{
    static const char* const defaults[] = {"SNRL 0,0"};
    static const ParameterDescription description = {
        ParameterDescription::KIND_BASIC,
        ParameterDescription::CATEGORY_SYSTEM,
        1,
        0,
        2,
        {{ParameterDescription::ROLE_SET, "SNRL <inout:Int_0_1><inout:Int_0_2147483647>", SYSTEM_VARIABLES,
          SolventProcess::TOKEN_SNRL},
         {ParameterDescription::ROLE_QUERY, "SNRL? <out:Int_0_1><out:Int_0_2147483647>", QUERY,
          SolventProcess::TOKEN_SNRL_QUERY},
         {},
         {}},
        2,
        defaults,
    };
    return description;
}

// The process of each block with bottles.
struct Processes
{
    Mutex mutex;
    BlockMap<SolventProcess*> byBlock GUARDED_BY(mutex);
};

Processes& processes()
{
    static Processes all;
    return all;
}
}  // namespace

uint8_t SolventProcess::enter(SolventBottle* bottle, int32_t& pid)
{
    SolventProcess* process = nullptr;
    {
        Processes& all = processes();
        // Held from the lookup to the insertion, so that two bottles entering at once cannot make
        // two processes for one block.
        MutexLock guard(all.mutex);
        const int32_t block = OSUtil::GetCurrentBlock();
        if (all.byBlock.Contains(block))
            process = all.byBlock.Get(block);
        else
        {
            process = new SolventProcess;
            process->Start();
            all.byBlock.Insert(block, process);
        }
    }
    pid = process->GetPid();
    // The process already runs by now, so its map and next key need its own lock.
    MutexLock guard(process->lock);
    const uint8_t key = process->nextKey++;
    process->bottles[key] = bottle;
    return key;
}

void SolventProcess::remove(SolventBottle* bottle)
{
    // Declared outside the locked scope, so that the process is killed and deleted after both
    // locks are released. A handler may be waiting for the bottle lock, and the kill waits without
    // limit; the lock is also a member of the object being deleted.
    std::unique_ptr<SolventProcess> ended;
    {
        Processes& all = processes();
        MutexLock guard(all.mutex);
        const int32_t block = OSUtil::GetCurrentBlock();
        // The block is that of the calling thread, so a bottle must be removed in the block where
        // it was entered.
        if (!all.byBlock.Contains(block))
        {
            PANIC("Block not found");
            return;
        }
        SolventProcess* process = all.byBlock.Get(block);
        // This is the one place that holds both locks, the block map's first; code that needs both
        // must keep this order.
        MutexLock bottlesGuard(process->lock);
        if (process->bottles.erase(bottle->getKey()) == 0 || !process->bottles.empty())
            return;
        // Taken out of the map before the locks go, so that the next bottle of the block makes a
        // new process.
        all.byBlock.Remove(block);
        ended.reset(process);
    }
    (void)OSUtil::KillProcess(ended->GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit
}

SolventProcess::SolventProcess() : AppProcess(NAME, PRIORITY, STACK_SIZE, 1) {}

SolventProcess::~SolventProcess() = default;

void SolventProcess::sigHandler(SigBase* signal)
{
    if (auto* reply = signalCast<CounterReplySignal>(signal))
    {
        {
            MutexLock guard(lock);
            // A bottle may have been removed while its signal was queued; the key is then not
            // found, and the signal is just freed.
            const auto found = bottles.find(static_cast<uint8_t>(reply->getCookie()));
            if (found != bottles.end())
                found->second->update(reply->getTotal(), reply->getValue(), reply->getLimit());
        }
        signal->free();
    }
    else if (auto* work = signalCast<SolventBottleSignal>(signal))
    {
        {
            MutexLock guard(lock);
            const auto found = bottles.find(work->getKey());
            if (found != bottles.end())
            {
                // Each kind other than KIND_VOLUME is taken as a change of the active state, where
                // 0.0 means inactive.
                if (work->getKind() == SolventBottleSignal::KIND_VOLUME)
                    found->second->takeVolume(work->getValue());
                else
                    found->second->takeActive(work->getValue() != 0.0);
            }
        }
        signal->free();
    }
    else if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(*command);
    else
        handleSystemSignal(signal);
}

void SolventProcess::handleCommand(TotabSignal& command)
{
    bool known = true;
    {
        MutexLock guard(lock);
        for (const auto& [key, bottle] : bottles)
        {
            if (!bottle->commandsApplyHere())
                continue;
            if (command.getToken() == TOKEN_ESER)
                bottle->setEmptyEnabled(command.getInt(0, 0) != 0);
            else if (command.getToken() == TOKEN_SNRL)
                bottle->setLowEnabled(command.getInt(0, 0) != 0, command.getInt(1, 0));
        }
        // The token alone decides the acknowledgement: a known command gets 1 even if no bottle
        // has commandsApply set.
        known = command.getToken() == TOKEN_ESER || command.getToken() == TOKEN_SNRL;
    }
    command.setAck(known ? 1 : 0);
    command.ReturnToSender();
}

// Bottles get their counter and registrations only in phase 2, so they must have been entered by
// then. The lock is held over the whole loop, which keeps a bottle from being removed in the
// middle of its setup. The base handler gets the signal in every phase.
void SolventProcess::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
    {
        ParameterHandler::registerParameter(&emptyErrorParameter(), NAME, nullptr, false, DISTRIBUTION_MODE);
        ParameterHandler::registerParameter(&lowWarningParameter(), NAME, nullptr, false, DISTRIBUTION_MODE);
    }
    else if (signal->getPhase() == 2)
    {
        const int32_t eventController = signal->getPid("EventController");
        MutexLock guard(lock);
        for (const auto& [key, bottle] : bottles)
            bottle->setup(key, eventController);
    }
    AppProcess::DefaultInitHandler(signal);
}

void SolventProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    // The parameters go in the reverse order of their registration, each with the token of its set
    // command.
    if (signal->getPhase() == 5)
    {
        ParameterHandler::unregisterParameter(&lowWarningParameter(), TOKEN_SNRL, NAME);
        ParameterHandler::unregisterParameter(&emptyErrorParameter(), TOKEN_ESER, NAME);
    }
    AppProcess::DefaultDeInitHandler(signal);
}
