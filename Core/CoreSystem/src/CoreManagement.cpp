#include "CoreManagement.h"

#include "Assertion.h"
#include "CARegistry.h"
#include "FileSystem.h"
#include "HostPostIndicator.h"
#include "OSUtil.h"
#include "RegProcess.h"
#include "TelnetServer.h"
#include "TimeBaseInterrupt.h"
#include "TimerServer.h"
#include "TraceForced.h"
#include "TraceOutProcess.h"
#include "TraceServer.h"

CoreManagement::CoreManagement() : started(false), mainBlock(-1), registryBlock(-1), registryPid(-1) {}

CoreManagement::~CoreManagement()
{
    if (started.load())
        Stop();
}

void CoreManagement::Start()
{
    if (started.load())
        return;
    PlatformInit();
    StartRegistry();
    StartModuleServices();
    started.store(true);
    OSUtil::PrintProcessList(false);
    HostPostIndicator(STARTED_INDICATOR, 1);
}

void CoreManagement::Stop()
{
    if (started.load())
    {
        StopModuleServices();
        started.store(false);
    }
    PlatformDeinit();
    StopRegistry();
}

void CoreManagement::ClientInfo(int kind, const std::string& type, const std::string& serial)
{
    if (kind != 1 && kind != 2)
        return;
    TRACE_FORCE_STREAM("CoreManagement::ClientInfo(): no core type is registered for hosting, "
                       << (kind == 1 ? "not created: " : "not removed: ") << type << "_" << serial);
}

void CoreManagement::PlatformInit()
{
    FileSystem::Init(true);
    TraceServer::Init();
    OpenTraceToMsVSDebugWnd();
    mainBlock = OSUtil::GetCurrentBlock();
    TraceServer::RegisterBlock(mainBlock, "main", TraceServer::BLOCK_CORE, false);
}

void CoreManagement::PlatformDeinit()
{
    if (mainBlock != -1)
        TraceServer::UnregisterBlock(mainBlock);
    mainBlock = -1;
    CloseTraceToMsVSDebugWnd();
    TraceServer::DeInit();
    FileSystem::Deinit(true);
}

void CoreManagement::StartRegistry()
{
    CARegistry::Instance().Init();
    registryBlock = OSUtil::CreateBlock("RegistryBlock", 0, "", true);
    registryProcess = std::make_unique<RegProcess>();
    registryPid = OSUtil::CreateProcess(registryProcess.get(), "RegProcess", REGISTRY_STACK_SIZE,
                                        REGISTRY_PRIORITY, registryBlock, 0);
    if (registryPid <= 0)
    {
        PANIC("Registry process not created");
        return;
    }
    OSUtil::StartProcess(registryPid);
}

void CoreManagement::StopRegistry()
{
    if (registryPid > 0)
        OSUtil::KillProcess(registryPid, OSUtil::WAIT_INFINITE);
    registryPid = -1;
    registryProcess.reset();
    if (registryBlock != -1)
        OSUtil::KillBlock(registryBlock);
    registryBlock = -1;
}

void CoreManagement::StartModuleServices()
{
    timerServer = std::make_unique<TimerServer>("TimerServer", TIMER_SERVER_PRIORITY, TIMER_SERVER_STACK_SIZE);
    timerServer->start();
    beat = std::make_unique<TimeBaseInterrupt>();
    TimeBaseInterrupt::setTargetPid(timerServer->getPid());
    OSUtil::StartProcess(TimeBaseInterrupt::getOwnPid());
    telnetServer = TelnetServer::CreateUnlessDisabled();
}

void CoreManagement::StopModuleServices()
{
    telnetServer.reset();
    beat.reset();
    TimeBaseInterrupt::setTargetPid(-1);
    timerServer.reset();
}
