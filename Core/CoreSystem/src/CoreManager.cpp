#include "CoreManager.h"

#include <algorithm>

#include "AppProcess.h"
#include "CoreBase.h"
#include "CoreConfiguration.h"
#include "CoreManagementInitSignals.h"
#include "DeInitSignal.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "StateWait.h"
#include "Trace.h"
#include "TraceServer.h"

namespace
{
// The next signal of class T in the caller's queue, waiting without limit; other signals stay queued.
template <class T>
SignalHandle<T> receivePhaseRequest()
{
    for (;;)
    {
        if (SignalHandle<T> request = ReceiveSignal<T>(OSUtil::RECEIVE_WAIT_FOREVER))
            return request;
    }
}

constexpr uint32_t LAST_PHASE = static_cast<uint32_t>(InitBaseSignal::LAST_PHASE);
}  // namespace

CoreManager::CoreManager(const std::string& managerName, int32_t block, CoreFactoryFunction factoryFunction,
                         const std::string& model, const std::string& serial)
    : ready(false),
      core(nullptr),
      factory(nullptr),
      managerName(managerName),
      model(model),
      serial(serial),
      pid(-1),
      block(block),
      factoryFunction(factoryFunction),
      initSignalPublished(false)
{
}

CoreManager::~CoreManager()
{
    endProcess();
    // A thread that was ended before it finished leaves its objects here. A phase signal that was on
    // its way through the block's processes when the thread ended is not held here: it is theirs now,
    // and the OS layer frees it when it comes back to the ended thread.
    publishInitSignal(false);
    destroyCore();
}

void CoreManager::launch()
{
    pid = OSUtil::CreateProcess(this, managerName.c_str(), STACK_SIZE, PRIORITY, block, 0);
    OSUtil::StartProcess(pid);
}

void CoreManager::endProcess()
{
    if (pid > 0)
        (void)OSUtil::KillProcess(pid, OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
}

std::string CoreManager::getCoreName() const
{
    const size_t end = managerName.find("Manager");
    return end == std::string::npos ? managerName : managerName.substr(0, end);
}

void CoreManager::registerWithTrace() {}

void CoreManager::unregisterFromTrace()
{
    // The block's lines have no output from now on.
    if (TraceServer::GetOutPID() != 0)
        TraceServer::SetOutPID(0);
    TraceServer::UnregisterBlock(getBlock());
}

void CoreManager::onThreadStart()
{
    RunnableObject::onThreadStart();
    Init();
}

void CoreManager::Init()
{
    registerWithTrace();
    initSignal.reset(new InitSignal(OSUtil::GetCurrentBlock(), 0));
    // The processes that the core creates now register with the core's init signal.
    publishInitSignal(true);
    factory = factoryFunction != nullptr ? factoryFunction() : nullptr;
    core = createCore(getCoreName());
    setServing(false);
    // Without a core there is nothing for the factory to work on; the phases still run, so that the
    // core management is answered.
    const bool buildable = core != nullptr && factory != nullptr;
    if (buildable && factory->preInit(core))
        core->onPreInit();
    publishInitSignal(false);
    ready = true;
    StateWait::Notify();

    uint32_t last = 0;
    bool first = true;
    for (;;)
    {
        pendingRequest = receivePhaseRequest<CoreManagementInitSignal>();
        auto* request = static_cast<CoreManagementInitSignal*>(pendingRequest.get());
        const uint32_t phase = request->getPhase();
        if (first)
        {
            first = false;
            publishInitSignal(true);
            if (buildable)
                factory->createMain(core, initSignal.get());
        }
        for (uint32_t next = last + 1; next <= std::min(phase, LAST_PHASE); ++next)
        {
            initPhase(static_cast<int32_t>(next), request);
            if (next == 1)
                publishInitSignal(false);
        }
        if (phase >= LAST_PHASE)
            break;
        pendingRequest.release()->ReturnToSender();
        last = std::max(last, phase);
    }
    if (buildable)
        factory->postInit(core, initSignal.get());
    setServing(true);
    // The outside learns here that the core's refusals of commands have ended.
    TRACE_FORCE_STREAM("CoreManager: " << getCoreName() << " takes commands");
    pendingRequest.release()->ReturnToSender();
}

void CoreManager::run()
{
    deinitSignal.reset(new DeInitSignal(OSUtil::GetCurrentBlock(), 0));
    deinitSignal->copyPids(initSignal.get());
    const bool buildable = core != nullptr && factory != nullptr;

    uint32_t last = 0;
    bool first = true;
    for (;;)
    {
        pendingRequest = receivePhaseRequest<CoreManagementDeInitSignal>();
        auto* request = static_cast<CoreManagementDeInitSignal*>(pendingRequest.get());
        const uint32_t phase = request->getPhase();
        if (first)
        {
            first = false;
            // From now on the core's processes may end while abort signals they own are still around.
            if (CoreConfiguration::Exists())
                CoreConfiguration::Current()->SetAbortChecksOff();
            setServing(false);
            if (buildable)
                factory->preDeinit(core, deinitSignal.get());
        }
        for (uint32_t next = last + 1; next <= std::min(phase, LAST_PHASE); ++next)
            runCoreDeinitPhase(static_cast<int32_t>(next));
        if (phase >= LAST_PHASE)
            break;
        pendingRequest.release()->ReturnToSender();
        last = std::max(last, phase);
    }
    if (buildable)
        factory->destroyMain(core, deinitSignal.get());
    destroyCore();
    unregisterFromTrace();
    pendingRequest.release()->ReturnToSender();
}

void CoreManager::runCoreInitPhase(int32_t phase)
{
    initSignal->setPhase(phase);
    if (core != nullptr)
        core->init(initSignal.get());
    // While the signal travels through the block's processes it is theirs, not the handle's.
    InitSignal* travelling = initSignal.release();
    runInitPhase(phase, travelling);
    initSignal.reset(travelling);
}

void CoreManager::runCoreDeinitPhase(int32_t phase)
{
    DeInitSignal* travelling = deinitSignal.release();
    runDeInitPhase(phase, travelling);
    deinitSignal.reset(travelling);
    // Sub-phases inserted by the processes leave their number in the signal; the core's handler works
    // on the phase itself.
    deinitSignal->setPhase(phase);
    if (core != nullptr)
        core->deinit(deinitSignal.get());
}

void CoreManager::setServing(bool serving)
{
    if (CoreConfiguration::Exists())
        CoreConfiguration::Current()->SetServing(serving);
}

void CoreManager::publishInitSignal(bool publish)
{
    if (publish == initSignalPublished)
        return;
    AppProcess::SetInitSignal(publish ? initSignal.get() : nullptr);
    initSignalPublished = publish;
}

void CoreManager::destroyCore()
{
    initSignal.reset();
    deinitSignal.reset();
    delete core;
    core = nullptr;
    delete factory;
    factory = nullptr;
}
