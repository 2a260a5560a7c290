#pragma once

#include "ODF_LocationAddress.h"
#include "OpSeqDeviceGeneric.h"
#include "PelkoFracTubing.h"
#include "TransportPosState.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DiagBuffer;
class DiagCounter;
class FractionCollectionHWIFSig;
class OpSeqAction;
class PelkoFCAutomationAction;
class PFCAA_FractionEnd;
class PFCAA_FractionStart;
class PFCAA_LockTray;
class PFCAA_TransportAllocation;
class PFCAA_TransportToPosition;

// The hardware side of the fraction collection in the fraction-collector module, one per program and
// hosted by the module main "PelkoFracColMain" (one channel, not lockable). The fraction collection's
// requests that the host hands it become actions of its own (PFCAA_...), which run jobs of the robot's
// concurrent transport (switch the fraction valve, move the valve tool) or of its bed control (lock a
// drawer); the request goes back with the action's reply when the action ends. It tells the collection
// where the valve is after moves that others caused, moves the valve for the "OBFC:TO:" commands and the
// module's service mode, and owns the fraction tubing ("OBFC:TUBING?", "~OBFC:TUBING:IGNORE"). Each
// request and answer goes into the host's request log, each finished action into "PelkoFC_Actions".
// Runs its handlers on the host's thread.
class PelkoFCAutomationDevice : public OpSeqDeviceGeneric
{
public:
    static constexpr const char* NAME = "PelkoFCAutomationDevice";
    static constexpr int32_t TOKEN_TUBING_QUERY = 17201;
    static constexpr int32_t TOKEN_TUBING_IGNORE = 17202;
    static constexpr int32_t TOKEN_TO_HOME = 17300;
    static constexpr int32_t TOKEN_TO_WASTE = 17301;
    static constexpr int32_t TOKEN_TO_PARK = 17302;
    static constexpr int32_t TOKEN_TO_POS = 17303;
    static constexpr int32_t REPLY_TUBING_INVALID = 38020;
    static constexpr int32_t SECONDARY_NUMBER = 38100;
    static constexpr int32_t REPLY_RUN_ACTIVE = 101;
    static constexpr int32_t EVENT_SERVICE_ACTIVE = 138;
    static constexpr int32_t EVENT_SERVICE_DONE = 139;
    // The device as a client of the robot's concurrent transport, in the fraction collector's group.
    static constexpr const char* CLIENT_NAME = "FracCol_Automation";
    static constexpr int32_t CLIENT_EC_GROUP = 4;

    // A functional position of the fraction collection: its alias location, its id and the transport
    // target that the alias stands for.
    struct FunctionalPosition
    {
        ODF_LocationAddress alias;
        int32_t id;
        TransportPosState target;
    };

    // The program's device, made on first use.
    static PelkoFCAutomationDevice& instance();

    PelkoFCAutomationDevice();
    ~PelkoFCAutomationDevice() override;
    PelkoFCAutomationDevice(const PelkoFCAutomationDevice&) = delete;
    PelkoFCAutomationDevice& operator=(const PelkoFCAutomationDevice&) = delete;

    bool handleTotabSignal(TotabSignal* signal) override;
    bool handleListSignal(ListSignal* signal) override;
    void handleTagEventSig(TagEventSig* signal) override;
    void handleTagDataCmdSig(TagDataCmdSig* signal) override;
    void handleEvent(EventSignal* signal) override;
    void initPhase1(InitSignal* signal) override;
    void initPhase2(InitSignal* signal) override;
    void initPhase5(InitSignal* signal) override;
    void deinitPhase5(DeInitSignal* signal) override;
    void abortStart() override;
    void abortDone() override;
    void doAction(uint32_t channel, bool abortRequested) override;
    void finishAction(int32_t resultCode, uint32_t channel) override;
    // The transport's position reports and the shell's calls; every other signal goes to the base.
    void receiveSignal(SigBase* signal) override;

    // A request of the fraction collection: taken over and answered when its work is done (or at once).
    void sigHandler(FractionCollectionHWIFSig* request);
    // The device's handler of actions stays visible beside it.
    using OpSeqDeviceGeneric::sigHandler;
    // The host's request log "PelkoFC_IF_Sigs" (not owned; null: none).
    void setRequestLog(DiagBuffer* log) { requestLog = log; }
    // A line (sigType, direction, SigId) of the request log.
    void logRequest(int32_t sigType, const char* direction, int32_t sigId);

    // The state text of "DevFCA_State()".
    std::string stateText() const;
    // The transport target that an alias location of the fraction collection stands for.
    TransportPosState targetOf(const ODF_LocationAddress& alias) const;
    PelkoFracTubing& getTubing() { return tubing; }
    bool isValveInCollectPosition() const { return valveInCollectPosition != 0; }

private:
    void actionTransportToPosition(PFCAA_TransportToPosition& action, uint32_t channel);
    void actionFractionStart(PFCAA_FractionStart& action, uint32_t channel);
    void actionFractionEnd(PFCAA_FractionEnd& action, uint32_t channel);
    void actionLockTray(PFCAA_LockTray& action, uint32_t channel);
    void actionTransportAllocation(PFCAA_TransportAllocation& action, uint32_t channel);
    void finalizeContainedSignal(PelkoFCAutomationAction& action);
    void updatePositionChangeToGFC(const TransportPosState& position, bool notify);
    // The reply of the sub-action that came back on the channel.
    int32_t returnedReply(uint32_t channel);
    // The service moves: the command's or event's locked move of the valve tool.
    bool commandMove(TotabSignal* signal);
    void executeLockedMove(OpSeqAction* move, const char* name, int32_t firstEvent, SigBase* replySignal);
    void moveTo(int32_t posState, int32_t tool, const char* name, int32_t firstEvent, SigBase* replySignal);

    std::unique_ptr<DiagBuffer> actionsLog;
    int32_t collectionPid = -1;
    FunctionalPosition home;
    FunctionalPosition waste;
    FunctionalPosition rinse;
    FunctionalPosition delaySensor;
    std::vector<int32_t> allocationHandles;
    ODF_LocationAddress aliasPosition;
    TransportPosState requestedPosition;
    TransportPosState physicalPosition;
    uint8_t valveInCollectPosition = 0;
    ODF_LocationAddress invalidLocation;
    ODF_LocationAddress bedHomeLocation;
    ODF_LocationAddress lastReportedLocation;
    DiagBuffer* requestLog = nullptr;
    PelkoFracTubing tubing;
    uint8_t serviceModeActive = 0;
    std::unique_ptr<DiagCounter> valveCounter;
    FractionCollectionHWIFSig* currentRequest = nullptr;
};
