#include "CoreManagement.h"

#include <utility>

#include "Assertion.h"
#include "CARegistry.h"
#include "CoreManagementCanSlaveSignals.h"
#include "CoreManagementControlSignals.h"
#include "CoreFactories.h"
#include "CoreManagementInitSignals.h"
#include "Console.h"
#include "CoreManager.h"
#include "DQNClientSignals.h"
#include "FileSystem.h"
#include "HostPostIndicator.h"
#include "InitBaseSignal.h"
#include "ModuleMaster.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "RegProcess.h"
#include "ServiceSlot.h"
#include "StateWait.h"
#include "TraceForced.h"
#include "TraceOutProcess.h"
#include "TraceServer.h"
#include "VersionInfo.h"

namespace
{
// Names that every core has once; the static core's entries leave the directory after INIT phase 1
// so that each dynamic core enters its own process under the same name.
const char* const PER_CORE_NAMES[] = {"Tavok",           "Parser",          "ResultDataSignalProcess",
                                      "RawDataManagerProcess", "RawDataTimerProcess", "DynamicMiscBase",
                                      "DynamicMiscMain", "EvCuProcess",     "EventController",
                                      "Broadcast",       "ParameterHandler", "TimeTable"};

const char* const STATIC_CORE_BLOCK = "StaticCoreBlock";
const char* const STATIC_CORE_DIRECTORY = "StaticCore";
const char* const STATIC_CORE_MANAGER = "StaticCoreManager";
const char* const STATIC_MODEL_PATTERN = "PxxzzK";
const char* const REGISTRY_BLOCK = "RegistryBlock";
const char* const REGISTRY_PROCESS = "RegProcess";
constexpr int32_t PHASE_COUNT = InitBaseSignal::LAST_PHASE;

// A core manager answers a phase once its processes have passed it on; each of them is bounded by the
// program-wide phase time-out, and a phase may bring inserted sub-phases. The margin on top is a second,
// or one phase time-out when that is shorter (a test's).
int32_t phaseBoundMs()
{
    const uint64_t phaseTimeout = InitBaseSignal::getPhaseTimeout();
    const uint64_t bound = 4 * phaseTimeout + (phaseTimeout < 1000 ? phaseTimeout : 1000);
    return bound > 0x7fffffffull ? 0x7fffffff : static_cast<int32_t>(bound);
}

// The answer bound set by setPhaseAnswerTimeout; 0 for the derived one.
std::atomic<uint32_t> phaseAnswerTimeoutSetting{0};

int32_t phaseAnswerTimeoutMs()
{
    const uint32_t setting = phaseAnswerTimeoutSetting.load();
    if (setting == 0)
        return phaseBoundMs();
    return setting > 0x7fffffffu ? 0x7fffffff : static_cast<int32_t>(setting);
}

// Whether a process of this pid still has a record.
bool processExists(int32_t pid)
{
    return OSUtil::GetProcessKind(pid) != OSUtil::ProcessKind::UNKNOWN;
}

// A folder named like the local folder of a dynamic core: a product number, any character, then
// "Local" ("P5162K_Local").
bool isLocalCoreFolderName(const std::string& name)
{
    return name.size() >= 12 && VersionInfo::IsValidProductNumber(name.substr(0, 6)) &&
           name.compare(7, 5, "Local") == 0;
}
}  // namespace

void CoreManagement::setPhaseAnswerTimeout(uint32_t milliseconds)
{
    phaseAnswerTimeoutSetting = milliseconds;
}

CoreManagement::CoreManagement(StaticManagerCreator staticCreator, DynamicManagerCreator dynamicCreator,
                               HostedManagerCreator hostedCreator)
    : AppProcess("CoreManagement", PRIORITY, STACK_SIZE, 0),
      createStaticCoreManager(staticCreator),
      createDynamicCoreManager(dynamicCreator),
      createHostedCoreManager(hostedCreator),
      started(false),
      initComplete(false),
      stopRequested(false),
      ended(false),
      platformStarted(false),
      registryBlock(-1),
      registryPid(-1),
      mainBlock(-1),
      hostingMode(0),
      defaultMaxHostedCores(3),
      maxHostedCores(3),
      hostedCoreCount(0),
      remoteRegistrationPending(false),
      remoteHostedCount(0),
      remoteRegistrationOnce(true),
      loopPasses(0)
{
    ServiceSlot<HostingCounters>::Install(this);
    ServiceSlot<HostingLimits>::Install(this);
}

CoreManagement::~CoreManagement()
{
    if (started)
        Stop();
    HostingCounters* self = this;
    if (ServiceSlot<HostingCounters>::Get() == self)
        ServiceSlot<HostingCounters>::Install(nullptr);
    HostingLimits* limits = this;
    if (ServiceSlot<HostingLimits>::Get() == limits)
        ServiceSlot<HostingLimits>::Install(nullptr);
}

void CoreManagement::Start()
{
    if (started || ended)
        return;
    PlatformInit();
    CARegistry::Instance().Init();
    StartRegistry();

    const int32_t staticBlock = OSUtil::CreateBlock(STATIC_CORE_BLOCK, 0, STATIC_CORE_DIRECTORY, true);
    staticCoreManager.reset(createStaticCoreManager(STATIC_CORE_MANAGER, staticBlock, &createStaticCoreFactory,
                                                    STATIC_MODEL_PATTERN));
    LaunchAndWait(*staticCoreManager);

    registerSimulatedHosts(*this);
    checkBoardAndRegisterCores(*this);

    started = true;
    AppProcess::Start();
    // The process sets the flag after the INIT phases; should it end before, nothing would ever set it.
    StateWait::WaitUntil([this] { return initComplete || !processExists(GetPid()); }, OSUtil::WAIT_INFINITE);
}

void CoreManagement::Stop()
{
    if (started)
    {
        OSUtil::Send(new TerminateCoreManagementSignal, GetPid());
        StateWait::WaitUntil([this] { return stopRequested || !processExists(GetPid()); }, OSUtil::WAIT_INFINITE);
        stopRequested = false;
        (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
        started = false;
        ended = true;
    }
    PlatformDeinit();
    if (initSignal != nullptr)
        PANIC("Init signal not deleted");
    if (!dynamicCores.empty() || !hostedCores.empty() || staticCoreManager != nullptr)
        PANIC("At least one core survived");
    hostingRegistry.clear();
    StopRegistry();
}

void CoreManagement::PlatformInit()
{
    FileSystem::Init(true);
    TraceServer::Init();
    OpenTraceToMsVSDebugWnd();
    mainBlock = OSUtil::GetCurrentBlock();
    TraceServer::RegisterBlock(mainBlock, "main", TraceServer::BLOCK_CORE, false);
    platformStarted = true;
}

void CoreManagement::PlatformDeinit()
{
    if (!platformStarted)
        return;
    platformStarted = false;
    TraceServer::UnregisterBlock(mainBlock);
    mainBlock = -1;
    CloseTraceToMsVSDebugWnd();
    TraceServer::DeInit();
    FileSystem::Deinit(true);
}

void CoreManagement::StartRegistry()
{
    registryBlock = OSUtil::CreateBlock(REGISTRY_BLOCK, 0, "", true);
    registryProcess = std::make_unique<RegProcess>();
    registryPid = OSUtil::CreateProcess(registryProcess.get(), REGISTRY_PROCESS, REGISTRY_STACK_SIZE,
                                        REGISTRY_PRIORITY, registryBlock, 0);
    if (registryPid > 0)
        OSUtil::StartProcess(registryPid);
}

void CoreManagement::StopRegistry()
{
    if (registryPid > 0)
        (void)OSUtil::KillProcess(registryPid, OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
    registryPid = -1;
    registryProcess.reset();
    if (registryBlock != -1)
        OSUtil::KillBlock(registryBlock);
    registryBlock = -1;
}

void CoreManagement::registerHost(const std::string& type, const std::string& revisionRange,
                                  CoreFactoryFunction createFunction, bool ownCore)
{
    if (started)
    {
        PANIC("Registration phase already over");
        return;
    }
    hostingRegistry.add(type, revisionRange, createFunction, ownCore);
}

void CoreManagement::registerCore(const std::string& model, CoreFactoryFunction factoryFunction)
{
    if (started)
    {
        PANIC("Registration phase already over");
        return;
    }
    hostingRegistry.add(model, "", factoryFunction, true);
    const std::string coreName = model + "_Local";
    const int32_t block = OSUtil::CreateBlock((coreName + "Block").c_str(), 0, coreName.c_str(), true);
    CoreEntry entry{coreName, std::unique_ptr<CoreManager>(
                                  createDynamicCoreManager(coreName + "Manager", block, factoryFunction, model))};
    dynamicCores.push_back(std::move(entry));
}

bool CoreManagement::QueryHosting(const std::string& type, const std::string& revision)
{
    if (!started)
    {
        PANIC("Registration phase not yet complete");
        return false;
    }
    return hostingRegistry.isSupported(type, revision);
}

int32_t CoreManagement::getStaticCoreBlock() const
{
    return staticCoreManager != nullptr ? staticCoreManager->getBlock() : -1;
}

void CoreManagement::setDefaultMaxHostedCores(uint8_t limit)
{
    defaultMaxHostedCores = limit;
    maxHostedCores = limit;
}

uint8_t CoreManagement::getFreeHostingSlots() const
{
    const int free = static_cast<int>(maxHostedCores) - static_cast<int>(remoteHostedCount) -
                     (remoteRegistrationPending ? 1 : 0);
    return free < 0 ? 0 : static_cast<uint8_t>(free);
}

void CoreManagement::ClientInfo(DQNClientInfoKind kind, const std::string& type, const std::string& serial)
{
    if (!started)
    {
        TRACE_FORCE_STREAM("CoreManagement::ClientInfo(): the firmware does not run, " << type << "_" << serial
                                                                                       << " ignored");
        return;
    }
    OSUtil::Send(new DQNClientInfoSig(kind, type, serial, ""), GetPid());
}

void CoreManagement::onThreadStart()
{
    prepareThread(false);
    RunInitPhases();
    int32_t adminPid = 0;
    if (OSUtil::Hunt("CanSlaveAdmin", 0, &adminPid, nullptr))
        OSUtil::Send(new CanSlaveAdminEnableSignal, adminPid);
    OSUtil::PrintProcessList(false);
    HostPostIndicator(HostIndicator::STARTED, 1);
    initComplete = true;
    StateWait::Notify();
}

void CoreManagement::LaunchAndWait(CoreManager& manager)
{
    manager.launch();
    // Building a core runs its constructors only; they are bounded like a phase.
    const int32_t pid = manager.getPid();
    StateWait::WaitUntil([&manager, pid] { return manager.isReady() || !processExists(pid); },
                         static_cast<uint32_t>(phaseBoundMs()));
    if (!manager.isReady())
        PANIC("Core manager not ready");
}

template <class PhaseSignal>
SignalHandle<PhaseSignal> CoreManagement::RunPhaseOf(CoreManager& manager, SignalHandle<PhaseSignal> signal)
{
    OSUtil::Send(signal.release(), manager.getPid());
    SignalHandle<PhaseSignal> answer = ReceiveSignal<PhaseSignal>(phaseAnswerTimeoutMs());
    if (answer == nullptr)
        PANIC("Unexpected signal");
    return answer;
}

void CoreManagement::RunInitPhaseOf(CoreManager& manager)
{
    // A signal that does not come back belongs to its core now; the next core gets one with what is
    // known.
    const CoreManagementInitSignal::Directory known = initSignal->getDirectory();
    const uint32_t phase = initSignal->getPhase();
    initSignal = RunPhaseOf(manager, std::move(initSignal));
    if (initSignal == nullptr)
    {
        initSignal.reset(new CoreManagementInitSignal);
        initSignal->addAll(known);
        initSignal->setPhase(phase);
    }
}

void CoreManagement::RunInitPhases()
{
    initSignal.reset(new CoreManagementInitSignal);
    for (CoreEntry& core : dynamicCores)
        LaunchAndWait(*core.manager);
    for (int32_t phase = 1; phase <= PHASE_COUNT; ++phase)
    {
        consolePrintf("INIT phase %d/%d\n", phase, PHASE_COUNT);
        int32_t remotePid = 0;
        if (phase == 2 && remoteRegistrationOnce && OSUtil::Hunt("DQNProcess", 0, &remotePid, nullptr))
        {
            OSUtil::Send(new DQNClientRegSig(GetPid()), remotePid);
            remoteRegistrationPending = true;
            remoteRegistrationOnce = false;
        }
        initSignal->setPhase(static_cast<uint32_t>(phase));
        RunInitPhaseOf(*staticCoreManager);
        if (phase == 1)
            for (const char* name : PER_CORE_NAMES)
                initSignal->removeName(name);
        for (CoreEntry& core : dynamicCores)
            RunInitPhaseOf(*core.manager);
        if (phase == 1)
        {
            consolePrint("\nprocess list after init-phase INIT_PROCESS\n");
            OSUtil::PrintProcessList(false);
        }
    }
}

void CoreManagement::run()
{
    const int filter[] = {4, static_cast<int>(AddRemoveCoreSignal::classId()),
                          static_cast<int>(TerminateCoreManagementSignal::classId()),
                          static_cast<int>(CanSlaveHostingQuerySignal::classId()),
                          static_cast<int>(DQNClientInfoSig::classId())};
    bool stopping = false;
    while (!stopping)
    {
        // Every signal but the answered query is freed at the end of its pass. The time-out only counts
        // the passes up to the clean-up: after it the loop waits for signals alone.
        const int32_t timeout = loopPasses < CLEAN_UP_PASS ? LOOP_TIMEOUT_MS : OSUtil::RECEIVE_WAIT_FOREVER;
        SignalHandle<> signal(OSUtil::Receive(filter, timeout));
        if (auto* change = signalCast<AddRemoveCoreSignal>(signal.get()))
        {
            // A core that is not made (at the limit, say) is reported to the asking administration,
            // which otherwise waits for the core's node number.
            if (change->isAdd())
            {
                if (!AddHostedCore(change->getSlaveType(), change->getSerial()) && change->getSender() > 0)
                    OSUtil::Send(new CanSlaveHostRemovedSig(change->getSlaveType(), change->getSerial()),
                                 change->getSender());
            }
            else
                RemoveHostedCore(change->getSlaveType(), change->getSerial());
        }
        else if (auto* info = signalCast<DQNClientInfoSig>(signal.get()))
        {
            HandleClientInfo(info->getKind(), info->getModel(), info->getSerial());
        }
        else if (signalCast<TerminateCoreManagementSignal>(signal.get()) != nullptr)
        {
            RunDeinitPhases();
            stopping = true;
        }
        else if (auto* query = signalCast<CanSlaveHostingQuerySignal>(signal.get()))
        {
            query->setHostable(QueryHosting(query->getSlaveType(), query->getRevision()));
            signal.release()->ReturnToSender();
        }
        if (!stopping && loopPasses < CLEAN_UP_PASS && ++loopPasses == CLEAN_UP_PASS)
            CleanLocalFolders();
    }
    stopRequested = true;
    StateWait::Notify();
}

void CoreManagement::sigHandler(SigBase* signal)
{
    handleSystemSignal(signal);
}

void CoreManagement::HandleClientInfo(DQNClientInfoKind kind, const std::string& type, const std::string& serial)
{
    remoteRegistrationPending = false;
    // Only a client whose core was made takes a hosting slot.
    if (kind == DQNClientInfoKind::DEVICE_CAME && hostingRegistry.find(type) != nullptr)
    {
        if (AddHostedCore(type, serial))
            ++remoteHostedCount;
    }
    else if (kind == DQNClientInfoKind::DEVICE_WENT && HasCore(type + "_" + serial))
    {
        --remoteHostedCount;
        RemoveHostedCore(type, serial);
    }
}

bool CoreManagement::HasCore(const std::string& coreName) const
{
    for (const CoreEntry& core : hostedCores)
        if (core.coreName == coreName)
            return true;
    return false;
}

bool CoreManagement::AddHostedCore(const std::string& type, const std::string& serial)
{
    if (hostedCoreCount >= maxHostedCores)
    {
        TRACE_FORCE_STREAM("CoreManagement::AddHostedCore(): " << static_cast<int>(maxHostedCores)
                                                               << " hosted cores already run, no core created for "
                                                               << type << ":" << serial);
        return false;
    }
    // The type and serial become the core's name and its block's folder.
    if (!HostingRegistry::isValidSlaveType(type) || !VersionInfo::IsValidSerialNumber(serial))
    {
        TRACE_FORCE_STREAM("CoreManagement::AddHostedCore(): invalid slave id " << type << ":" << serial
                                                                                << ", no core created");
        return false;
    }
    const HostingRegistry::Entry* entry = hostingRegistry.find(type);
    if (entry == nullptr)
    {
        PANIC("Unknown core");
        return false;
    }
    const std::string coreName = type + "_" + serial;
    if (HasCore(coreName))
        return false;
    ++hostedCoreCount;
    const int32_t block = OSUtil::CreateBlock((coreName + "Block").c_str(), 0, coreName.c_str(), entry->ownCore);
    std::unique_ptr<CoreManager> manager(
        createHostedCoreManager(coreName + "Manager", block, entry->createFunction, type, serial));
    LaunchAndWait(*manager);
    initSignal->setPhase(PHASE_COUNT);
    RunInitPhaseOf(*manager);
    hostedCores.push_back(CoreEntry{coreName, std::move(manager)});
    return true;
}

void CoreManagement::RemoveHostedCore(const std::string& type, const std::string& serial)
{
    const std::string coreName = type + "_" + serial;
    for (auto core = hostedCores.begin(); core != hostedCores.end(); ++core)
    {
        if (core->coreName == coreName)
        {
            DropHostedCore(core);
            return;
        }
    }
    PANIC("Unknown core");
}

void CoreManagement::StopHostedCore(CoreManager& manager)
{
    --hostedCoreCount;
    SignalHandle<CoreManagementDeInitSignal> signal(new CoreManagementDeInitSignal);
    signal->setPhase(PHASE_COUNT);
    RunPhaseOf(manager, std::move(signal));
}

void CoreManagement::DropHostedCore(std::vector<CoreEntry>::iterator core)
{
    StopHostedCore(*core->manager);
    EndCore(core->manager);
    hostedCores.erase(core);
}

void CoreManagement::EndCore(std::unique_ptr<CoreManager>& manager)
{
    const int32_t block = manager->getBlock();
    if (OSUtil::KillProcess(manager->getPid(), OSUtil::WAIT_INFINITE))
    {
        manager.reset();
        OSUtil::KillBlock(block);
    }
}

void CoreManagement::RunDeinitPhases()
{
    while (!hostedCores.empty())
        DropHostedCore(hostedCores.begin());
    SignalHandle<CoreManagementDeInitSignal> signal(new CoreManagementDeInitSignal);
    for (int32_t phase = 1; phase <= PHASE_COUNT; ++phase)
    {
        consolePrintf("DEINIT phase %d/%d\n", phase, PHASE_COUNT);
        auto runOn = [&signal, phase, this](CoreManager& manager) {
            signal->setPhase(static_cast<uint32_t>(phase));
            signal = RunPhaseOf(manager, std::move(signal));
            if (signal == nullptr)
                signal.reset(new CoreManagementDeInitSignal);
        };
        for (CoreEntry& core : dynamicCores)
            runOn(*core.manager);
        runOn(*staticCoreManager);
    }
    signal.reset();
    for (CoreEntry& core : dynamicCores)
        EndCore(core.manager);
    dynamicCores.clear();
    EndCore(staticCoreManager);
    staticCoreManager.reset();
    initSignal.reset();
}

void CoreManagement::CleanLocalFolders()
{
    for (const std::string& name : FileSystem::listDirectoryShared(FileSystem::FLASH, "", "*"))
    {
        FileSystem::FindData data;
        if (!isLocalCoreFolderName(name) || !FileSystem::getFileInfoShared(FileSystem::FLASH, name, data) ||
            data.isFile != 0)
            continue;
        bool current = false;
        for (const auto* cores : {&dynamicCores, &hostedCores})
            for (const CoreEntry& core : *cores)
                current = current || core.coreName == name;
        if (!current)
            FileSystem::deleteDirectoryShared(FileSystem::FLASH, name);
    }
}
