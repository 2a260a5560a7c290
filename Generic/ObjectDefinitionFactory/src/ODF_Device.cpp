// The device's life: registration, volumes and types, the action channel, the init-phase barrier and the
// command-unit ages.
#include "ODF_Device.h"

#include "Assertion.h"
#include "DeInitSignal.h"
#include "InitSignal.h"
#include "ListSignal.h"
#include "ODFObject_TypeBase.h"
#include "ODF_DBVolume.h"
#include "ODF_DeviceTrace.h"
#include "ODF_Signal_DBDelete.h"
#include "ODF_Signal_DBQuery.h"
#include "ODF_Signal_InternalObjDefDone.h"
#include "ODF_Signal_List.h"
#include "ODF_Signal_ObjectDefinition.h"
#include "ODF_Signal_ObjectQuery.h"
#include "ODF_Signal_UpdateSubscription.h"
#include "ODF_TypeDescriptor.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "OpSeqActionSerial.h"
#include "ProcessSingletonPerBlockSetupHelper.h"
#include "TextHelper.h"
#include "Trace.h"

#include <algorithm>

namespace
{
ProcessSingletonPerBlockSetupHelper<ODF_Device>& deviceRegistry()
{
    static ProcessSingletonPerBlockSetupHelper<ODF_Device> registry;
    return registry;
}

[[maybe_unused]] ProcessSingletonPerBlockSetupHelper<ODF_Device>& registryBeforeMain = deviceRegistry();
[[maybe_unused]] TraceScope& scopeBeforeMain = ODF_DeviceScope();
}  // namespace

TraceScope& ODF_DeviceScope()
{
    static TraceScope scope("ODF_Device");
    return scope;
}

ODF_Device::ODF_Device(bool isHosting) : OpSeqDeviceGeneric(false, 1, "ODF_Device", false, true), isHosting(isHosting)
{
    deviceRegistry().Register(this, isHosting);
}

ODF_Device::~ODF_Device()
{
    delete testObject;
    for (ODF_DBVolume* volume : volumes)
        delete volume;
    for (auto& [unit, definition] : pendingDefinitions)
        definition->free();
    for (auto& [unit, definition] : closedDefinitions)
        definition->free();
    for (ODF_Signal_InternalObjDefDone* deferred : deferredDefDone)
        deferred->free();
    deviceRegistry().Unregister();
}

ODF_Device* ODF_Device::Instance()
{
    return deviceRegistry().Lookup(-1).instance;
}

void ODF_Device::RegisterVolume(const ODF_DBVolumeDescriptor& descriptor)
{
    // Volume names are told apart whatever their case; a volume keeps the name it was registered with.
    const std::string name = ToLower(descriptor.name);
    for (const ODF_DBVolume* volume : volumes)
        if (ToLower(volume->name()) == name)
        {
            PANIC("ODF: volume multiply registered");
            return;
        }
    auto* volume = new ODF_DBVolume(descriptor, static_cast<int32_t>(volumes.size() + 1));
    volumes.push_back(volume);
    if (volume->priority() < 1)
        return;
    const auto after = std::find_if(searchOrder.begin(), searchOrder.end(), [&](const ODF_DBVolume* other) {
        return other->priority() > volume->priority();
    });
    searchOrder.insert(after, volume);
}

ODF_DBVolume* ODF_Device::FindVolume(const std::string& name, int32_t& reply) const
{
    const std::string wanted = ToLower(name);
    for (ODF_DBVolume* volume : volumes)
        if (ToLower(volume->name()) == wanted)
            return volume;
    reply = ERROR_VOLUME;
    return nullptr;
}

ODF_DBVolume* ODF_Device::VolumeByIndex(uint32_t index, int32_t& reply) const
{
    if (index >= 1 && index <= volumes.size())
        return volumes[index - 1];
    reply = ERROR_VOLUME;
    return nullptr;
}

bool ODF_Device::RegisterType(const ODF_TypeDescriptor* descriptor)
{
    return types.emplace(ToLower(descriptor->typeName()), descriptor).second;
}

int32_t ODF_Device::RunTransaction(ODF_Action& action)
{
    if (auto* definition = signalCast<ODF_Signal_ObjectDefinition>(&action))
        return Transaction_ObjectDefinition(*definition);
    if (auto* objectQuery = signalCast<ODF_Signal_ObjectQuery>(&action))
        return Transaction_ObjectQuery(*objectQuery);
    if (auto* query = signalCast<ODF_Signal_DBQuery>(&action))
        return Transaction_DBQuery(*query);
    if (auto* deletion = signalCast<ODF_Signal_DBDelete>(&action))
        return Transaction_DBDelete(*deletion);
    if (auto* subscription = signalCast<ODF_Signal_UpdateSubscription>(&action))
        return Transaction_UpdateSubscription(*subscription);
    if (auto* listing = signalCast<ODF_Signal_List>(&action))
        BuildListing(*listing);
    return 0;
}

void ODF_Device::doAction(uint32_t channel, bool)
{
    auto* action = signalCast<ODF_Action>(getCurrentAction(channel));
    finishAction(action != nullptr ? RunTransaction(*action) : 0, channel);
}

void ODF_Device::finishAction(int32_t resultCode, uint32_t channel)
{
    if (auto* action = signalCast<ODF_Action>(getCurrentAction(channel)))
    {
        action->setResult(resultCode);
        if (auto* listing = signalCast<ODF_Signal_List>(action))
        {
            if (ListSignal* request = listing->takeRequest())
            {
                for (const std::string& line : listing->lines())
                    request->addLine(line);
                request->returnToRequester();
            }
        }
        else if (action->getCommand() != nullptr)
            AnswerCommand(*action, resultCode);
    }
    OpSeqDeviceGeneric::finishAction(resultCode, channel);
}

void ODF_Device::handleEvent(EventSignal*) {}

void ODF_Device::abortStart() {}

void ODF_Device::abortDone() {}

void ODF_Device::HandleInternalObjDefDone(ODF_Signal_InternalObjDefDone* signal)
{
    if (initPhaseClosed)
    {
        if (signal->getContainer() == nullptr)
        {
            signal->ReturnToSender();
            return;
        }
        auto* delivery = new ODF_Signal_InternalObjDefDone;
        delivery->setContainer(signal->getContainer());
        signal->free();
        executeActionToSelf(delivery);
        return;
    }
    if (signal->getSender() != getHostPid())
    {
        deferredDefDone.push_back(signal);
        return;
    }
    signal->free();
    CloseInitPhase();
}

void ODF_Device::CloseInitPhase()
{
    initPhaseClosed = true;
    for (ODF_DBVolume* volume : volumes)
        volume->Close();
    OpSeqActionSerial* deliveries = nullptr;
    for (ODF_Signal_InternalObjDefDone* deferred : deferredDefDone)
    {
        if (deferred->getContainer() == nullptr)
        {
            deferred->ReturnToSender();
            continue;
        }
        if (deliveries == nullptr)
            deliveries = new OpSeqActionSerial;
        auto* delivery = new ODF_Signal_InternalObjDefDone;
        delivery->setContainer(deferred->getContainer());
        deliveries->addOpSeqAction(delivery);
        deferred->free();
    }
    deferredDefDone.clear();
    if (deliveries != nullptr)
        executeActionToSelf(deliveries);
}

void ODF_Device::initPhase6(InitSignal* signal)
{
    OpSeqDeviceGeneric::initPhase6(signal);
    OSUtil::Send(new ODF_Signal_InternalObjDefDone, getHostPid());
}

void ODF_Device::deinitPhase1(DeInitSignal* signal)
{
    for (ODF_Signal_InternalObjDefDone* deferred : deferredDefDone)
        deferred->free();
    deferredDefDone.clear();
    OpSeqDeviceGeneric::deinitPhase1(signal);
}

void ODF_Device::deinitPhase6(DeInitSignal* signal)
{
    for (auto& [unit, definition] : pendingDefinitions)
        definition->free();
    pendingDefinitions.clear();
    for (auto& [unit, definition] : closedDefinitions)
        definition->free();
    closedDefinitions.clear();
    OpSeqDeviceGeneric::deinitPhase6(signal);
}

void ODF_Device::TouchCommandUnit(int32_t commandUnit)
{
    commandUnitAges.emplace(commandUnit, 0);
    auto oldest = commandUnitAges.end();
    for (auto each = commandUnitAges.begin(); each != commandUnitAges.end(); ++each)
    {
        if (each->first != commandUnit)
            ++each->second;
        if (oldest == commandUnitAges.end() || each->second > oldest->second)
            oldest = each;
    }
    if (commandUnitAges.size() <= MAX_COMMAND_UNITS)
        return;
    const int32_t dropped = oldest->first;
    commandUnitAges.erase(oldest);
    DropDefinitions(dropped);
}

void ODF_Device::DropDefinitions(int32_t commandUnit)
{
    for (auto* definitions : {&pendingDefinitions, &closedDefinitions})
    {
        const auto found = definitions->find(commandUnit);
        if (found == definitions->end())
            continue;
        found->second->free();
        definitions->erase(found);
    }
}

const ODF_Signal_ObjectDefinition* ODF_Device::PendingDefinition(int32_t commandUnit) const
{
    const auto found = pendingDefinitions.find(commandUnit);
    return found != pendingDefinitions.end() ? found->second : nullptr;
}

const ODF_Signal_ObjectDefinition* ODF_Device::ClosedDefinition(int32_t commandUnit) const
{
    const auto found = closedDefinitions.find(commandUnit);
    return found != closedDefinitions.end() ? found->second : nullptr;
}
