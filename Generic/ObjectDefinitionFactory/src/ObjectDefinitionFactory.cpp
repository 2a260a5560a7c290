#include "ObjectDefinitionFactory.h"

#include "Assertion.h"
#include "DynamicCoreParts.h"
#include "InitSignal.h"
#include "ListSignal.h"
#include "ODF_DBVolumeDescriptor.h"
#include "ODF_Action.h"
#include "ODF_Device.h"
#include "ODF_Signal_DBVolumeRegistration.h"
#include "ODF_Signal_InternalObjDefDone.h"
#include "ODF_Signal_List.h"
#include "ODF_Signal_TypeRegistration.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "OSUtilProcessInfo.h"
#include "Parser.h"
#include "ProcessSingletonPerBlockSetupHelper.h"
#include "RegisterListing.h"
#include "SigTraceFuncExecute.h"
#include "StringTokenizer.h"
#include "Trace.h"
#include "TraceFunction.h"

#include <iterator>

namespace
{
ProcessSingletonPerBlockSetupHelper<ObjectDefinitionFactory>& factoryRegistry()
{
    static ProcessSingletonPerBlockSetupHelper<ObjectDefinitionFactory> registry;
    return registry;
}

[[maybe_unused]] ProcessSingletonPerBlockSetupHelper<ObjectDefinitionFactory>& registryBeforeMain = factoryRegistry();
TraceScope factoryScope("ObjectDefinitionFactory");

constexpr const char* OWNER = "ObjectDefinitionFactory";
constexpr uint32_t NON_OFFICIAL = 1024;

const SyntaxTableEntry COMMANDS[] = {
    {"ODF:NEW <inout:str><inout:str>", 20800, OWNER, nullptr, 0},
    {"ODF:ADDJSON <inout:str>", 20801, OWNER, nullptr, 0},
    {"ODF:CLOSE <out:str><out:int>", 20802, OWNER, nullptr, 0},
    {"ODF:DELETE <inout:str><inout:str>", 20803, OWNER, nullptr, 0},
    {"~ODFTEST:LOAD <inout:str><inout:str>", 20804, OWNER, nullptr, NON_OFFICIAL},
    {"~ODFTEST:F <inout:int>[<inout:int...>]", 20805, OWNER, nullptr, NON_OFFICIAL},
    {"ODF:CANCEL", 20806, OWNER, nullptr, 0},
};

struct Listing
{
    const char* keyword;
    bool frontPart;
    int32_t kind;
};

const Listing LISTINGS[] = {
    {"ODF:OBJECTS", true, ODF_Signal_List::OBJECTS},
    {"~ODF:OBJECTS", true, ODF_Signal_List::HIDDEN_OBJECTS},
    {"ODF:OBJECTDATA", true, ODF_Signal_List::OBJECT_DATA},
    {"~ODF:OBJECTDATA", true, ODF_Signal_List::HIDDEN_OBJECT_DATA},
    {"ODF:TYPES", false, ODF_Signal_List::TYPES},
    {"ODF:DBVOL", false, ODF_Signal_List::VOLUMES},
    {"~ODF:DBVOL", false, ODF_Signal_List::ALL_VOLUMES},
    {"ODF:REPORT", false, ODF_Signal_List::REPORT},
};

const ODF_DBVolumeDescriptor STANDARD_VOLUMES[] = {
    {"default", 1000, true, false, true},
    {"user", 500, true, true, false},
};

// The module cores register the commands of the hosting instance through the core parts; a program
// without a factory leaves them out.
bool registerAtHostingInstance()
{
    if (!ObjectDefinitionFactory::IsServed())
        return false;
    ObjectDefinitionFactory::RegisterCommandsAtHostingInstance();
    return true;
}

const DynamicCoreParts::CommandsRegistrar commandsRegistrar("ObjectDefinitionFactory", &registerAtHostingInstance);

// "ODF_Subscriptions()" prints on the thread of the factory that serves the calling block: only that
// thread reads the device's tables.
int printSubscriptions(StringTokenizer&)
{
    if (!ObjectDefinitionFactory::IsServed())
    {
        TRACE_FORCE_STREAM("no ObjectDefinitionFactory for block");
        return TraceFunction::SUCCESS;
    }
    ODF_Device* device = ODF_Device::Instance();
    if (OSUtil::GetCurrentPid() == device->getHostPid())
        device->printSubscriptions();
    else
        OSUtil::Send(new SigTraceFuncExecute("call ODF_Subscriptions()"), device->getHostPid());
    return TraceFunction::SUCCESS;
}

TraceFunction printSubscriptionsFunction(&printSubscriptions, "ODF_Subscriptions()");
}  // namespace

ObjectDefinitionFactory::ObjectDefinitionFactory(bool registerCommandsAtInit)
    : OpSeqDeviceProcess("ObjectDefinitionFactory", true, PRIORITY), registerCommandsAtInit(registerCommandsAtInit)
{
    factoryRegistry().Register(this, !registerCommandsAtInit);
    device = new ODF_Device(!registerCommandsAtInit);
    addDevice(device);
    makeSequencingDevices();
}

ObjectDefinitionFactory::~ObjectDefinitionFactory()
{
    // Nothing of the process may run while its device goes.
    (void)OSUtil::KillProcess(GetPid());  // another process, no time limit: never false
    delete device;
    factoryRegistry().Unregister();
    destroySequencingDevices();
}

void ObjectDefinitionFactory::SendToHostingDevice(SigBase* signal)
{
    ObjectDefinitionFactory* factory = factoryRegistry().Lookup(-1).instance;
    if (factory == nullptr)
    {
        signal->free();
        return;
    }
    OSUtil::Send(signal, factory->GetPid());
}

void ObjectDefinitionFactory::RegisterCommandsAtHostingInstance()
{
    const auto entry = factoryRegistry().Lookup(-1);
    if (entry.instance == nullptr)
        return;
    if (!entry.isHosting)
    {
        PANIC("ODF: associated instance is not hosting instance!");
        return;
    }
    entry.instance->RegisterCommands();
}

bool ObjectDefinitionFactory::IsServed()
{
    return factoryRegistry().Serves(-1);
}

void ObjectDefinitionFactory::RegisterCommands()
{
    Parser::registerSyntaxList(static_cast<uint32_t>(std::size(COMMANDS)), COMMANDS);
    for (const Listing& listing : LISTINGS)
        RegisterListing(GetPid(), listing.keyword, listing.frontPart);
    commandsRegistered = true;
}

void ObjectDefinitionFactory::sigHandler(SigBase* signal)
{
    if (auto* type = signalCast<ODF_Signal_TypeRegistration>(signal))
    {
        if (device->IsInitPhaseClosed())
            PANIC("ODF: init phase closed");
        else if (!device->RegisterType(type->getDescriptor()))
            PANIC("ODF: type multiple registered");
        signal->free();
    }
    else if (auto* volume = signalCast<ODF_Signal_DBVolumeRegistration>(signal))
    {
        if (device->IsInitPhaseClosed())
            PANIC("ODF: init phase closed");
        else
            device->RegisterVolume(volume->getDescriptor());
        signal->free();
    }
    else if (auto* request = signalCast<ListSignal>(signal))
        handleListRequest(request);
    else if (auto* action = signalCast<ODF_Action>(signal); action != nullptr && !action->isExecuted())
        runDirect(action);
    else
        OpSeqDeviceProcess::sigHandler(signal);
}

void ObjectDefinitionFactory::handleListRequest(ListSignal* request)
{
    request->addLine(request->getKeyword() + ":" + request->getArguments());
    for (const Listing& listing : LISTINGS)
    {
        if (request->getKeyword() != listing.keyword)
            continue;
        auto* action = new ODF_Signal_List(listing.kind, request->getArguments());
        action->setCommandUnit(request->getCuId());
        action->setRequest(request);
        action->setRaiseEvents(true);
        device->executeActionToSelf(action);
        return;
    }
    request->returnToRequester();
}

void ObjectDefinitionFactory::runDirect(ODF_Action* action)
{
    if (auto* barrier = signalCast<ODF_Signal_InternalObjDefDone>(action))
    {
        device->HandleInternalObjDefDone(barrier);
        return;
    }
    action->setResult(device->RunTransaction(*action));
    if (action->isReplyRequested())
        action->ReturnToSender();
    else
        action->free();
}

void ObjectDefinitionFactory::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        for (const ODF_DBVolumeDescriptor& volume : STANDARD_VOLUMES)
            device->RegisterVolume(volume);
        break;
    case 2:
        if (registerCommandsAtInit)
            RegisterCommands();
        break;
    case 3:
        if (!commandsRegistered)
            PANIC("ODF: Instance not registered to a parser");
        break;
    default:
        break;
    }
    OpSeqDeviceProcess::DefaultInitHandler(signal);
}
