#pragma once

#include "Mutex.h"
#include "ODF_ObjectIdentity.h"
#include "SigConsumer.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class ODF_LocalObjectContainer;
class ODF_Signal_UpdateSubscription;

// The program's one list of local object containers, which numbers them for the debug shell, and their
// subscriptions with the object-definition device: the proxy is the consumer of the updates the device
// sends, and hands each to the container that subscribed. One lock guards the list and the tables; it is
// held while they (or, for the debug shell and the containers' own changes, a container) are read or
// changed, never while waiting for the device. Any thread may call it; Subscribe and UnsubscribeAll wait
// in the calling process for the device's answers.
class ODF_LocalObjectProxy : public SigConsumer
{
public:
    static ODF_LocalObjectProxy& Instance();

    void AddContainer(ODF_LocalObjectContainer* container);
    // Ends the container's subscriptions, then takes it out of the list.
    void RemoveContainer(ODF_LocalObjectContainer* container);
    std::string ListText();
    // The state texts of the containers whose LOCID lies from locIdStart to locIdEnd (negative: to
    // locIdStart), each after a newline.
    std::string StateText(int32_t locIdStart, int32_t locIdEnd, bool verbose);
    void SetEmulateEmptyEntryOnNextWakeup(int32_t locIdStart, int32_t locIdEnd, bool value);

    int32_t Subscribe(const ODF_ObjectIdentity& keys, ODF_LocalObjectContainer* container);
    // The last subscription id removed, 0 when the container had none.
    int32_t UnsubscribeAll(ODF_LocalObjectContainer* container);
    // Hands an update to the container that holds its subscription; deletes the signal; answers 0.
    int32_t handleSignal(SigBase* signal);
    // The route of the updates: handled, freed and so always taken.
    bool consume(SigBase* signal) override;

    // The lock around every container access of the debug shell and the containers' own changes. Its
    // holder may take it again in another function.
    RecursiveMutex& lock() RETURN_CAPABILITY(mutex) { return mutex; }

private:
    ODF_LocalObjectProxy() = default;
    // Sends the (un)subscription for the container to the device and waits for its answer, the id.
    int32_t sendSubscription(const ODF_ObjectIdentity& keys, ODF_LocalObjectContainer* container, bool subscribe);
    // The containers of the range, in list order.
    std::vector<ODF_LocalObjectContainer*> inRange(int32_t locIdStart, int32_t locIdEnd) REQUIRES(mutex);

    RecursiveMutex mutex;
    std::vector<ODF_LocalObjectContainer*> containers GUARDED_BY(mutex);
    std::map<int32_t, ODF_LocalObjectContainer*> subscriptionOwners GUARDED_BY(mutex);
    std::map<int32_t, ODF_ObjectIdentity> subscriptionTable GUARDED_BY(mutex);
};
