#pragma once

#include "ODF_DBVolumeDescriptor.h"
#include "ODF_ObjectIdentity.h"
#include "ODF_SubscriptionKey.h"
#include "OpSeqDeviceGeneric.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

class ODFObject_TypeBase;
class ODF_Action;
class ODF_DBVolume;
class ODF_Signal_DBDelete;
class ODF_Signal_DBQuery;
class ODF_Signal_InternalObjDefDone;
class ODF_Signal_List;
class ODF_Signal_ObjectDefinition;
class ODF_Signal_ObjectQuery;
class ODF_Signal_UpdateSubscription;
class ODF_TypeDescriptor;

// The typed-object database of a module: objects read from JSON (or copied) in prioritised volumes,
// the transactions that define, find, delete and subscribe to them, the notification of subscribers when
// the first hit of their query changes, the events of created and deleted objects, the barrier that
// closes the definition phase in INIT phase 6, and the commands and listings of controllers. It lives in
// an object-definition factory process and runs on that process's thread only, so its tables need no
// lock; what it hands out (query results, updates) are copies.
class ODF_Device : public OpSeqDeviceGeneric
{
public:
    static constexpr int32_t ERROR_TYPE_NOT_REGISTERED = 30500;
    static constexpr int32_t ERROR_NO_OPEN_DEFINITION = 30502;
    static constexpr int32_t ERROR_NAME_KEY = 30505;
    static constexpr int32_t ERROR_VOLUME = 30521;
    static constexpr int32_t ERROR_NO_TEST_OBJECT = 30570;
    static constexpr int32_t ERROR_TEST_CODE = 30571;
    static constexpr int32_t EVENT_DEFINED = 30500;
    static constexpr int32_t EVENT_DELETED = 30501;
    // The longest name key a definition may give.
    static constexpr size_t MAX_NAME_KEY = 80;
    // The most command units whose definitions are kept.
    static constexpr size_t MAX_COMMAND_UNITS = 10;
    // The longest text an open definition collects, so that a controller cannot grow the program's memory
    // without bound; the piece that would pass it is refused with the JSON error.
    static constexpr size_t MAX_OPEN_TEXT = 64 * 1024;

    explicit ODF_Device(bool isHosting);
    ~ODF_Device() override;

    // The device of the calling block, else the hosting one (panics when there is none).
    static ODF_Device* Instance();

    void RegisterVolume(const ODF_DBVolumeDescriptor& descriptor);
    // The volume of that name (lower-cased); null and reply 30521 when there is none.
    ODF_DBVolume* FindVolume(const std::string& name, int32_t& reply) const;
    ODF_DBVolume* VolumeByIndex(uint32_t index, int32_t& reply) const;
    // Enters a type (lower-cased name); false when the name is taken.
    bool RegisterType(const ODF_TypeDescriptor* descriptor);
    bool IsInitPhaseClosed() const { return initPhaseClosed; }

    // The transactions: each fills its signal's results and answers the reply code.
    int32_t Transaction_ObjectDefinition(ODF_Signal_ObjectDefinition& signal);
    int32_t Transaction_DBQuery(ODF_Signal_DBQuery& signal);
    int32_t Transaction_ObjectQuery(ODF_Signal_ObjectQuery& signal);
    int32_t Transaction_DBDelete(ODF_Signal_DBDelete& signal);
    int32_t Transaction_UpdateSubscription(ODF_Signal_UpdateSubscription& signal);
    // The transaction of the signal's class (a listing included); 0 for any other action.
    int32_t RunTransaction(ODF_Action& action);

    // The init-phase barrier for a signal that came by the direct route; it answers or keeps the signal.
    void HandleInternalObjDefDone(ODF_Signal_InternalObjDefDone* signal);

    void CheckAndNotifyAllSubscribers();
    void CheckAndNotifySubscriber(const ODF_SubscriptionKey& subscription);
    // The subscription for traces; withResult adds its last result.
    std::string SubscriptionText(const ODF_SubscriptionKey& subscription, bool withResult) const;
    void printSubscriptions() const;
    // Ages the command units when one opens a definition; the oldest of more than ten is forgotten.
    void TouchCommandUnit(int32_t commandUnit);

    // The commands of controllers (the device keeps and answers them).
    bool handleTotabSignal(TotabSignal* signal) override;
    void handleEvent(EventSignal* signal) override;
    void abortStart() override;
    void abortDone() override;
    void doAction(uint32_t channel, bool abortRequested) override;
    // Stores the reply, answers a waiting command or listing, then returns the action.
    void finishAction(int32_t resultCode, uint32_t channel) override;
    void initPhase6(InitSignal* signal) override;
    void deinitPhase1(DeInitSignal* signal) override;
    void deinitPhase6(DeInitSignal* signal) override;

    // The open and closed definitions of a command unit (null when it has none); for tests and traces.
    const ODF_Signal_ObjectDefinition* PendingDefinition(int32_t commandUnit) const;
    const ODF_Signal_ObjectDefinition* ClosedDefinition(int32_t commandUnit) const;

private:
    // The volumes a query by texts searches; false with 30521 when there is none.
    bool VolumesToSearch(const ODF_Signal_DBQuery& query, std::vector<ODF_DBVolume*>& searched) const;
    void QueryByTexts(ODF_Signal_DBQuery& signal, int32_t& reply) const;
    void QueryByObjectId(ODF_Signal_DBQuery& signal, int32_t& reply) const;
    // The new object of a definition from JSON or from its source; null with the reply when it fails.
    ODFObject_TypeBase* CreateFromJson(ODF_Signal_ObjectDefinition& signal, const std::string& volume,
                                       uint32_t objectNumber, int32_t& reply);
    ODFObject_TypeBase* CreateFromCopy(const ODF_Signal_ObjectDefinition& signal, const std::string& volume,
                                       uint32_t objectNumber) const;
    // Whether an external requester may write into the volume.
    static bool MayWrite(int32_t requester, const ODF_DBVolume& volume);
    // Event 30500 or 30501 for the object, to group 1 from the hosting device, else to the own block.
    void RaiseEvent(int32_t event, uint32_t objectNumber) const;
    void CloseInitPhase();

    // The commands, each answering the signal or handing it to an action.
    void CommandNew(TotabSignal* signal);
    void CommandAddJson(TotabSignal* signal);
    void CommandClose(TotabSignal* signal);
    void CommandDelete(TotabSignal* signal);
    void CommandLoad(TotabSignal* signal);
    void CommandTest(TotabSignal* signal);
    void CommandCancel(TotabSignal* signal);
    // Executes the action to the device itself, with the command answered when it finishes.
    void ExecuteForCommand(ODF_Action* action, TotabSignal* signal);
    // The answer of a command whose action finished.
    void AnswerCommand(ODF_Action& action, int32_t reply);
    void LoadTestObject(ODF_Signal_ObjectQuery& query, int32_t reply);
    // The lines of a listing.
    void BuildListing(ODF_Signal_List& signal);
    void ListObjects(ODF_Signal_List& signal, bool hidden, bool withData);
    void ListReport(ODF_Signal_List& signal) const;
    void DropDefinitions(int32_t commandUnit);

    bool isHosting;
    bool initPhaseClosed = false;
    std::vector<ODF_DBVolume*> volumes;
    std::vector<ODF_DBVolume*> searchOrder;
    std::map<std::string, const ODF_TypeDescriptor*> types;
    std::map<int32_t, ODF_Signal_ObjectDefinition*> pendingDefinitions;
    std::map<int32_t, ODF_Signal_ObjectDefinition*> closedDefinitions;
    std::map<int32_t, uint32_t> commandUnitAges;
    std::list<ODF_Signal_InternalObjDefDone*> deferredDefDone;
    std::map<ODF_SubscriptionKey, ODF_ObjectIdentity> subscriptions;
    ODFObject_TypeBase* testObject = nullptr;
};
