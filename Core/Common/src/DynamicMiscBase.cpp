/*
 * Accepts a new time as a function signal and passes it on to the "StaticMiscBase" process, whose
 * pid is looked up in phase 1 of the initialisation. Constructors and destructors also keep two
 * atomic counts of the living instances, which the static getters read without a lock.
 */
#include "DynamicMiscBase.h"

#include "Assertion.h"
#include "DynamicCoreParts.h"
#include "EventSignal.h"
#include "GPFunctionSignal.h"
#include "InitSignal.h"
#include "OSUtil.h"

#include <atomic>

namespace
{
std::atomic<uint8_t> moduleCores{0};
std::atomic<uint8_t> allProcesses{0};

bool isModuleCore(int32_t coreType)
{
    return coreType == 3 || coreType == 4;
}

void countDown(std::atomic<uint8_t>& counter)
{
    uint8_t value = counter.load();
    if (value == 0)
    {
        PANIC("Core mismatch");
        return;
    }
    while (!counter.compare_exchange_weak(value, static_cast<uint8_t>(value - 1)))
    {
    }
}

class DynamicMiscBaseMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup& setup) override { return new DynamicMiscBase(setup.coreType); }
};

// Defined before the registrar, because objects of one source file are constructed in order and
// the registrar takes this one.
DynamicMiscBaseMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("DynamicMiscBase", maker);
}  // namespace

DynamicMiscBase::DynamicMiscBase(int32_t coreType)
    : AppProcess("DynamicMiscBase", PRIORITY, STACK_SIZE, 1), coreType(coreType)
{
    if (coreType < 3 || coreType > 8)
        PANIC("Unexpected core type");
    // Types 3 and 4 enter a second count. The destructor repeats this test on the stored type, so
    // that each increment has its matching decrement.
    if (isModuleCore(coreType))
        ++moduleCores;
    // The count after the increment: 1 for the first living process, 2 for a second beside it.
    instance = ++allProcesses;
}

DynamicMiscBase::~DynamicMiscBase()
{
    if (isModuleCore(coreType))
        countDown(moduleCores);
    countDown(allProcesses);
}

uint8_t DynamicMiscBase::moduleCoreCount()
{
    return moduleCores.load();
}

uint8_t DynamicMiscBase::allCount()
{
    return allProcesses.load();
}

void DynamicMiscBase::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
    {
        moccaMessageHandlerPid = signal->lookupPid("MoccaMessageHandler");
        const int32_t staticMain = signal->lookupPid("StaticMiscMain");
        // A missing "StaticMiscMain" is kept as -1, whereas staticMiscBasePid keeps its 0, which
        // distributeTime tests.
        staticMiscMainPid = staticMain != 0 ? staticMain : -1;
        staticMiscBasePid = signal->getPid("StaticMiscBase");
    }
    AppProcess::DefaultInitHandler(signal);
}

void DynamicMiscBase::sigHandler(SigBase* signal)
{
    // The cast gives null for another signal class. Other function codes go the system way too, so
    // handleFunction frees just the two kinds it handles.
    auto* function = signalCast<GPFunctionSignal>(signal);
    if (function != nullptr &&
        (function->getFunction() == FUNCTION_SET_TIME || function->getFunction() == FUNCTION_DISTRIBUTE_TIME))
        handleFunction(function);
    else
        handleSystemSignal(signal);
}

void DynamicMiscBase::handleFunction(GPFunctionSignal* signal)
{
    const int32_t time = signal->getValue();
    // Setting the time also raises an event; distributing it just forwards the value.
    if (signal->getFunction() == FUNCTION_SET_TIME)
        EventSignal::sendEvent('V', EVENT_NEW_TIME, time, 0, 0, false);
    distributeTime(time);
    signal->free();
}

void DynamicMiscBase::distributeTime(int32_t time)
{
    // Without "StaticMiscBase" (its lookup panicked) nobody sets the clock.
    if (staticMiscBasePid == 0)
        return;
    OSUtil::Send(new GPFunctionSignal(FUNCTION_STATIC_TIME, time, 0, ""), staticMiscBasePid);
}
