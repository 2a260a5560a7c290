#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "ValveJob.h"

class CanSlaveValveSignal;
class RemoteTorvilanCommandSig;
class PositionClusterClientSignal;
class PositionClusterServerSignal;
class DiagBuffer;
class PressureLimitTable;
class RawDataVariantSource;
class SyncSignal;
class TotabSignal;

// The operating mode of one rotary valve, owned by its process: it holds the whole position state of the
// valve, so that a mode change builds the new mode as a copy of the old one, and the queue that puts the
// drive's jobs in order, each switch bracketed by the valve's pressure-limit cluster. The modes differ in
// what they do with commands, run events and the drive's replies.
//
// Used by the thread of the valve's process only.
class RotaryValveMode
{
public:
    static constexpr uint8_t CMD_VALVE_INIT = 0;
    static constexpr uint8_t CMD_VALVE_SWITCH = 1;
    static constexpr int32_t UNINITIALIZED = 0;
    static constexpr int32_t RESET = 1;
    static constexpr int32_t ERROR = 2;
    static constexpr int32_t READY = 3;
    static constexpr int32_t IEV_RESET = 44;
    static constexpr int32_t IEV_ERROR = 55;
    static constexpr uint16_t REPLY_OUT_OF_RANGE = 502;
    static constexpr int32_t ENCODER_TURN = 1440;
    static constexpr int32_t POSITION_EVENT_TYPE = 'V';

    // The event-controller ids of a valve, given at construction and copied to every later mode.
    struct EventIds
    {
        int32_t positionEvent = 0;
        int32_t switchError = 0;
        int32_t initError = 0;
        int32_t resetDoneTrigger = 0;
        int32_t initDoneTrigger = 0;
        int32_t initErrorTrigger = 0;
    };

    virtual ~RotaryValveMode();
    RotaryValveMode& operator=(const RotaryValveMode&) = delete;

    virtual void receivePressureLimitReply();
    virtual uint16_t receiveHomePos(int8_t position, SyncSignal* sync) = 0;
    virtual uint16_t receiveHomePath(uint8_t path, SyncSignal* sync) = 0;
    virtual void receiveTimeTableCommand(int8_t position) = 0;
    virtual uint16_t receiveTildeCommand(int16_t encoder) = 0;
    // Takes a "PLFS" or "PLFPn" command and acknowledges it; the caller answers it.
    virtual void receivePressureForPosition(TotabSignal& command) = 0;
    virtual bool setPathMap(const std::map<uint8_t, uint8_t>& map);
    virtual void setPathUsage(uint8_t flag);
    virtual void receiveInternalEvent(int32_t id) = 0;
    virtual void startAnalysis(int8_t position) = 0;
    virtual void startRun(int8_t position) = 0;
    virtual void stopRun(int8_t position) = 0;
    virtual void stopAnalysis(int8_t position) = 0;
    virtual void receiveSlaveMessage(uint8_t command, uint16_t encoder, uint16_t error);
    // An INIT or SWITCH of the cube's remote partner that holds the valve; only the Torv mode takes one,
    // the signal becomes the mode's.
    virtual void receiveRemoteTorvilanCommandSig(RemoteTorvilanCommandSig* signal);
    // A command of the CAN master that holds the valve; only the CAN-slave mode takes one, the signal
    // becomes the mode's.
    virtual void receiveCanSlaveValveSignal(CanSlaveValveSignal* signal);
    // A notice of the valve's cluster client and a cluster event of its server; only the position-cluster
    // mode takes them, the signal becomes the mode's.
    virtual void receivePositionClusterClientSignal(PositionClusterClientSignal* signal);
    virtual void receivePositionClusterSignal(PositionClusterServerSignal* signal);
    // The valve leaves its cluster: a switch prepared for the cluster, which no request will start now,
    // is dropped. Only the position-cluster mode prepares switches.
    virtual void abandonPreparedSwitch();
    virtual std::string getStateText() const;

    void setProcessIds(int32_t canSlaveProxy, int32_t pressureLimitCluster, int32_t canSlaveValveService,
                       int32_t positionClusterServer, int32_t positionClusterClient);
    void setSwitchCountLog(DiagBuffer* buffer) { switchCountLog = buffer; }
    void setSwitchRecordSink(RawDataVariantSource* sink, int32_t number);
    void setValveIdentity(const std::string& partNumber, uint8_t portCount, uint8_t positionCount,
                          uint8_t maxTemperature);
    void addInfoReceiver(int32_t pid) { infoReceivers.push_back(pid); }

    uint8_t getPositionCount() const { return static_cast<uint8_t>(positionMap.size()); }
    uint8_t getActualPosition() const { return actualPosition; }
    uint8_t getSetPosition() const { return setPosition; }
    uint8_t getActualPath() const { return actualPath; }
    uint8_t getPathUsage() const { return pathUsage; }
    int32_t getSwitchCount() const { return switchCount; }
    void clearSwitchCount() { switchCount = 0; }
    bool hasPendingJob() const { return !jobs.empty(); }
    // A job whose message went to the drive and waits for the drive's reply.
    bool jobInFlight() const { return !jobs.empty() && jobs.front().message == nullptr; }
    size_t queuedJobs() const { return jobs.size(); }
    int32_t getState() const { return state; }
    std::string stateName() const;

    // The drive's encoder value (1/1440 turn) of a mapped position; the inverse, 0 for no position.
    uint16_t getEncoderPosition(uint8_t position) const;
    uint8_t getValvePosition(uint16_t encoder) const;
    uint8_t getPathPosition(uint8_t path) const;
    // Sets the target position: p >= 1 that position, -1 the fallback (when not 0), below -1 steps forward,
    // wrapping past the last position; true when the target changed.
    bool updateSetPosition(int8_t p, uint8_t fallback);

protected:
    RotaryValveMode(const std::string& valveName, const std::string& suffix, uint8_t canGroup, const EventIds& ids,
                    PressureLimitTable* pressureTable);
    // A copy of the previous mode, which must have no job queued.
    RotaryValveMode(const RotaryValveMode& previous, const std::string& suffix);

    void enqueueCommand(uint8_t command, uint16_t encoder, uint8_t position, uint8_t path, SyncSignal* sync,
                        uint8_t flag);
    void sendFirstMessage();
    // Drops the front job unsent; its sync is completed.
    void dropFrontJob();
    void logSwitch(uint8_t kind, uint8_t position, uint16_t error);
    // Completes the sync of the front job and removes the job; false when no job is queued. flag, when
    // given, receives the job's enqueuer's mark.
    bool completeFrontJob(uint8_t* flag = nullptr);
    // Takes a "PLFS" or "PLFPn" command; true, with the new limit at the actual position, when that
    // limit changed while no job is queued (the cluster then gets the new rest limit).
    bool updatePressureLimits(TotabSignal& command, uint16_t& limit);
    void sendPressureLimit(int32_t job, uint16_t limit) const;
    void sendPositionEvent(int32_t parameter, int32_t storeMode) const;
    static void completeSync(SyncSignal* sync);

    std::string valveIdText;
    std::string valveName;
    std::string traceName;
    uint8_t canGroup = 0;
    int32_t canSlaveProxyPid = -1;
    int32_t pressureLimitClusterPid = -1;
    int32_t canSlaveValveServicePid = -1;
    int32_t positionClusterServerPid = -1;
    int32_t positionClusterClientPid = -1;
    int32_t state = UNINITIALIZED;
    PressureLimitTable* pressureTable = nullptr;
    bool pressureClusterActive = false;
    std::map<uint8_t, uint8_t> positionMap;
    std::map<uint8_t, uint8_t> remotePositionMap;
    int16_t homeOffset = 0;
    int16_t positionStep = 0;
    uint8_t ports = 0;
    uint8_t positionsOfType = 0;
    uint8_t tagMaxTemperature = 0;
    uint8_t paramPosition = 0;
    uint8_t setPosition = 0;
    uint8_t actualPosition = 0;
    EventIds ids;
    uint8_t analysisStartPosition = 0;
    uint8_t runStartPosition = 0;
    std::deque<ValveJob> jobs;
    std::vector<int32_t> infoReceivers;
    DiagBuffer* switchCountLog = nullptr;
    int32_t switchCount = 0;
    int32_t valveNumber = 0;
    double switchBeginTime = 0.0;
    RawDataVariantSource* switchRecordSink = nullptr;
    std::map<uint8_t, uint8_t> pathMap;
    uint8_t paramPath = 0;
    uint8_t actualPath = 0;
    uint8_t pathUsage = 0;

private:
    void startFrontJob();
    void dropJob(std::deque<ValveJob>::iterator job);
};
