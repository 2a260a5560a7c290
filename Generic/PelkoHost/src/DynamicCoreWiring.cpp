// The program's dynamic cores: their core objects, and the bus node, parser, input command unit, command
// units and run coordination that every dynamic core brings up, from the libraries this program links,
// and the agent that reports the sequencer's changes.
#include "BusNode.h"
#include "BusNodeMaker.h"
#include "DynamicCoreBaseMaker.h"
#include "DynamicCoreMainMaker.h"
#include "DynamicCoreObjects.h"
#include "DynamicCoreParts.h"
#include "DynamicMiscMain.h"
#include "EventSignal.h"
#include "FiCuProcess.h"
#include "InCuProcess.h"
#include "InstrSetProcess.h"
#include "MethodDataHandler.h"
#include "ListCuProcess.h"
#include "MoCuProcess.h"
#include "MoccaGroup.h"
#include "MoccaProcess.h"
#include "ModifyInfoEventAgent.h"
#include "ParameterHandler.h"
#include "Parser.h"
#include "SequencerChangeAgent.h"
#include "SequencerRunState.h"
#include "ServiceSlot.h"
#include "SystemStm.h"
#include "TimeTable.h"
#include "TraceCuProcess.h"
#include "VeltoNode.h"

namespace
{
// Puts a VeltoNode behind the BusNode interface. The node is a member, so it lives exactly as long
// as this object, and the calls are forwarded unchanged.
class VeltoBusNode final : public BusNode
{
public:
    int32_t GetPid() const override { return node.GetPid(); }
    bool Start(bool hosted) override { return node.Start(hosted); }
    void SendStart() override { node.SendStart(); }
    void DeclareDeviceAttribute(uint16_t bits) override { node.DeclareDeviceAttribute(bits); }

private:
    VeltoNode node;
};

class VeltoBusNodeMaker final : public BusNodeMaker
{
public:
    // Each call makes a separate node, which the caller owns.
    std::unique_ptr<BusNode> create() override { return std::make_unique<VeltoBusNode>(); }
};

// A process that needs nothing of its core.
template <class Process>
class PlainProcessMaker final : public DynamicProcessMaker
{
public:
    // The maker keeps no pointer to the new process, so its lifetime is in the hands of whoever
    // called create.
    AppProcess* create(const DynamicCoreSetup&) override { return new Process(); }
};

class InputUnitMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup& setup) override
    {
        // Takes entries 0, 1 and 2 of the core's input logs in this order, so the setup must
        // provide at least three.
        return new InCuProcess(setup.coreName, setup.inputLogs[0], setup.inputLogs[1], setup.inputLogs[2]);
    }
};

// The run coordination of a core: run timer, Mocca process, handshake, router, repeater and repetitive
// notifications, made and started together; events carry the core's current analysis stamp.
class RunCoordination final : public DynamicCoreGroup
{
public:
    explicit RunCoordination(bool moduleLike) : group(moduleLike) {}

private:
    // Held by value: the group is made with this object and goes with it.
    MoccaGroup group;
};

class RunCoordinationMaker final : public DynamicGroupMaker
{
public:
    std::unique_ptr<DynamicCoreGroup> create(const DynamicCoreSetup& setup, InitSignal&) override
    {
        // Set before the group is made, so the provider is in place when the group's constructor
        // runs. Each core sets the same function, so making a further core leaves the provider as
        // it was.
        EventSignal::setStampProvider(&MoccaProcess::getCurrentAnalysisStamp);
        return std::make_unique<RunCoordination>(setup.moduleLike);
    }
};

class MethodDataMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup& setup) override { return new MethodDataHandler(setup.moduleLike); }
};

// Gives the misc main its core's type and serial from the setup; these are the values that tell
// one core's instance from another's.
class MiscMainMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup& setup) override { return new DynamicMiscMain(setup.coreType, setup.serial); }
};

// The sequencer's changes go to the block's modify-info agent, which the sequencer manager makes.
class SequencerModifyAgent final : public SequencerChangeAgent
{
public:
    bool createAgent() override
    {
        // An agent that already exists is kept, and false tells the caller that this call made
        // none.
        if (ModifyInfoEventAgent::findAgent() != nullptr)
            return false;
        ModifyInfoEventAgent::createAgent();
        return true;
    }
    void destroyAgent() override { ModifyInfoEventAgent::destroyAgent(); }
    void reportChange(int32_t controller) override
    {
        // The agent is looked up for each report instead of being remembered, since destroyAgent
        // may have removed it in between. Without an agent the change is dropped.
        if (ModifyInfoEventAgent* agent = ModifyInfoEventAgent::findAgent())
            agent->reportChange(ModifyInfoEventAgent::SEQUENCER_LISTS, controller);
    }
    void subscribe(int32_t controller) override
    {
        // Uses the same SEQUENCER_LISTS kind as reportChange, so subscriptions and reports must be
        // changed together. Without an agent the call does nothing, and the request is not kept
        // for an agent made later.
        if (ModifyInfoEventAgent* agent = ModifyInfoEventAgent::findAgent())
            agent->subscribe(ModifyInfoEventAgent::SEQUENCER_LISTS, controller);
    }
};

// The sequencer reads the analysis stamp and the analysis-masters value of its block's run coordination.
class SequencerRunCoordination final : public SequencerRunState
{
public:
    int32_t currentAnalysisStamp() override { return MoccaProcess::getCurrentAnalysisStamp(); }
    // The analysis-masters value is the module count that MoccaProcess holds, read afresh at each
    // call.
    int32_t analysisMasters() override { return MoccaProcess::getModuleCount(); }
};

// The makers and adapters are static objects without fields of their own, so one of each can serve
// several cores; what differs between cores comes in through the setup. They are defined ahead of
// the registrars, which take them by name: initialisation follows the order of definition and
// destruction runs in reverse, so a registrar never outlives its maker.
VeltoBusNodeMaker busNodeMaker;
SequencerModifyAgent sequencerModifyAgent;
SequencerRunCoordination sequencerRunCoordination;
RunCoordinationMaker runCoordinationMaker;
PlainProcessMaker<Parser> parserMaker;
PlainProcessMaker<ParameterHandler> parameterHandlerMaker;
PlainProcessMaker<TimeTable> timeTableMaker;
PlainProcessMaker<MoCuProcess> monitorUnitMaker;
PlainProcessMaker<TraceCuProcess> traceUnitMaker;
PlainProcessMaker<FiCuProcess> fileUnitMaker;
PlainProcessMaker<ListCuProcess> listUnitMaker;
PlainProcessMaker<InstrSetProcess> settingsMaker;
InputUnitMaker inputUnitMaker;
MiscMainMaker miscMainMaker;
MethodDataMaker methodDataMaker;
const ServiceSlot<BusNodeMaker>::Registrar busNodeRegistrar(busNodeMaker);
const ServiceSlot<SequencerChangeAgent>::Registrar sequencerAgentRegistrar(sequencerModifyAgent);
const ServiceSlot<SequencerRunState>::Registrar sequencerRunStateRegistrar(sequencerRunCoordination);
// Each process is registered under the name of the class that its maker builds. A new process
// needs both a maker above and a registrar here.
const DynamicCoreParts::ProcessRegistrar parserRegistrar("Parser", parserMaker);
const DynamicCoreParts::ProcessRegistrar parameterHandlerRegistrar("ParameterHandler", parameterHandlerMaker);
const DynamicCoreParts::ProcessRegistrar timeTableRegistrar("TimeTable", timeTableMaker);
const DynamicCoreParts::ProcessRegistrar inputUnitRegistrar("InCuProcess", inputUnitMaker);
const DynamicCoreParts::ProcessRegistrar monitorUnitRegistrar("MoCuProcess", monitorUnitMaker);
const DynamicCoreParts::ProcessRegistrar traceUnitRegistrar("TraceCuProcess", traceUnitMaker);
const DynamicCoreParts::ProcessRegistrar fileUnitRegistrar("FiCuProcess", fileUnitMaker);
const DynamicCoreParts::ProcessRegistrar listUnitRegistrar("ListCuProcess", listUnitMaker);
const DynamicCoreParts::ProcessRegistrar settingsRegistrar("InstrSetProcess", settingsMaker);
const DynamicCoreParts::ProcessRegistrar methodDataRegistrar("MethodDataHandler", methodDataMaker);
const DynamicCoreParts::ProcessRegistrar miscMainRegistrar("DynamicMiscMain", miscMainMaker);
// This maker comes from a function instead of an object above, as do the core base and core main
// makers below; the calls run during static initialisation, before main.
const DynamicCoreParts::GroupRegistrar systemStmRegistrar("SystemStm", systemStmMaker());
const DynamicCoreParts::GroupRegistrar runCoordinationRegistrar("RunCoordinationGroup", runCoordinationMaker);
// The core base and core main each fill a service slot of their own, whereas the processes and
// groups are registered by name with DynamicCoreParts.
const ServiceSlot<DynamicCoreBaseMaker>::Registrar coreBaseRegistrar(dynamicCoreBaseMaker());
const ServiceSlot<DynamicCoreMainMaker>::Registrar coreMainRegistrar(dynamicCoreMainMaker());
}  // namespace
