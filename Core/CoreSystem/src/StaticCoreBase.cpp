#include "StaticCoreBase.h"

#include "AliveProcess.h"
#include "AppProcess.h"
#include "Assertion.h"
#include "CanSlaveAdministratorMaker.h"
#include "CmdLineParams.h"
#include "DeInitSignal.h"
#include "I2CDriver.h"
#include "IdTextReceiver.h"
#include "InitSignal.h"
#include "MBARDriver.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilHost.h"
#include "PanicBuffer.h"
#include "RealTimeClock.h"
#include "ServiceSlot.h"
#include "SocketLayer.h"
#include "StaticCoreBaseCommands.h"
#include "StaticCoreBaseState.h"
#include "StaticMiscBase.h"
#include "TavokStartHook.h"
#include "TelnetServer.h"
#include "TextHelper.h"
#include "TimeBaseInterrupt.h"
#include "TimerServer.h"
#include "TraceOS.h"
#include "TraceOutProcess.h"
#include "USBDeviceManagerBaseKestra.h"
#include "USBDeviceManagerMaker.h"
#include "VeltoMain.h"
#include "VeltoMainMaker.h"
#include "VersionInfo.h"
#include "VersionInfoExtended.h"

#include <new>
#include <vector>

namespace
{
constexpr const char* TYPE_IN_PROGRAM_FILE = "Morvane.Simul.";
constexpr size_t TYPE_LENGTH = 6;
constexpr int TIMER_SERVER_PRIORITY = 18;
constexpr uint32_t TIMER_SERVER_STACK_SIZE = 3000;
}  // namespace

StaticCoreBaseState& staticCoreBaseState()
{
    static StaticCoreBaseState state;
    return state;
}

StaticCoreBase::StaticCoreBase(const std::string& coreName, int32_t coreType) : CoreBase(coreName)
{
    getConfiguration().SetType(coreType);
    startPlatform();

    mbarDriver = std::make_unique<MBARDriver>();
    mbarDriver->DriverInit();

    timerServer = std::make_unique<TimerServer>("TimerServer", TIMER_SERVER_PRIORITY, TIMER_SERVER_STACK_SIZE);
    timerServer->start();
    timeBase = std::make_unique<TimeBaseInterrupt>();
    TimeBaseInterrupt::setTargetPid(timerServer->getPid());
    OSUtil::StartProcess(TimeBaseInterrupt::getOwnPid());

    VersionInfoExtended::Create(coreType, coreName, "", "");
    takeModuleIdentity();

    if (ToUpper(GetCmdLineParams()).find("/NOCAP") == std::string::npos)
        telnetServer = std::make_unique<TelnetServer>(staticCoreBaseState().telnetPort.load());
}

StaticCoreBase::~StaticCoreBase()
{
    StaticCoreBaseState& state = staticCoreBaseState();
    // The reporting handler of phase 1 sends to the misc base, which goes now.
    if (state.defaultAssertionHandlerAtStart)
        setAssertionHandler(&StaticCoreBase::AssertionHandler);
    state.miscPid = -1;
    VersionInfoExtended::Destroy();
    killProcesses();
    veltoMain.reset();
    telnetServer.reset();
    mbarDriver.reset();
    timeBase.reset();
    timerServer.reset();
    stopPlatform();
}

void StaticCoreBase::takeModuleIdentity()
{
    const std::string programPath = OSUtil::GetModulePath();
    const size_t typeAt = programPath.find(TYPE_IN_PROGRAM_FILE);
    if (typeAt != std::string::npos)
        VersionInfo::SetType(programPath.substr(typeAt + std::string(TYPE_IN_PROGRAM_FILE).size(), TYPE_LENGTH));

    // A value is itself the next token looked at: "/TYPE /SERIAL X" offers "/SERIAL" as type, then X as
    // serial number.
    const std::vector<std::string> words = CmdLineParams(ToUpper(GetCmdLineParams())).GetWords();
    for (size_t index = 0; index < words.size(); ++index)
    {
        if (words[index] == "/TYPE" && index + 1 < words.size())
            VersionInfo::SetType(words[++index]);
        if (words[index] == "/SERIAL" && index + 1 < words.size())
            VersionInfo::SetSerialNumber(words[++index]);
    }
}

void StaticCoreBase::startPlatform()
{
    StaticCoreBaseState& state = staticCoreBaseState();
    std::lock_guard<std::mutex> guard(state.platformLock);
    if (state.platformCount != 0)
    {
        ++state.platformCount;
        return;
    }
    RegisterStaticCoreBaseCommands();
    PanicBuffer::RegisterCommands();

    OpenTraceToMsVSDebugWnd();

    // Handlers that a host program of the library installed before stay in place.
    state.defaultAssertionHandlerAtStart = isDefaultAssertionHandler();
    if (state.defaultAssertionHandlerAtStart)
        setAssertionHandler(&StaticCoreBase::AssertionHandler);
    if (isDefaultPanicHandler())
        setPanicHandler(&StaticCoreBase::PanicHandler);
    std::set_new_handler(&StaticCoreBase::NewHandler);

    state.i2cDriver = std::make_unique<I2CDriver>();
    state.i2cDriver->Init();
    const int64_t clockTime = RealTimeClock::GetInstance().GetTime();
    if (OSUtil::GetTime() < 0)
        OSUtil::SetTime(clockTime);

    TraceOS::MarkStartTime();
    socketStartup();
    ++state.platformCount;
}

void StaticCoreBase::stopPlatform()
{
    StaticCoreBaseState& state = staticCoreBaseState();
    std::lock_guard<std::mutex> guard(state.platformLock);
    if (state.platformCount == 0)
        return;
    if (--state.platformCount != 0)
        return;
    CloseTraceToMsVSDebugWnd();
    // The host's sockets need no ending. A core that never ran its DEINIT phases leaves the I2C driver
    // of the platform start; it goes with the platform.
    state.i2cDriver.reset();
}

int32_t StaticCoreBase::GetMiscPid()
{
    return staticCoreBaseState().miscPid;
}

void StaticCoreBase::SetTelnetPort(uint16_t port)
{
    staticCoreBaseState().telnetPort = port;
}

void StaticCoreBase::SetParseTimeoutLength(int32_t milliseconds)
{
    staticCoreBaseState().parseTimeoutLength = milliseconds;
}

void StaticCoreBase::init(InitSignal* initSignal)
{
    switch (initSignal->getPhase())
    {
    case 1:
        initPhase1(initSignal);
        break;
    case 3:
        createUsbDeviceManager();
        TavokStartHook();
        break;
    case 6:
        VersionInfoExtended::FinishStart();
        break;
    default:
        break;
    }
}

void StaticCoreBase::createUsbDeviceManager()
{
    if (usbDeviceManager)
        return;
    USBDeviceManagerMaker* maker = ServiceSlot<USBDeviceManagerMaker>::Get();
    usbDeviceManager = maker != nullptr ? maker->createUsbDeviceManager() : std::make_unique<USBDeviceManagerBaseKestra>();
}

void StaticCoreBase::initPhase1(InitSignal* initSignal)
{
    StaticCoreBaseState& state = staticCoreBaseState();
    if (IdTextReceiver* host = ServiceSlot<IdTextReceiver>::Get())
        host->receiveIdText(VersionInfo::GetOwnType() + "   " + VersionInfo::GetSerialNumber(-1));

    auto* misc = new StaticMiscBase();
    state.miscPid = misc->GetPid();
    addProcess(misc);

    if (state.defaultAssertionHandlerAtStart && !VersionInfo::IsDebugVersion())
        setAssertionHandler(&StaticCoreBase::ReportingAssertionHandler);

    // The alive processes take no part in the phases.
    AppProcess::SetInitSignal(nullptr);
    addProcess(new AliveProcess("AliveLow", AliveProcess::LOW_PRIORITY, AliveProcess::LOW_PERIOD_MS));
    addProcess(new AliveProcess("AliveHigh", AliveProcess::HIGH_PRIORITY, AliveProcess::HIGH_PERIOD_MS));
    AppProcess::SetInitSignal(initSignal);

    if (VeltoMainMaker* bus = ServiceSlot<VeltoMainMaker>::Get())
    {
        veltoMain = bus->create();
        initSignal->setPid("VeltoNetwork", veltoMain->GetRouterPid());
        veltoMain->Init();
    }
    if (CanSlaveAdministratorMaker* administration = ServiceSlot<CanSlaveAdministratorMaker>::Get())
    {
        addProcess(administration->create());
        const int32_t adminPid = initSignal->getPid("CanSlaveAdmin");
        if (veltoMain)
            veltoMain->SetSlaveAdminPid(adminPid);
    }
}

void StaticCoreBase::deinit(DeInitSignal* deinitSignal)
{
    switch (deinitSignal->getPhase())
    {
    case 3:
        // Other processes, no time limit: the kills are never false.
        (void)OSUtil::KillProcess(TimeBaseInterrupt::getOwnPid(), OSUtil::WAIT_INFINITE);
        (void)OSUtil::KillProcess(timerServer->getPid(), OSUtil::WAIT_INFINITE);
        break;
    case 4:
        usbDeviceManager.reset();
        break;
    case 6:
    {
        StaticCoreBaseState& state = staticCoreBaseState();
        std::lock_guard<std::mutex> guard(state.platformLock);
        state.i2cDriver.reset();
        break;
    }
    default:
        break;
    }
}
