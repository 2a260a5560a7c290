#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ExternalTriggerSources.h"
#include "FractionCollectionCluster.h"
#include "FractionCollectionHWInterface.h"
#include "FC_ForbiddenReserved.h"
#include "FractionCollectionPosition.h"
#include "FractionCollectionPositions.h"
#include "FractionCollectorSettings.h"
#include "ForbResvPosLists.h"
#include "FractionTriggerMap.h"
#include "SigConsumer.h"
#include "SignalHandle.h"

class DiagBuffer;
class FractionCollectionFixedOrders;
class FractionCollectionPurgeSig;
class FCClusterBroadcastSig;
class FractionBeginSig;
class FractionDataRecord;
class RinseNeedleDataRecord;
class FractionEndSig;
class FractionLockTraySig;
class FractionSetPositionSig;
class RawDataTimeStamp;
class RawDataTimeStampSignal;
class FractionCollectionHWIFSig;
class FractionTrigger;
class GPIOParametersComplete;
class InitSignal;
class IntervalTimer;
class ListSignal;
class PeakDetectorParamsComplete;
class RemoteClientClosedSig;
class RemoteClientOpenSig;
class SyncSignal;
class TimePatternSig;
class TotabSignal;
class TraceScope;
class TriggerModeComplete;
struct RemoteConnectionInfo;

// The generic fraction-collection device of a block: the whole state of the collector (settings, run
// state, triggers, positions, cluster membership, external trigger sources, hardware requests), driven
// by the signals its fraction-collection process hands to it and by its own 20 ms timer, whose expiries
// it takes as their consumer. The timer rests while no trigger is listed and no rinse wait runs, since
// its ticks would do nothing; a trigger or a wait resumes it, and it expires on the tick it would have
// expired on without the rest. Made at the process's thread start and deleted at its thread end; only
// that thread touches it (whether the timer rests may be read from any).
class DeviceFractionCollection : public SigConsumer
{
public:
    static constexpr uint32_t TIMER_PERIOD_MS = 20;
    static constexpr int32_t FC_NOT_COLLECTING = 0;
    // The non-volatile blocks of the reserved and of the forbidden lists in a module core, their size.
    static constexpr int32_t MODULE_CORE_LIST_BLOCKS = 3;
    static constexpr uint32_t LIST_BLOCK_SIZE = 120;

    // The device's trace scope, shared by its source files (a scope name stands for one scope only).
    static TraceScope& traceScope();
    // The trigger execution's trace scope "FractionCollectionExecTrigger", likewise shared.
    static TraceScope& execTriggerScope();

    DeviceFractionCollection();
    ~DeviceFractionCollection() override;
    DeviceFractionCollection(const DeviceFractionCollection&) = delete;
    DeviceFractionCollection& operator=(const DeviceFractionCollection&) = delete;

    // The cyclic timer's expiries (deleted here); other signals are not the device's.
    bool consume(SigBase* signal) override;

    void initPhase1(InitSignal* signal);
    void initPhase2(InitSignal* signal, int32_t timeBase);
    void initPhase6();
    void deinitPhase1();
    void deinitPhase5();
    void abortBegin();
    void abortDone();

    // The run timer's run time, seconds.
    double getRunTime() const;
    void setCollectingState(int32_t state, FractionTrigger* trigger);
    // moduleId + "; PID: 0x" + the pid in eight hexadecimal digits + "\n".
    std::string identificationText() const;

    // The hardware side and the bed-configuration partner, once known.
    void setHWPid(int32_t pid);
    void setConfigPartnerPid(int32_t pid);
    // The hardware side's reports (the caller keeps and deletes them).
    void handleHWReady(FractionCollectionHWIFSig* signal);
    void handleDelaySensorConfig(FractionCollectionHWIFSig* signal);
    // A new base number of the three raw-data sources, which are then named to the raw-data manager.
    void handleFractionDataConfig(FractionCollectionHWIFSig* signal);
    void handleBedConfiguration(FractionCollectionHWIFSig* signal);
    // A request that came back from the hardware side (deleted here).
    void acknowledgeRequest(FractionCollectionHWIFSig* signal);
    // A request of this device's own process (the cluster's activity switch), queued.
    void queueActivityRequest(FractionCollectionHWIFSig* signal);
    // A trigger for the list of triggers to execute (taken).
    void pushTrigger(FractionTrigger* trigger);
    // Whether the cyclic timer rests (nothing for its ticks to do).
    bool cyclicTimerRests() const { return cyclicTimerResting.load(std::memory_order_relaxed); }
    void setCalibrationRunning(bool running) { calibrationRunning = running ? 1 : 0; }
    bool isInRun() const { return inRun != 0; }
    void setInRun(bool running) { inRun = running ? 1 : 0; }
    int32_t getFractionCounter() const { return fractionCounter; }
    int32_t getRecoveryMode() const { return recoveryMode; }

    // The remote services this device is a client of, registered with the block's remote-client
    // administration at INIT (none: -1).
    void registerRemoteServices(int32_t remoteClientAdminPid);
    // The administration's request to set up a client of a service (service, server and optional index
    // in the arguments): 0 accepted, else the refusal's code.
    int32_t clientRequestToSetupRemoteServer(TotabSignal& request);
    // A client connection opened or closed (rsid 0: the service has no server left).
    void clientOpenRemoteServer(const RemoteClientOpenSig& opened);
    void clientCloseRemoteServer(const RemoteClientClosedSig& closed);
    // A remote client connecting to a service of this device: the cluster's answer for "FC_Cluster",
    // 3635 for any other service.
    int32_t serverConnectRemoteClient(const std::string& service, const std::string& client, uint16_t rsid);
    // An actual-flow event (µl/min): while an actual-flow server is connected a new value becomes the
    // flow in effect and goes to the repetitive-notification administration.
    void processActualFlow(double flow);
    // FRACCOL:FLOW: the configured flow, in effect while no actual-flow server is connected.
    void setConfiguredFlow(double flow);
    bool isActualFlowConnected() const { return actualFlowConnected != 0; }
    // A cluster member's begin or end of fraction; in a run the recovery trigger it asks for is pushed.
    void handleFCClusterBroadcastSig(const FCClusterBroadcastSig& broadcast);
    // The fraction counter a cluster member takes over.
    void handleFCClusterIncrementFractionCounterSig(int32_t counter);
    // Switches the first connected "CanSlaveValve" server to the position; without one nothing is sent.
    void forwardValvePosition(int32_t position);

    // The fraction execution. The executes answer the trigger's outcome: 0 handed on with the request,
    // 2 park, 3 delete; each request carries a copy of the trigger with its completion sync, a valve
    // switch the trigger itself.
    int32_t executeBeginOfFraction(FractionTrigger* trigger, int32_t state);
    int32_t executeBeginOfRecovery(FractionTrigger* trigger);
    int32_t executeEndOfFraction(FractionTrigger* trigger, uint8_t closeValve, uint8_t flag, bool& sent);
    int32_t executeEndOfRecovery(FractionTrigger* trigger, uint8_t closeValve);
    int32_t executeSwitchValve(FractionTrigger* trigger, int32_t open);
    int32_t executeSetNextPosition(FractionTrigger* trigger);
    // 0, or the failure of the next position when the cluster did not take over.
    int32_t closeValveAndMoveToNextPosition(double now, FractionTrigger* trigger);
    void executeErrorOnBeginOfFraction(int32_t error, int32_t param1, int32_t param2);
    int32_t unlockLockTrays(int32_t kind, int32_t tray, int32_t rack, int32_t unit);
    // The acknowledgements of the returned requests (the caller deletes them).
    void ackBeginOfFraction(FractionBeginSig& request);
    void ackEndOfFraction(FractionEndSig& request);
    void ackSetNextPosition(FractionSetPositionSig& request);
    void ackLockTray(FractionLockTraySig& request);
    // Before a tray configuration change (kinds 13 to 15) of a unit in use: its event 4767, and the last
    // position of the last analysis and the recovery position in use lose their place in it.
    void checkTrayChange(int32_t kind, int32_t tray, int32_t rack, int32_t unit);
    // ((tray × 100 + rack) × 100 + unit) × 10000, limited to the 32-bit range.
    static int32_t trayChangeEventParameter(int32_t tray, int32_t rack, int32_t unit);
    // "~FRACCOL:ANAENDOK": the number of fraction records not written yet. With records left, argument 1
    // keeps the command from completing (its sync is let go); argument 2 is traced.
    int32_t checkAnalysisEnd(TotabSignal& command);
    // Deletes up to two pending OVERFILL and two RECOVERY_OVERFILL triggers.
    void removePendingOverfillTriggers();
    // The trigger of the time the current position is full at the flow; none without a limit or flow.
    void createOverfillTrigger(int32_t type);
    // µl/min.
    double getFlow() const;
    void setCollectionMode(int32_t mode) { collectionMode = mode; }

    // The trigger engine: the due triggers executed one at a time (now: the run time, s).
    void processTriggerList(double now);
    void processSingleTrigger(FractionTrigger* trigger, double now);
    // "FRACCOL:TRIGGER": a manual begin (or end, as a pre-end) due now. From a host's command unit it may
    // name its trigger source (502 for an unknown one); from the time table or the sequencer it is a
    // time-table trigger and takes no name. Nothing out of a run. 0 or 502.
    int32_t doFractionCollectionTRIGGER(bool begin, bool fromHost, const std::string& sourceName);
    // The combined in-peak state of the external trigger sources.
    void combineAllExternalTriggerSources(int32_t current, bool& becameIn, bool& becameOut);
    void processCombinedStateOfAllExternalTriggerSources(double now);
    void generateTrigger_GoToStartPos(bool duringPrep);
    // Panics for a state outside 0 to 6.
    static std::string getFCCollectingString(int32_t state);
    // The liquid's travel time: true when the trigger was delayed and pushed again.
    bool doDelayTrigger(FractionTrigger* trigger, double now);
    double calculateDelayUpToValve(const FractionTrigger* trigger);
    double calculateDelayFromValveToTipOfNeedle(const FractionTrigger* trigger);
    // The delay up to the valve of a source (kind 3 a remote line, else a peak-detector set by server),
    // seconds, with its delay mode; false for a source that is not there (delay 0, mode 0).
    bool getDelayOfTriggerSource(double flow, const std::string& name, int32_t kind, double& delay, int32_t& delayMode);
    void getBiggestDelayOfAllActiveTriggerSources(double flow, double& delay, int32_t& delayMode);
    void checkForPendingEndOfFractionTrigger(FractionTrigger* begin, double now);
    // Parking while the collector is not the active member: one trigger per type, the newest kept.
    void doParkTrigger(FractionTrigger* trigger);
    void doDeleteParkedTrigger(int32_t type);
    // This collector became the active member: one parked trigger comes back, due at once.
    bool takeBackParkedTrigger();
    void handleOverfillTriggerFromOtherClusterMember();
    int32_t getCombinedExternalState() const { return combinedExternalState; }
    TriggerModeComplete& getCurrentTriggerMode() { return *triggerModeCurrent; }
    void setAdditionalDelay(double seconds) { additionalDelay = seconds; }

    // The open fraction records by record number: each waits for its raw-data time stamp and its end.
    // A record goes in with a request for its stamp (taken).
    void insertFractionRecord(std::unique_ptr<FractionDataRecord> record);
    // A stamp that came back: attached to the first open record without one, then every record that
    // has its end and its stamp is written and removed.
    void takeRawDataTimeStamp(RawDataTimeStampSignal& signal);
    // The module's preparation for a run begins or ends (events 67 and 68 of the process).
    void handleBeginPrepareSignal();
    void handleEndPrepareSignal();
    // The records not written yet.
    int32_t incompleteFractionRecords() const { return static_cast<int32_t>(fractionRecords.size()); }
    size_t incompleteRinseRecords() const { return rinseRecords.size(); }
    std::string getFractionReasonString(int32_t reason) const;

    // The texts of the shell commands.
    std::string clusterText() const;
    std::string deadVolumeText() const;
    std::string forbiddenPositionsText() const;
    std::string internalPositionsText() const;
    std::string trayConfigurationText() const;
    std::string fractionDataPointText();
    std::string triggerListText() const;

    // Positions: whether a location names an installed position (with writeBack the installed copy
    // replaces it), and the checks of a position for fractions and recovery liquid: 0 usable, 9 not in
    // the table, 10 full (or not empty), 11 reserved, 12 forbidden.
    bool doesPositionExist(const std::string& callerName, FractionCollectionPosition& position,
                           bool writeBack) const;
    bool doesUnitExist(int32_t tray, int32_t rack, int32_t unit) const;
    bool itIsAReservedPosition(const FractionCollectionPosition& position) const;
    bool itIsAForbiddenPosition(const FractionCollectionPosition& position) const;
    int32_t itIsAValidFractionPosition(FractionCollectionPosition& position, bool update) const;
    int32_t itIsAValidRecoveryPosition(FractionCollectionPosition& position, bool update, bool emptyTest) const;
    bool itIsAVolumeFreePosition(const FractionCollectionPosition& position) const;
    bool itIsAnEmptyPosition(const FractionCollectionPosition& position) const;
    // µl; 0.0 for what is not in the table.
    double getVolumePosition(const FractionCollectionPosition& position) const;
    // The unit's maximum fill, µl; -1.0 for what is not in the table.
    double getMaxFillVolumePosition(const FractionCollectionPosition& position) const;
    // The fill limit, µl, of the unit and the method's maximum fill by the maximum-fill mode; 0 no limit.
    double calculateMaxFillFromUserDefAndMethod(const FractionCollectionPosition& position) const;
    // µm: the surface offset in contact control, else the top offset.
    int32_t getCalculatedNeedlePositionOffset() const;
    void setNeedlePosition(int32_t mode, int32_t topOffsetUm, int32_t surfaceOffsetUm);
    int32_t setFractionCollectionScheme(int32_t scheme);
    int32_t setFractionCollectionFIRSTPOSITION_MODE(int32_t mode);
    // The instruction's arguments: tray, rack, unit, row and column as far as present.
    int32_t setFractionCollectionFIRSTPOSITION(const int32_t* arguments, int32_t count);
    int32_t setFractionCollectionRECOVERY_POSITION(const int32_t* arguments, int32_t count);
    void setCurrentRecoveryPosition(int32_t tray, int32_t rack, int32_t unit, int32_t row, int32_t column,
                                    int32_t kind);
    // The next position (the only lasting result of these calculations; the current position is put
    // back): 0 done, 5 no further position, 8 the unit given does not exist, 9 not in the position table,
    // 13 no recovery position. trigger may be null.
    int32_t calculateNextPosition(const FractionTrigger* trigger);
    int32_t calculateFirstPosition(const FractionTrigger* trigger);
    int32_t calculateNextFractionPosition(const FractionTrigger* trigger);
    int32_t calculateNextPositionAccordingToScheme();
    int32_t calculateFirstFractionPosition();
    int32_t calculateUserFirstPosition();
    int32_t calculateFPLAPosition();
    // The kept position (named member in the lines) as the next one when the table has it.
    int32_t takeKeptPosition(const char* function, const char* member, const FractionCollectionPosition& kept);
    int32_t calculateLPLAPlusPlusPosition();
    int32_t calculateFirstPositionOnNextRowCol();
    int32_t calculateFirstPositionOnNextUnit();
    int32_t calculateFirstPositionOnNextRack();
    int32_t calculateFirstPositionOnNextTray();
    int32_t calculateFirstInstalledPosition();
    int32_t calculateFirstPositionOnNextUnit(int32_t tray, int32_t rack, int32_t unit);
    int32_t calculateFirstPositionOnNextUnit_2(int32_t tray, int32_t rack, int32_t unit);
    int32_t calculateNextPositionInUnit(bool byColumn, bool forwards, bool serpentine);
    int32_t calcNextPosSpecialForVardometa();
    int32_t calculateFirstRecoveryPosition();
    int32_t calculateNextRecoveryPosition(const FractionTrigger* trigger);
    int32_t setNextPositionToHome();
    int32_t setNextPositionToRinse();
    int32_t setNextPositionToWaste();
    int32_t setNextPositionToDelaySensor();
    // Out of positions during a calculation: the flag of the kind, the home position, the cluster's
    // hand-over and the error; the action (0 error, handled here; 1 waste; 2 use recovery; 3 nothing).
    int32_t handleOutOfPositions(const FractionTrigger* trigger, int32_t positionKind);
    int32_t getOutOfPositionsAction(bool preparing, int32_t positionKind) const;
    int32_t setFractionCollectionOUTOFPOSITIONS(int32_t value);
    int32_t setFractionCollectionOUTOFPOSITIONS_PREPARE(int32_t value);
    int32_t setFractionCollectionRECOVERY_OUTOFPOSITIONS(int32_t value);
    void setRecoveryMode(int32_t value) { recoveryMode = value; }
    void setRecoveryOverfill(int32_t value) { recoveryOverfill = value; }
    // The special fill orders and their rule, made at INIT phase 6.
    void buildFixedOrders();
    // The error that the next begin of a fraction reports (error 0: none).
    struct PendingError
    {
        int32_t error = 0;
        int32_t trigType = 0;
        int32_t parameter = 0;
    };
    void setErrorOnNextBeginOfFraction(int32_t error, int32_t trigType, int32_t parameter);
    const PendingError& getErrorOnNextBeginOfFraction() const { return pendingError; }
    bool isOutOfPositions(int32_t positionKind) const;
    // Where the acknowledgements of the moves and fractions leave the collector.
    void setCurrentPosition(const FractionCollectionPosition& position) { mCurrPosition = position; }
    void setLPLAPosition(const FractionCollectionPosition& position) { mLPLAPosition = position; }
    void setFPLAPosition(const FractionCollectionPosition& position) { mFPLAPosition = position; }
    void setRinseReturnPosition(const FractionCollectionPosition& position) { mRinseReturnPosition = position; }
    const FractionCollectionPosition& getNextPosition() const { return mNextPosition; }
    const FractionCollectionPosition& getStartPosition() const { return mStartPosition; }

    // The label and the installed position's text, or "is not real: " and the location's numbers.
    std::string positionText(const std::string& label, const FractionCollectionPosition& position) const;
    std::string printInternalPositions() const;
    const FractionCollectionPosition& getCurrentPosition() const { return mCurrPosition; }
    const FractionCollectionPosition& getUserFirstPosition() const { return mUserFirstPosition; }
    const FractionCollectionPosition& getRecoveryFirstPosition() const { return mRecoveryFirstPosition; }
    const FractionCollectionPosition& getCurrentRecoveryPosition() const { return mCurrentRecoveryPosition; }
    int32_t getFractionCollectionScheme() const { return scheme; }
    int32_t getFirstPositionMode() const { return firstPositionMode; }
    ForbResvPosLists& getReservedLists() { return reservedLists; }
    ForbResvPosLists& getForbiddenLists() { return forbiddenLists; }

    bool isStarted() const { return started != 0; }
    bool isCalibrationRunning() const { return calibrationRunning != 0; }
    int32_t getCollectingState() const { return collectingState; }
    double getDeadVolumeSensorToValve() const { return deadVolumeSensorToValve; }
    double getDeadVolumeValveToTip() const { return deadVolumeValveToTip; }
    double getCancelAdvance() const { return cancelAdvance; }
    bool isRinsingPossible() const { return mRinsingPossibleOnThisModule != 0; }
    bool isPurgePossible() const { return mPurgePossibleOnThisModule != 0; }
    uint16_t getRawDataSource(int32_t index) const { return rawDataSources[index]; }
    FractionCollectionHWInterface& getHWInterface() { return hwInterface; }
    FractionTriggerMap& getExecuteTriggers() { return executeTriggers; }
    FractionCollectionPositions& getPositions() { return positions; }
    FractionCollectionCluster& getCluster() { return cluster; }
    FractionCollectorSettings& getCollectorSettings() { return collector; }
    FractionTriggerMap& getParkedTriggers() { return parkedTriggers; }
    const std::vector<int32_t>& getReservedBlocks() const { return reservedBlocks; }
    const std::vector<int32_t>& getForbiddenBlocks() const { return forbiddenBlocks; }

    // The settings, queries and lists of the command set. Each setter answers its reply code: 0 done,
    // 502 value refused, 851 not during an analysis, 3810 invalid position; setters trace real changes.
    bool isInAnalysis() const { return analysisActive != 0; }
    void setInAnalysis(bool active) { analysisActive = active ? 1 : 0; }
    // The run timer's run time, or the last one it gave when that is 0.
    double getDeviceRunTime();
    int32_t setFractionCollectionENABLE_METHOD(int32_t value);
    int32_t setFractionCollectionCOLLECTIONMODE(int32_t value);
    int32_t setFractionCollectionNEEDLEPOSITION(int32_t value);
    int32_t setFractionCollectionNEEDLEPOSITION_OFFSET_TOP(int64_t thousandths);
    int32_t setFractionCollectionNEEDLEPOSITION_OFFSET_SURFACE(int64_t thousandths);
    int32_t setFractionCollectionVOLUME_AUTORESET(int32_t value);
    int32_t setFractionCollectionRECOVERY(int32_t value);
    int32_t setFractionCollectionRECOVERY_MODE(int32_t value);
    int32_t setFractionCollectionRECOVERY_OVERFILL(int32_t value);
    int32_t setFractionCollectionFORBIDDEN_ON(int32_t value);
    int32_t setFractionCollectionRESERVED_ON(int32_t value);
    int32_t setFractionCollectionMSD_INSTALLED(int32_t value);
    int32_t setFractionCollectionRINSE_PROGRAM(int32_t repetitions, int32_t interval);
    int32_t setFractionCollectionMAXFILL(int64_t thousandths);
    int32_t setFractionCollectionMAXFILL_MODE(int32_t mode);
    int32_t setFractionCollectionTRIGGER_MODE(TimePatternSig& pattern);
    int32_t verifyFractionCollectionTRIGGER_MODE(TotabSignal& command, bool isTimeTableEntry);
    void queryActualTriggerMode(TotabSignal& command) const;
    // Tray, rack, unit, row and column of the position into out arguments 0 to 4; an index-addressed
    // unit's position as row 0 and its index address.
    void writeExternalPosition(TotabSignal& command, const FractionCollectionPosition& position) const;
    // Number 0: every numbered list of the kind. A removal sends the kind's change event.
    int32_t clearForbiddenOrReservedList(bool reserved, int32_t number);
    int32_t doFractionCollectionVOLUME_SET(const int32_t* address, double volume);
    int32_t doFractionCollectionVOLUME_ZERO(const int32_t* address, int32_t count);
    int32_t queryFractionCollectionVOLUME(TotabSignal& command) const;
    // The "FRACCOL_VOLUME" lines after the keyword: one JSON object per position in table order.
    std::vector<std::string> volumeListLines() const;
    // The device's list keywords with the list unit, for the producer process (INIT phase 2).
    void registerListKeywords(int32_t producer);
    // Adds the answer to a list request of one of them; false for any other keyword.
    bool handleListSignal(ListSignal& list);
    const FractionCollectionPosition& getFPLAPosition() const { return mFPLAPosition; }
    const FractionCollectionPosition& getLPLAPosition() const { return mLPLAPosition; }
    int32_t getEnableMethod() const { return enableMethod; }
    int32_t getCollectionMode() const { return collectionMode; }
    int32_t getNeedleOffsetTop() const { return needleOffsetTop; }
    int32_t getNeedleOffsetSurface() const { return needleOffsetSurface; }
    int32_t getRinseInterval() const { return rinseInterval; }
    TriggerModeComplete& getCompleteTriggerMode() { return *triggerModeComplete; }
    // The run lifecycle as the run timer reports it (times in seconds; the stop time in hundredths).
    void processRunTimerRunStartSignal(double time, int32_t newRunId);
    void processRunTimerRunStopSignal(double time);
    void processRunTimerAnalysisStartSignal(double time, int32_t newAnalysisId);
    void processRunTimerAnalysisStopSignal();
    void processRunTimerStopTimeSignal(uint32_t hundredths);
    double getStopTime() const { return stopTime; }
    double getLastRunLength() const { return lastRunLength; }
    // A copy of the complete trigger-mode set as the pending set of an update trigger.
    void scheduleTriggerModeUpdate();
    // The two run commands that may answer later: they keep the command's completion sync.
    int32_t doFractionCollectionPrepareFirstPosition(TotabSignal& command);
    int32_t doFractionCollectionENDRUN_DONE(TotabSignal& command);
    bool isEndRunDonePending() const { return pendingEndRunDone != nullptr; }
    // A raw-data run boundary with the timer's stamp: the records of the run that ends get it, and the
    // end of the run's fraction data goes out once its last record is written.
    void processRawDataStartStopSignal(std::unique_ptr<RawDataTimeStamp> stamp);
    // With no stamp only the check whether the last record of a closing run has been written.
    void closeFractionDataFile(int32_t runIdOfData, std::unique_ptr<RawDataTimeStamp> stamp);
    int32_t getRawDataRunId() const { return rawDataRunId; }
    // The trigger-mode processing and its repetitions.
    bool updateTriggerModeCompleteAfterDelay(const TriggerModeComplete& set);
    bool isProcessingNecessaryDueToChangeOfTriggerMode() const;
    void processTriggerMode(double now);
    // type 0 nothing to start, 1 start with an immediate trigger, 3 without; kind 0 keep, 1 stop with an
    // AEQUI_OFF trigger, 2 stop silently.
    void startStopRepitition(int32_t type, int32_t kind, double now);
    void stopRepitition(int32_t id, bool force);
    void stopAllRepititions();
    void processRepetitiveNotificationStopSig(int32_t id);
    void processRepetitiveNotification(int32_t id, double dueTime, double dueVolume);
    // The low 24 bits of id become the repetition counter, which continues with 1 after 0xFFFFFF.
    void nextRepetitionId(int32_t& id);
    int32_t getRunningRepetitionId() const { return runningRepetitionId; }
    size_t repetitionCount() const { return repetitions.size(); }
    TriggerModeComplete& getPreviousTriggerMode() { return *triggerModePrevious; }
    // Peak-detector set 1 to 4.
    PeakDetectorParamsComplete& getPeakDetectorParams(int32_t number) { return *peakDetectorParams.at(number); }

    // The external trigger sources: kind 1 or 2 a peak-detector source, 3 a remote-line input, n 1 to 4.
    // Setters answer 0 and trace real changes; a server that is not a device id is ignored.
    int32_t setFractionCollectionExternalSource(int32_t kind, int32_t n, TotabSignal& command);
    int32_t setFractionCollectionExternalSourceOnOff(int32_t kind, int32_t n, TimePatternSig& pattern);
    int32_t setFractionCollectionExternalSourceDelayMode(int32_t kind, int32_t n, int32_t mode);
    int32_t setFractionCollectionExternalSourceDelay(int32_t kind, int32_t n, double delay);
    // A volume other than 0 is stored with the sensor-to-valve volume added.
    int32_t setFractionCollectionExternalSourceDeadVolume(int32_t n, double volume);
    int32_t setFractionCollectionPDMP(int32_t n, TimePatternSig& pattern);
    void setInternalDeadVolumes(int64_t sensorToValveThousandths, int64_t valveToTipThousandths);
    int32_t getExternalSourceOn(int32_t kind, int32_t n) const;
    // FRACCOL:DEADVOLUME:ADD and :DEL with their JSON object ("Type", "TSrc", "DVol"): 0, or 502 for text
    // that is no such object, an unknown kind or a name that is not one of its kind.
    int32_t addFractionCollectionExternalSourceDeadVolume(TotabSignal& command);
    int32_t deleteFractionCollectionExternalSourceDeadVolume(TotabSignal& command);
    // The "FRACCOL_DEADVOLUME" lines after the keyword: the peak detectors' records, then the lines'.
    std::vector<std::string> deadVolumeListLines() const;
    // A peak event of a connected detector (event time in milliseconds); only a source that a set names
    // makes a trigger, every event its diagnostic row.
    void eventFromRemotePeakDetector(uint16_t sourceId, int32_t kind, uint32_t eventTime, int32_t code, int32_t signal);
    // FRACCOL:QTN:PEAKTRIGGER: the state of remote line 1 to 4 from the sequencer's lists.
    int32_t receivedFractionCollectionQTN_PEAKTRIGGER(int32_t line, int32_t state);
    // The peak state of the set naming server (ignoring case) with that signal; false for none.
    bool setPeakDetectorPeakState(const std::string& server, int32_t signal, int32_t state);
    // The set naming server (ignoring case) with that signal; null for none.
    PeakDetectorParamsComplete* findPeakDetectorParams(const std::string& server, int32_t signal);
    bool setGPIOPeakState(const std::string& name, int32_t state);
    ExternalTriggerSources& getPeakDetectorSources() { return peakDetectorSources; }

    // The rinse-needle program and the purge. The step commands keep the command's completion sync when
    // they answer later. Replies: 0, 101 busy, 502 no such member, 752 neither rinse nor purge possible,
    // 3851 on a cluster slave.
    int32_t doFractionCollectionRINSE(int32_t member);
    int32_t execFractionCollectionRINSE_BEGIN(TotabSignal& command);
    int32_t execFractionCollectionRINSE_SWITCHVALVE(TotabSignal& command, int32_t toNeedle);
    int32_t execFractionCollectionRINSE_WAIT(TotabSignal& command, int32_t open);
    int32_t execFractionCollectionRINSE_INCLOOPCOUNTER();
    int32_t execFractionCollectionRINSE_END(TotabSignal& command);
    // next: 0 nothing, 1 home, 2 the next fraction position.
    int32_t abortFractionCollectionRINSE(int32_t reason, int32_t next);
    // Whole seconds until the estimated end (ACT:FRACCOL:RINSE?).
    int32_t remainingRinseTime() const;
    void startRinseProgramViaTriggerMode();
    // The cluster's rinse procedure for this member: 0 abort, 1 start, 2 next step back from member.
    void handleRinseProcedure(int32_t procedure, int32_t member);
    // A purge signal of the hardware (taken): a reply to a request or its done report.
    void handleFractionCollectionPurgeSig(FractionCollectionPurgeSig* signal);
    // Every tick: a wait whose time is up completes.
    void processRinseWait();
    // After a tick: the cyclic timer rests while no trigger is listed and no rinse wait runs.
    void restCyclicTimerWhileIdle();
    // Before a trigger or a wait needs the ticks: a resting cyclic timer runs on.
    void runCyclicTimer();
    int32_t getRinseProgramActive() const { return mRinseProgramActive; }
    double getRinseOpenTime() const { return rinseOpenTime; }
    double getRinseCloseTime() const { return rinseCloseTime; }
    ExternalTriggerSources& getGPIOSources() { return gpioSources; }

private:
    void addRemoteLineSources();
    // The rinse program's steps.
    void enterRinseLine(int32_t reason);
    bool isStandAlone() const;
    void computeRinseTimes();
    void startOnThisModule(const char* caller);
    void startRinseProgram(const char* caller);
    void startPurging(const char* caller);
    void completePendingRinseWait();
    void finishFractionCollectionRINSE(int32_t next, SyncSignal* reply);
    void abortRinseOnThisModule(int32_t next);
    int32_t abortRinseInFCCluster(int32_t next);
    void startRinseProgramInFCCluster(int32_t member);
    void startRinseProgramInFCClusterOnSpecifiedMember(int32_t member);
    void nextStepRinseProgramInFCCluster(int32_t member);
    void finishRinseProgramInFCCluster();
    void startRinseProgramCalledFromFCMaster();
    void finishFractionCollectionPURGE();
    // A raw-data time stamp for the next record that waits for one, answered to this process.
    void requestRawDataTimeStamp();
    // The end of the first rinse record; written and removed when it can be.
    void endRinseRecord();
    ExternalTriggerSources& sourcesOfKind(int32_t kind);
    // Trigger 503 when the sets naming one server agree on their delays, else 504.
    void proofDelaySettingsPeakDetectorSources();
    // Trigger 447 when every named source has its source, else 448.
    void proofUnclusteredPeakDetGPIOSources();
    void registerStateMachines(InitSignal* signal);
    void createDiagBuffers();
    void deleteDiagBuffers();
    void allocateListBlocks();
    // The storage class of the device's non-volatile blocks in its core.
    int32_t listStorageClass() const;
    void sendParamsOnConnected(const RemoteConnectionInfo& connection);
    // The actual-flow server or the cluster valve of the service is gone.
    void dropSingleServer(const std::string& service);
    void setActualFlowConnected(bool connected);
    // The flow in effect to the repetitive-notification administration (the configured one without an
    // actual-flow server).
    void applyFlow();
    int32_t currentTriggerMode() const;
    bool recoveryCollectionApplies() const;
    int32_t dispatchTrigger(FractionTrigger* trigger, double now);
    // Close and move with a copy of the trigger; then, unless that failed, a begin in state.
    int32_t closeAndMove(double now, FractionTrigger* trigger);
    int32_t closeMoveAndBegin(double now, FractionTrigger* trigger, int32_t state);
    // Stops the equidistant repetition of a slicing trigger mode; its AEQUI_OFF trigger is executed at
    // once.
    void stopSlicing(double now);
    int32_t processTrigger_SLICE(FractionTrigger* trigger, double now);
    int32_t processTrigger_AEQUI_OFF(FractionTrigger* trigger, double now);
    int32_t processTrigger_MAN_BOF(FractionTrigger* trigger, double now);
    int32_t processTrigger_MAN_EOF(FractionTrigger* trigger, double now);
    // The peak state of the trigger's source (a remote line by name, a peak detector by name and signal).
    void setSourcePeakState(const FractionTrigger& trigger, int32_t state);
    int32_t processTrigger_EXTERNAL_BOF(FractionTrigger* trigger, double now);
    int32_t externalBeginOfFraction(FractionTrigger* trigger, double now);
    int32_t processTrigger_EXTERNAL_PRE_EOF(FractionTrigger* trigger);
    int32_t changeTriggerType_PRE_EOF_to_EOF(FractionTrigger* trigger);
    int32_t endExternallyTriggeredFraction(FractionTrigger* trigger, double now);
    int32_t processTrigger_OVERFILL(FractionTrigger* trigger, double now);
    int32_t processTrigger_RECOVERY_OVERFILL(FractionTrigger* trigger, double now);
    int32_t processTrigger_START_RUN(double now);
    int32_t processTrigger_STOP_RUN(FractionTrigger* trigger, double now);
    int32_t processTrigger_END_ANALYSIS(double now);
    int32_t processTrigger_UPDATE_TRIGGER_MODE(FractionTrigger* trigger, double now);
    // Stops the slicing when the peak detector that the trigger names begins its delayed fraction soon.
    int32_t processTrigger_CANCEL_FRACTION(const FractionTrigger* trigger, double now);
    // The trigger that stops the slicing the hardware's cancel advance before the delayed begin of a
    // fraction of an external source.
    void pushCancelFraction(const FractionTrigger* begin, double delay);
    // A trigger of this collector, pushed by the caller.
    FractionTrigger* newOwnTrigger(int32_t type, double dueTime, int32_t delayMode) const;
    // The pending end-of-run reply goes out once the needle is home.
    void answerEndRunDoneAtHome();
    // The "FractionData", "FractionEvents" and "RinseNeedleData" descriptions of the sources, once the
    // manager and a base number are known.
    void registerRawDataSources() const;
    // The device's buffer of the name; none before INIT phase 2 and after DEINIT phase 5.
    DiagBuffer* diagBuffer(const std::string& name) const;
    int32_t stepInUnit(const FractionCollectionPosition& from, bool byColumn, bool forwards, bool serpentine);
    // A copy of the position with row and column for an index address; false when that fails.
    bool resolvedRowColumn(const FractionCollectionPosition& position, FractionCollectionPosition& resolved) const;
    // Whether a scheme step is the home position (scheme off).
    bool isSchemeOff() const;
    // The largest number of candidates one search may test: every position of the table once.
    int32_t searchBound() const;
    void enterPositionRow(const char* what, const FractionTrigger* trigger, const char* noTrigger, int32_t answer,
                          const FractionCollectionPosition& position);
    void beginFractionRecord(const FractionTrigger* trigger, double time);
    void endFractionRecord(const FractionEndSig& request, const FractionTrigger* trigger);
    // The run time for an end request: the last one that was not 0.
    double requestRunTime();
    void lockTraysForMove(const FractionTrigger* trigger);
    void sendLockTray(int32_t kind, int32_t tray, int32_t rack, int32_t unit, const FractionTrigger* trigger);
    // Seconds from the valve to the tip of the needle at the flow; 0 without a flow.
    double valveToTipDelay() const;

    uint8_t started = 0;
    int32_t ownPid = -1;
    std::string moduleId;
    IntervalTimer* cyclicTimer = nullptr;
    std::atomic<bool> cyclicTimerResting{false};
    int32_t parserPid = -1;
    int32_t repetitiveNotificationAdminPid = -1;
    int32_t collectingState = FC_NOT_COLLECTING;
    std::unique_ptr<FractionTrigger> collectingTrigger;
    std::unique_ptr<TriggerModeComplete> triggerModeComplete;
    std::unique_ptr<TriggerModeComplete> triggerModeCurrent;
    std::unique_ptr<TriggerModeComplete> triggerModePrevious;
    FractionCollectorSettings collector;
    // The flow in effect, µl/min: the actual flow while its server is connected.
    double actualFlow = 0.0;
    uint8_t actualFlowConnected = 0;
    std::map<int32_t, std::unique_ptr<PeakDetectorParamsComplete>> peakDetectorParams;
    std::map<int32_t, std::unique_ptr<GPIOParametersComplete>> gpioParams;
    uint8_t mRinsingPossibleOnThisModule = 0;
    uint8_t mPurgePossibleOnThisModule = 0;
    double deadVolumeSensorToValve = 0.0;
    double deadVolumeValveToTip = 0.0;
    double cancelAdvance = 0.0;
    FractionCollectionHWInterface hwInterface;
    FractionCollectionCluster cluster;
    ExternalTriggerSources peakDetectorSources;
    ExternalTriggerSources gpioSources;
    FractionCollectionPositions positions;
    FractionTriggerMap executeTriggers;
    FractionTriggerMap parkedTriggers;
    // The device's own buffers, by name ("FC_CollectionState" and the others).
    std::map<std::string, std::unique_ptr<DiagBuffer>> diagBuffers;
    uint16_t rawDataSources[3] = {0, 0, 0};
    int32_t rawDataManagerPid = -1;
    int32_t rawDataTimerPid = -1;
    std::map<int32_t, std::unique_ptr<FractionDataRecord>> fractionRecords;
    uint8_t calibrationRunning = 0;
    uint8_t inRun = 0;
    int32_t fractionCounter = 0;
    int32_t recoveryMode = 2;
    // The open client connections by their socket ids.
    std::map<uint16_t, std::unique_ptr<RemoteConnectionInfo>> openConnections;
    uint8_t inModuleCore = 0;
    std::vector<int32_t> reservedBlocks;
    std::vector<int32_t> forbiddenBlocks;
    ForbResvPosLists reservedLists{FC_ForbiddenReserved::RESERVED};
    ForbResvPosLists forbiddenLists{FC_ForbiddenReserved::FORBIDDEN};
    FractionCollectionPosition mCurrPosition;
    FractionCollectionPosition mNextPosition;
    FractionCollectionPosition mUserFirstPosition;
    FractionCollectionPosition mRecoveryFirstPosition;
    FractionCollectionPosition mCurrentRecoveryPosition;
    FractionCollectionPosition mFPLAPosition;
    FractionCollectionPosition mLPLAPosition;
    FractionCollectionPosition mStartPosition;
    FractionCollectionPosition mStartRecoveryPosition;
    FractionCollectionPosition mCalibrationPosition;
    FractionCollectionPosition mRinseReturnPosition;
    int32_t analysisId = 0;
    int32_t runId = 0;
    int32_t combinedExternalState = 0;
    int32_t enableMethod = 1;
    double additionalDelay = 0.0;
    int32_t collectionMode = 0;
    uint8_t fplaRecorded = 0;
    double lastRunTime = 0.0;
    int32_t recoveryOverfill = 0;
    int32_t recoveryOutOfPositions = 0;
    int32_t outOfPositions = 0;
    int32_t outOfPositionsPrepare = 0;
    uint8_t outOfNormalPositions = 0;
    uint8_t outOfRecoveryPositions = 0;
    uint8_t specialTrayRuleEnabled = 0;
    std::unique_ptr<FractionCollectionFixedOrders> fixedOrders;
    PendingError pendingError;
    int32_t scheme = 0;
    int32_t firstPositionMode = 0;
    int32_t needleMode = 0;
    int32_t needleOffsetTop = 0;
    int32_t needleOffsetSurface = 0;
    // The command set's settings.
    int32_t storeTraced(const char* setter, int32_t& setting, int32_t value);
    uint8_t analysisActive = 0;
    int32_t volumeAutoReset = 0;
    int32_t msdInstalled = 0;
    int32_t rinseRepetitions = 1;
    int32_t rinseInterval = 1;
    // The run lifecycle.
    uint8_t runStartInProgress = 0;
    uint8_t runStopInProgress = 0;
    double runStartTime = 0.0;
    double lastRunLength = 0.0;
    double analysisTime = 0.0;
    double stopTime = 0.0;
    SignalHandle<SyncSignal> pendingEndRunDone;
    uint8_t fractionDataClosePending = 0;
    int32_t rawDataRunId = 0;
    // The repetitions by id; a stopped one stays until the administration confirms its stop.
    struct Repetition
    {
        int32_t id;
        bool stopped;
        double timeSlice;
        double volumeSlice;
        int32_t numberOfFractions;
        int32_t triggerType;
    };
    std::map<int32_t, Repetition> repetitions;
    // The rinse-needle program: 0 none, 1 by command, 2 and 3 a master's rinse of all or one member, 4 and
    // 5 by trigger mode (stand-alone, master), 6 by its begin alone, 7 on a slave by its master.
    int32_t mRinseProgramActive = 0;
    int32_t rinseLoopCounter = 0;
    int32_t rinseAbortReason = 0;
    int32_t rinseRequestedMember = 0;
    int32_t rinseSavedActiveMember = 0;
    double rinseOpenTime = 1.0;
    double rinseCloseTime = 1.0;
    // Calendar seconds of the estimated end.
    double rinseEndTime = 0.0;
    // Monotonic milliseconds at which the running wait ends (0: none), and its pending completion.
    uint64_t rinseWaitEndMs = 0;
    SignalHandle<SyncSignal> pendingRinseWait;
    uint8_t purgeRunning = 0;
    // The rinse records by number, each waiting for its stamp and its end.
    std::map<int32_t, std::unique_ptr<RinseNeedleDataRecord>> rinseRecords;
    uint8_t rinseDataClosePending = 0;
    int32_t runningRepetitionId = 0x1000000;
    int32_t repetitionCounter = 1;
};
