#include "DynamicCoreBase.h"

#include "Assertion.h"
#include "Broadcast.h"
#include "BusNode.h"
#include "BusNodeMaker.h"
#include "DeInitSignal.h"
#include "DynamicCoreParts.h"
#include "DynamicCoreState.h"
#include "FileSystem.h"
#include "I2CDriver.h"
#include "InitSignal.h"
#include "InstructionLogs.h"
#include "OSUtilBlock.h"
#include "ProtocolStack.h"
#include "ProtocolStackMaker.h"
#include "ServiceSlot.h"
#include "VersionInfo.h"
#include "VersionInfoExtended.h"

namespace
{
bool hostsSlave(int32_t coreType)
{
    return coreType == 5 || coreType == 6;
}
}  // namespace

DynamicCoreState& dynamicCoreState()
{
    static DynamicCoreState state;
    return state;
}

void DynamicCoreBase::markProgramStart()
{
    dynamicCoreState().localLoadUnitMade = false;
    dynamicCoreState().coreMainsMade = 0;
}

DynamicCoreBase::DynamicCoreBase(const std::string& coreName, int32_t coreType, const std::string& model,
                                 const char* serial)
    : CoreBase(coreName)
{
    setup.coreName = coreName;
    setup.coreType = coreType;
    setup.model = model;
    setup.serial = serial != nullptr ? serial : "";
    setup.moduleLike = coreType == 4 || coreType == 7;

    getConfiguration().SetType(coreType);
    VersionInfoExtended::Create(coreType, coreName, setup.model, setup.serial);
    if (setup.moduleLike)
        VersionInfo::LoadType(setup.model);
    if (coreType == 5)
    {
        // A resident slave core may not use the FLASH drive.
        OSUtil::tBlockInfo info = OSUtil::GetBlockInfo(-1);
        info.allowFlash = false;
        OSUtil::SetBlockInfo(info);
    }
    addProcess(new Broadcast());
}

DynamicCoreBase::~DynamicCoreBase()
{
    VersionInfoExtended::Destroy();
    protocolNode.reset();
    busNode.reset();
    killProcesses();
}

bool DynamicCoreBase::addPart(const char* name)
{
    AppProcess* process = DynamicCoreParts::MakeProcess(name, setup);
    if (process == nullptr)
        return false;
    addProcess(process);
    return true;
}

void DynamicCoreBase::init(InitSignal* initSignal)
{
    switch (initSignal->getPhase())
    {
    case 1:
        initPhase1(initSignal);
        break;
    case 2:
        if (I2CDriver* i2c = I2CDriver::GetInstance())
            i2c->RegisterCommands();
        else
            PANIC("no instance of I2CDriver");
        break;
    case 3:
        if (busNode)
            busNode->SendStart();
        break;
    case 6:
        if (protocolNode)
            protocolNode->activate();
        break;
    default:
        break;
    }
}

void DynamicCoreBase::initPhase1(InitSignal* initSignal)
{
    const int32_t coreType = setup.coreType;
    if (BusNodeMaker* maker = ServiceSlot<BusNodeMaker>::Get())
    {
        busNode = maker->create();
        setup.busNodePid = busNode->GetPid();
        initSignal->setPid("VeltoNode", busNode->GetPid());
    }
    else
    {
        traceServiceMissing("VeltoNode");
    }
    if (busNode)
        busNode->Start(hostsSlave(coreType));
    if (hostsSlave(coreType))
    {
        addPart("CanSlaveProxy");
        addPart("CanSlaveTraceProcess");
        addPart("CanSlaveSimulator");
    }
    if (busNode)
    {
        busNode->DeclareDeviceAttribute(8);
        busNode->DeclareDeviceAttribute(256);
        busNode->DeclareDeviceAttribute(2);
    }

    if (ProtocolStackMaker* maker = ServiceSlot<ProtocolStackMaker>::Get())
    {
        protocolNode = maker->create();
        const int32_t socketHandler = initSignal->lookupPid("SocketHandler");
        protocolNode->startProcesses(socketHandler != 0 ? socketHandler : -1);
        initSignal->setPid("Tavok", protocolNode->dispatcherPid());
    }
    else
    {
        traceServiceMissing("Tavok");
    }

    addPart("Parser");
    if (InstructionLogs* logs = ServiceSlot<InstructionLogs>::Get())
    {
        setup.inputLogs[0] = logs->instructions();
        setup.inputLogs[1] = logs->filteredInstructions();
        setup.inputLogs[2] = logs->rejections();
    }
    addPart("InCuProcess");
    addPart("DynamicMiscBase");

    switch (coreType)
    {
    case 3:
    case 4:
        // One local updater in the program: the first core of the module's own firmware gets it.
        if (!dynamicCoreState().localLoadUnitMade.exchange(true))
            addPart("LoadCuProcess");
        break;
    case 5:
    case 6:
        addPart("LoadCuProcess");
        break;
    case 7:
    case 8:
        break;
    default:
        PANIC("Unexpected core type");
        break;
    }
}

void DynamicCoreBase::deinit(DeInitSignal* deinitSignal)
{
    if (deinitSignal->getPhase() == 1 && protocolNode)
        protocolNode->takeDown();
    if (deinitSignal->getPhase() == 6)
        FileSystem::deleteDirectory(FileSystem::RAM, "");
}
