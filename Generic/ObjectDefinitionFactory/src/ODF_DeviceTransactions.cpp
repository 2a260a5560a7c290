// The transactions of the object database and the notification of its subscribers.
#include "ODF_Device.h"

#include "Assertion.h"
#include "CAVariant.h"
#include "EventController.h"
#include "ODFObject_TypeBase.h"
#include "ODF_DBVolume.h"
#include "ODF_DeviceTrace.h"
#include "ODF_JsonNode.h"
#include "ODF_JsonReader.h"
#include "ODF_Signal_DBDelete.h"
#include "ODF_Signal_DBQuery.h"
#include "ODF_Signal_ObjectDefinition.h"
#include "ODF_Signal_ObjectQuery.h"
#include "ODF_Signal_ObjectSubscriptionUpdate.h"
#include "ODF_Signal_UpdateSubscription.h"
#include "ODF_TypeDescriptor.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "SigConsumer.h"
#include "SignalHandle.h"
#include "Trace.h"

#include <atomic>
#include <cstdio>

namespace
{
// Shared by every device of the program: hosted slave cores run factories of their own.
std::atomic<int32_t> objectNumberCounter{0};
std::atomic<int32_t> subscriptionIdCounter{0};

constexpr int32_t EVENT_GROUP = 1;
const char* const NAME_KEY_REFUSED = "|'\";";

bool validNameKey(const std::string& nameKey)
{
    return nameKey.size() <= ODF_Device::MAX_NAME_KEY && nameKey.find_first_of(NAME_KEY_REFUSED) == std::string::npos;
}

void appendReports(const std::vector<ODF_JsonReader::Report>& reports, std::vector<std::string>& texts)
{
    for (const ODF_JsonReader::Report& report : reports)
        texts.push_back(std::to_string(report.code) + ", " + report.text);
}

void appendHit(ODF_Signal_DBQuery& signal, ODFObject_TypeBase* object)
{
    signal.resultIdentities().push_back(object->identity());
    signal.resultObjects().push_back(object);
}

// A query of the device's own, with the given flags, run at once.
SignalHandle<ODF_Signal_DBQuery> newQuery(const ODF_ObjectIdentity& query, int32_t requester)
{
    return SignalHandle<ODF_Signal_DBQuery>(new ODF_Signal_DBQuery(query, requester));
}
}  // namespace

bool ODF_Device::MayWrite(int32_t requester, const ODF_DBVolume& volume)
{
    return requester == 0 || (volume.visible() && volume.externalWrite());
}

int32_t ODF_Device::Transaction_DBQuery(ODF_Signal_DBQuery& signal)
{
    TRACE_STREAM(ODF_DeviceScope(), 1, "ODF_Device::Transaction_DBQuery:");
    TRACE_STREAM(ODF_DeviceScope(), 1, "query: " << signal.getQuery().ToJSONText());
    signal.resultIdentities().clear();
    signal.resultObjects().clear();
    int32_t reply = 0;
    const ODF_ObjectIdentity& query = signal.getQuery();
    if (query.IsDbVolumeSet() || query.IsNameKeySet() || query.IsTypeNameSet() ||
        (!query.IsVolumeIndexSet() && !query.IsObjectNumberSet()))
        QueryByTexts(signal, reply);
    else
        QueryByObjectId(signal, reply);
    TRACE_STREAM(ODF_DeviceScope(), 1, "result set:");
    for (const ODF_ObjectIdentity& hit : signal.resultIdentities())
        TRACE_STREAM(ODF_DeviceScope(), 1, hit.ToJSONText());
    TRACE_STREAM(ODF_DeviceScope(), 1, "ODF_Device::Transaction_DBQuery replyCode: " << reply);
    return reply;
}

bool ODF_Device::VolumesToSearch(const ODF_Signal_DBQuery& signal, std::vector<ODF_DBVolume*>& searched) const
{
    int32_t unused = 0;
    if (signal.getQuery().IsDbVolumeSet())
    {
        if (ODF_DBVolume* volume = FindVolume(signal.getQuery().GetDbVolume(), unused))
            searched.push_back(volume);
    }
    else
        searched = signal.isAllVolumes() ? volumes : searchOrder;
    return !searched.empty();
}

void ODF_Device::QueryByTexts(ODF_Signal_DBQuery& signal, int32_t& reply) const
{
    std::vector<ODF_DBVolume*> searched;
    if (!VolumesToSearch(signal, searched))
    {
        reply = ERROR_VOLUME;
        return;
    }
    const ODF_ObjectIdentity& query = signal.getQuery();
    const bool seesHidden = signal.getRequester() == 0 || signal.isIncludeHidden();
    for (const ODF_DBVolume* volume : searched)
    {
        if (!volume->visible() && !seesHidden)
            continue;
        if (query.IsNameKeySet())
        {
            // A name found in any searched volume is found, whatever the volumes after it hold.
            ODFObject_TypeBase* object = volume->FindByName(query.GetNameKey());
            if (object == nullptr)
            {
                if (signal.resultObjects().empty())
                    reply = ODF_DBVolume::ERROR_NOT_FOUND;
                continue;
            }
            reply = 0;
            appendHit(signal, object);
            if (signal.isFirstOnly())
                return;
            continue;
        }
        for (const auto& [name, object] : volume->objectsByName())
        {
            if (query.IsTypeNameSet() && !object->identity().IsSameTypeName(query))
                continue;
            appendHit(signal, object);
            if (signal.isFirstOnly())
                return;
        }
    }
}

void ODF_Device::QueryByObjectId(ODF_Signal_DBQuery& signal, int32_t& reply) const
{
    const ODF_ObjectIdentity& query = signal.getQuery();
    std::vector<ODF_DBVolume*> searched;
    if (query.IsVolumeIndexSet())
    {
        ODF_DBVolume* volume = VolumeByIndex(query.GetVolumeIndex(), reply);
        if (volume == nullptr)
            return;
        searched.push_back(volume);
    }
    else
        searched = signal.isAllVolumes() ? volumes : searchOrder;
    if (searched.empty())
    {
        reply = ERROR_VOLUME;
        return;
    }
    const bool seesHidden = signal.getRequester() == 0 || signal.isIncludeHidden();
    for (const ODF_DBVolume* volume : searched)
    {
        if (!volume->visible() && !seesHidden)
            continue;
        ODFObject_TypeBase* object = volume->FindByNumber(query.GetObjectNumber());
        if (object != nullptr)
        {
            reply = 0;
            appendHit(signal, object);
        }
        else if (signal.resultObjects().empty())
            reply = ODF_DBVolume::ERROR_NOT_FOUND;
    }
}

int32_t ODF_Device::Transaction_ObjectDefinition(ODF_Signal_ObjectDefinition& signal)
{
    const auto objectNumber = static_cast<uint32_t>(++objectNumberCounter);
    signal.report().clear();
    TRACE_STREAM(ODF_DeviceScope(), 1, "ODF_Device::Transaction_ObjectDefinition:");
    if (signal.getDbVolume().empty())
        signal.setDbVolume("user");
    int32_t reply = 0;
    ODF_DBVolume* volume = FindVolume(signal.getDbVolume(), reply);
    if (volume != nullptr && !MayWrite(signal.getRequester(), *volume))
        reply = ODF_DBVolume::ERROR_ACCESS;
    if (reply == 0)
    {
        signal.setObjectNumber(static_cast<int32_t>(objectNumber));
        ODFObject_TypeBase* object = signal.isFromJSON() ? CreateFromJson(signal, volume->name(), objectNumber, reply)
                                                         : CreateFromCopy(signal, volume->name(), objectNumber);
        if (object != nullptr && reply == 0)
        {
            object->SetVolume(volume->name(), static_cast<uint32_t>(volume->index()));
            reply = volume->Insert(object);
            if (reply == ODF_DBVolume::ERROR_DUPLICATE && signal.isOverwrite())
            {
                (void)volume->RemoveByName(object->identity().GetNameKey());
                reply = volume->Insert(object);
            }
            if (reply == 0)
            {
                CheckAndNotifyAllSubscribers();
                if (signal.raisesEvents())
                    RaiseEvent(EVENT_DEFINED, objectNumber);
                object = nullptr;
            }
        }
        delete object;
    }
    TRACE_STREAM(ODF_DeviceScope(), 1, "ODF_Device::Transaction_ObjectDefinition: replyCode " << reply);
    return reply;
}

ODFObject_TypeBase* ODF_Device::CreateFromJson(ODF_Signal_ObjectDefinition& signal, const std::string& volume,
                                               uint32_t objectNumber, int32_t& reply)
{
    ODF_JsonReader reader;
    for (const std::string& piece : signal.jsonText())
        reader.AddPiece(piece);
    const bool parsed = reader.Parse();
    signal.jsonText() = reader.pieces();
    ODFObject_TypeBase* object = nullptr;
    if (parsed)
    {
        // One root node for the identity and the data, so that its check of unknown members sees both.
        ODF_JsonNode root(reader);
        const ODF_ObjectIdentity identity = signal.isIdentityFromJSON()
                                                ? ODF_ObjectIdentity::FromJson(root)
                                                : ODF_ObjectIdentity("", signal.getNameKey(), signal.getTypeName());
        const auto type = types.find(identity.GetTypeName());
        if (!validNameKey(identity.GetNameKey()))
            reply = ERROR_NAME_KEY;
        else if (type == types.end())
            reply = ERROR_TYPE_NOT_REGISTERED;
        if (reply != 0)
            root.DisableUnknownKeyCheck();
        else
        {
            object = type->second->factory()(identity.GetNameKey(), identity.GetUserCookie(), objectNumber);
            object->PopulateFromDefinition(root, identity);
            CAVariant data;
            object->ContributeToVariant(data);
            object->SetChecksum(data.Checksum(0));
            TRACE_STREAM(ODF_DeviceScope(), 1,
                         "create from JSON: " << volume << ", " << identity.GetNameKey() << ", "
                                              << object->identity().GetTypeName() << ", " << identity.GetUserCookie()
                                              << ", " << objectNumber);
        }
    }
    if (reply == 0)
        reply = reader.firstErrorCode();
    appendReports(reader.errors(), signal.report());
    appendReports(reader.warnings(), signal.report());
    for (const std::string& report : signal.report())
        TRACE_STREAM(ODF_DeviceScope(), 1, report);
    return object;
}

ODFObject_TypeBase* ODF_Device::CreateFromCopy(const ODF_Signal_ObjectDefinition& signal, const std::string& volume,
                                               uint32_t objectNumber) const
{
    ODFObject_TypeBase* object = signal.getSourceObject()->Clone();
    object->SetObjectId(0, objectNumber);
    TRACE_STREAM(ODF_DeviceScope(), 1,
                 "create from copy: " << volume << ", " << object->identity().GetNameKey() << ", "
                                      << object->identity().GetTypeName() << ", " << objectNumber);
    return object;
}

void ODF_Device::RaiseEvent(int32_t event, uint32_t objectNumber) const
{
    if (isHosting)
        EventController::sendEventToGroup(EVENT_GROUP, 'I', event, static_cast<int32_t>(objectNumber), 0, 0);
    else
        EventController::sendEvent('I', event, static_cast<int32_t>(objectNumber));
}

int32_t ODF_Device::Transaction_ObjectQuery(ODF_Signal_ObjectQuery& signal)
{
    TRACE_STREAM(ODF_DeviceScope(), 1, "ODF_Device::Transaction_ObjectQuery:");
    if (signal.hasObject())
    {
        PANIC(ODF_ObjectSlot::SLOT_FULL);
        return ODF_DBVolume::ERROR_NOT_FOUND;
    }
    int32_t reply = ODF_DBVolume::ERROR_NOT_FOUND;
    if (!signal.getNameKey().empty())
    {
        ODF_ObjectIdentity wanted(signal.getDbVolume(), signal.getNameKey());
        wanted.SetObjectId(signal.getVolumeIndex(), signal.getObjectNumber());
        SignalHandle<ODF_Signal_DBQuery> query = newQuery(wanted, 0);
        (void)Transaction_DBQuery(*query);
        if (!query->resultObjects().empty())
        {
            signal.setResultIdentity(query->resultIdentities().front());
            signal.SetObjectRef(query->resultObjects().front()->Clone());
            reply = 0;
            TRACE_STREAM(ODF_DeviceScope(), 1, "result:");
            TRACE_STREAM(ODF_DeviceScope(), 1, signal.getResultIdentity().ToJSONText());
        }
    }
    TRACE_STREAM(ODF_DeviceScope(), 1, "ODF_Device::Transaction_ObjectQuery replyCode: " << reply);
    return reply;
}

int32_t ODF_Device::Transaction_DBDelete(ODF_Signal_DBDelete& signal)
{
    TRACE_STREAM(ODF_DeviceScope(), 1, "ODF_Device::Transaction_DBDelete:");
    int32_t reply = ODF_DBVolume::ERROR_NOT_FOUND;
    signal.deleted().clear();
    SignalHandle<ODF_Signal_DBQuery> query = newQuery(signal.getQuery(), signal.getRequester());
    query->setSelection(signal);
    (void)Transaction_DBQuery(*query);
    TRACE_STREAM(ODF_DeviceScope(), 1, "deleting:");
    for (const ODF_ObjectIdentity& hit : query->resultIdentities())
        TRACE_STREAM(ODF_DeviceScope(), 1, hit.ToJSONText());
    for (const ODF_ObjectIdentity& hit : query->resultIdentities())
    {
        ODF_DBVolume* volume = VolumeByIndex(hit.GetVolumeIndex(), reply);
        if (volume == nullptr)
            break;
        if (!MayWrite(signal.getRequester(), *volume))
        {
            reply = ODF_DBVolume::ERROR_ACCESS;
            break;
        }
        reply = volume->RemoveByName(hit.GetNameKey());
        if (reply != 0)
            break;
        signal.deleted().push_back(hit);
        CheckAndNotifyAllSubscribers();
        if (signal.raisesEvents())
            RaiseEvent(EVENT_DELETED, hit.GetObjectNumber());
    }
    TRACE_STREAM(ODF_DeviceScope(), 1, "ODF_Device::Transaction_DBDelete replyCode: " << reply);
    return reply;
}

int32_t ODF_Device::Transaction_UpdateSubscription(ODF_Signal_UpdateSubscription& signal)
{
    TRACE_STREAM(ODF_DeviceScope(), 1, "ODF_Device::Transaction_UpdateSubscription:");
    const ODF_Signal_UpdateSubscription::Request& request = signal.request();
    ODF_SubscriptionKey key{0, signal.getSender(), request.subscriber, request.cookie, request.query};
    auto found = subscriptions.find(key);
    if (request.subscribe)
    {
        if (found == subscriptions.end())
        {
            key.subscriptionId = ++subscriptionIdCounter;
            found = subscriptions.emplace(key, ODF_ObjectIdentity()).first;
            TRACE_STREAM(ODF_DeviceScope(), 1, " created " << SubscriptionText(found->first, false));
        }
        else
            TRACE_STREAM(ODF_DeviceScope(), 1, " already set " << SubscriptionText(found->first, false));
        signal.setSubscriptionId(found->first.subscriptionId);
        if (request.notifyNow)
            CheckAndNotifySubscriber(found->first);
    }
    else if (found != subscriptions.end())
    {
        signal.setSubscriptionId(found->first.subscriptionId);
        TRACE_STREAM(ODF_DeviceScope(), 1, " deleted " << SubscriptionText(found->first, false));
        subscriptions.erase(found);
    }
    else
        TRACE_STREAM(ODF_DeviceScope(), 1, " can't delete " << SubscriptionText(key, false));
    TRACE_STREAM(ODF_DeviceScope(), 1, "ODF_Device::Transaction_UpdateSubscription replyCode: " << 0);
    return 0;
}

void ODF_Device::CheckAndNotifyAllSubscribers()
{
    for (const auto& [subscription, lastResult] : subscriptions)
        CheckAndNotifySubscriber(subscription);
}

void ODF_Device::CheckAndNotifySubscriber(const ODF_SubscriptionKey& subscription)
{
    const auto found = subscriptions.find(subscription);
    if (found == subscriptions.end())
        return;
    SignalHandle<ODF_Signal_DBQuery> query = newQuery(subscription.query, 0);
    (void)Transaction_DBQuery(*query);
    const bool hit = !query->resultObjects().empty();
    const ODF_ObjectIdentity result = hit ? query->resultIdentities().front() : ODF_ObjectIdentity();
    if (result == found->second)
    {
        TRACE_STREAM(ODF_DeviceScope(), 1, SubscriptionText(found->first, false) << " unchanged: " << result.ToJSONText());
        return;
    }
    found->second = result;
    TRACE_STREAM(ODF_DeviceScope(), 1, SubscriptionText(found->first, false) << " CHANGED: " << result.ToJSONText());
    auto* update = new ODF_Signal_ObjectSubscriptionUpdate(found->first.subscriptionId, subscription.query, result);
    if (hit)
        update->SetObjectRef(query->resultObjects().front()->Clone());
    if (found->first.clientAddress != 0)
        update->setConsumer(SigConsumer::fromHandle(found->first.clientAddress));
    OSUtil::Send(update, found->first.clientPid);
}

std::string ODF_Device::SubscriptionText(const ODF_SubscriptionKey& subscription, bool withResult) const
{
    char address[16];
    std::snprintf(address, sizeof(address), "0x%08x", subscription.clientAddress);
    std::string text = " subscription ID=" + std::to_string(subscription.subscriptionId) +
                       ", client PID=" + std::to_string(subscription.clientPid) + " (addr=" + address + ")" +
                       ", aux subscriberID=" + std::to_string(subscription.cookie) +
                       ", query=" + subscription.query.ToJSONText();
    if (withResult)
    {
        const auto found = subscriptions.find(subscription);
        text += ", result=" + (found != subscriptions.end() ? found->second : ODF_ObjectIdentity()).ToJSONText();
    }
    return text;
}

void ODF_Device::printSubscriptions() const
{
    TRACE_FORCE_STREAM("ODF_Device::printSubscriptions():");
    for (const auto& [subscription, lastResult] : subscriptions)
        TRACE_FORCE_STREAM(SubscriptionText(subscription, true));
}
