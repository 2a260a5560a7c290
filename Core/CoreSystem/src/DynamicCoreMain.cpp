#include "DynamicCoreMain.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "BusNode.h"
#include "DeInitSignal.h"
#include "DiagPidTable.h"
#include "DiagRecorder.h"
#include "DiagRecorderMaker.h"
#include "DynamicCoreParts.h"
#include "DynamicCoreState.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "ServiceSlot.h"
#include "StateWait.h"
#include "TraceForced.h"
#include "VersionInfo.h"
#include "VersionInfoExtended.h"

#include <mutex>

namespace
{
constexpr const char* PRS_NAME = "PRS";
constexpr const char* PRS_FORMAT = "%s %s %s";
constexpr const char* PRS_FIRST_ENTRY = "Possible Remote Services";
constexpr int PRS_STORAGE = 0;
constexpr int PRS_ENTRIES = 50;
// The core type of the fraction-collector and sampler cores.
constexpr int32_t MODULE_CORE_TYPE = 4;

// The "PRS" buffer of each block with a core main.
struct RemoteServiceBuffers
{
    std::mutex lock;
    BlockMap<DiagRecorder*> byBlock;
};

RemoteServiceBuffers& remoteServiceBuffers()
{
    static RemoteServiceBuffers buffers;
    return buffers;
}

void createRemoteServiceBuffer()
{
    DiagRecorderMaker* maker = ServiceSlot<DiagRecorderMaker>::Get();
    if (maker == nullptr)
    {
        traceServiceMissing(PRS_NAME);
        return;
    }
    std::unique_ptr<DiagRecorder> buffer = maker->create(PRS_NAME, PRS_FORMAT, PRS_STORAGE, PRS_ENTRIES, 0, 4);
    if (!buffer)
        return;
    buffer->enter(PRS_FIRST_ENTRY);
    RemoteServiceBuffers& buffers = remoteServiceBuffers();
    std::lock_guard<std::mutex> guard(buffers.lock);
    buffers.byBlock.Insert(OSUtil::GetCurrentBlock(), buffer.release());
}

void deleteRemoteServiceBuffer()
{
    DiagRecorder* buffer = nullptr;
    {
        RemoteServiceBuffers& buffers = remoteServiceBuffers();
        std::lock_guard<std::mutex> guard(buffers.lock);
        const int32_t block = OSUtil::GetCurrentBlock();
        if (!buffers.byBlock.Contains(block))
            return;
        buffer = buffers.byBlock.Get(block);
        buffers.byBlock.Remove(block);
    }
    delete buffer;
}
}  // namespace

void DynamicCoreMain::remoteServiceChanged(const std::string& first, const std::string& second, bool added)
{
    RemoteServiceBuffers& buffers = remoteServiceBuffers();
    std::lock_guard<std::mutex> guard(buffers.lock);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (!buffers.byBlock.Contains(block))
        return;
    buffers.byBlock.Get(block)->enter(std::string(added ? "add" : "rem") + " " + first + " " + second);
}

DynamicCoreMain::DynamicCoreMain(const std::string& coreName, int32_t coreType, const std::string& model,
                                 const char* serial)
    : DynamicCoreBase(coreName, coreType, model, serial)
{
    firstDynamicCore = dynamicCoreState().coreMainsMade.fetch_add(1) == 0;
    switch (coreType)
    {
    case 6:
    {
        OSUtil::tBlockInfo info = OSUtil::GetBlockInfo(-1);
        info.allowFlash = false;
        OSUtil::SetBlockInfo(info);
        break;
    }
    case 7:
    case 8:
    {
        VersionInfo::SetSerialNumber(setup.serial);
        if (coreType == 7)
            VersionInfo::SetType(setup.model);
        // The core reports the revision and build number of the module that hosts it.
        const std::string revision = VersionInfoExtended::GetRevision();
        const std::string build = VersionInfoExtended::GetBuildNumber();
        VersionInfo::SetRevision(revision);
        VersionInfo::SetBuildNo(build);
        if (coreType == 7)
        {
            OSUtil::tBlockInfo info = OSUtil::GetBlockInfo(-1);
            info.allowFlash = true;
            OSUtil::SetBlockInfo(info);
        }
        break;
    }
    default:
        break;
    }
}

DynamicCoreMain::~DynamicCoreMain()
{
    sequencerGroup.reset();
    rawDataGroup.reset();
    remoteHandlerHolder.reset();
    runCoordinationGroup.reset();
    // No object is kept for the CompactFlash drive in this build, so a user of it releases nothing.
    eventControllerInstance.reset();
    nvramHandler.reset();
    fanHandler.reset();
}

void DynamicCoreMain::useCompactFlash(bool releaseOnEnd)
{
    if (dynamicCoreState().compactFlashClaimed.exchange(true))
    {
        TRACE_FORCE_STREAM("Compact Flash used twice");
        ASSERT(false);
    }
    compactFlashUser = true;
    compactFlashRelease = releaseOnEnd;
}

std::unique_ptr<DynamicCoreGroup> DynamicCoreMain::makeGroup(const char* name, InitSignal* initSignal)
{
    return DynamicCoreParts::MakeGroup(name, setup, *initSignal);
}

void DynamicCoreMain::init(InitSignal* initSignal)
{
    DynamicCoreBase::init(initSignal);
    if (initSignal->getPhase() == 1)
        initPhase1(initSignal);
    else if (initSignal->getPhase() == 2)
    {
        // Each table stays unregistered when no parser takes it; the core goes on without its commands.
        (void)DynamicCoreParts::RegisterCommands("TagHandler");
        (void)DynamicCoreParts::RegisterCommands("FPGADriver");
        // The module cores register the object definitions' commands of the hosting instance with their
        // parsers, so that the factory passes INIT phase 3; their module mains will take this over.
        // So do they with the queries of the static core's diagnostic converter and PWM channels.
        if (setup.coreType == MODULE_CORE_TYPE)
        {
            (void)DynamicCoreParts::RegisterCommands("ObjectDefinitionFactory");
            (void)DynamicCoreParts::RegisterCommands("DiagADC");
            (void)DynamicCoreParts::RegisterCommands("DiagPWM");
        }
        if (nvramHandler)
            nvramHandler->registerCommands();
        createRemoteServiceBuffer();
    }
}

void DynamicCoreMain::initPhase1(InitSignal* initSignal)
{
    BusNode* node = getBusNode();
    addPart("EvCuProcess");
    // The owner object creates the block's event controller, enters it in the block map, joins a
    // module-like core to group 1 and starts the controller.
    eventControllerInstance = makeGroup("EventController", initSignal);
    // The core's further processes come once the diagnosis process has entered the block in its table,
    // which its thread does at its start; the entry wakes the wait. Ending the core's manager ends it.
    if (addPart("DiagProcess"))
        StateWait::WaitUntil([] { return DiagPidTable::getDiagPid() != -1; }, OSUtil::WAIT_INFINITE);
    // The system state machines, sent to the event controller while it takes registrations.
    makeGroup("SystemStm", initSignal);
    addPart("MoCuProcess");
    addPart("TraceCuProcess");
    addPart("FiCuProcess");
    addPart("QTNProcess");
    sequencerGroup = makeGroup("CosyGroup", initSignal);
    addPart("ParameterHandler");
    addPart("TimeTable");
    runCoordinationGroup = makeGroup("RunCoordinationGroup", initSignal);
    if (node)
    {
        node->DeclareDeviceAttribute(32);
        if (getConfiguration().AsksAttribute1024())
            node->DeclareDeviceAttribute(1024);
    }
    remoteHandlerHolder = makeGroup("RemoteHandler", initSignal);
    addPart("RemoteClientAdminProcess");
    if (firstDynamicCore)
        addPart("DQNProcess");
    if (node)
        node->DeclareDeviceAttribute(16);
    addPart("ListCuProcess");
    addPart("MethodDataHandler");
    if (setup.moduleLike)
        addPart("InstrSetProcess");
    addPart("ResultDataSignalProcess");
    addPart("DiCuProcess");
    rawDataGroup = makeGroup("RawDataGroup", initSignal);
    if (getConfiguration().GetType() == 0)
    {
        TRACE_FORCE_STREAM("CoreType not set");
        ASSERT(false);
    }
    nvramHandler = makeGroup("NVRAMHandler", initSignal);
    addPart("LEDHandler");
    addPart("DynamicMiscMain");
    if (setup.coreType == 6)
        fanHandler = makeGroup("FanHandler", initSignal);
}

void DynamicCoreMain::deinit(DeInitSignal* deinitSignal)
{
    if (deinitSignal->getPhase() == 5)
        deleteRemoteServiceBuffer();
    if (deinitSignal->getPhase() == 6 && setup.coreType == 6)
        fanHandler.reset();
    DynamicCoreBase::deinit(deinitSignal);
}
