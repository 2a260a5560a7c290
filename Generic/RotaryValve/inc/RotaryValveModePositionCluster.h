#pragma once

#include "RotaryValveMode.h"

class AppProcess;

// The mode of a valve locked into a position cluster, as its master or as a slave: the cluster's
// prepare, request and abort events from the valve's server move the drive in two steps, so that every
// member first grants its pressure limit and then all switch together; ready, done and error go back to
// the server. The master hands every new target of its host to the valve's cluster client; a slave takes
// its targets from the cluster only.
class RotaryValveModePositionCluster : public RotaryValveMode
{
public:
    static constexpr int32_t RS_EV_PREPARE_SWITCH = 0;
    static constexpr int32_t RS_EV_SWITCH_READY = 1;
    static constexpr int32_t RS_EV_REQUEST_SWITCH = 2;
    static constexpr int32_t RS_EV_SWITCH_DONE = 3;
    static constexpr int32_t RS_EV_ABORT_SWITCH = 4;
    static constexpr int32_t RS_EV_SWITCH_ERROR = 5;
    // The path twin of an event is six further.
    static constexpr int32_t PATH_EVENTS = 6;
    static constexpr uint8_t FLAG_PREPARE = 0;
    static constexpr uint8_t FLAG_START = 1;

    // owner: the valve's process, which waits for the client's answer to a new target.
    RotaryValveModePositionCluster(const RotaryValveMode& previous, bool master, AppProcess& owner);
    ~RotaryValveModePositionCluster() override;

    void receivePressureLimitReply() override;
    uint16_t receiveHomePos(int8_t position, SyncSignal* sync) override;
    uint16_t receiveHomePath(uint8_t path, SyncSignal* sync) override;
    void receiveTimeTableCommand(int8_t position) override;
    uint16_t receiveTildeCommand(int16_t encoder) override;
    void receivePressureForPosition(TotabSignal& command) override;
    bool setPathMap(const std::map<uint8_t, uint8_t>& map) override;
    void setPathUsage(uint8_t flag) override;
    void receiveInternalEvent(int32_t id) override;
    void startAnalysis(int8_t position) override;
    void startRun(int8_t position) override;
    void stopRun(int8_t position) override;
    void stopAnalysis(int8_t position) override;
    void receiveSlaveMessage(uint8_t command, uint16_t encoder, uint16_t error) override;
    void receivePositionClusterClientSignal(PositionClusterClientSignal* signal) override;
    void receivePositionClusterSignal(PositionClusterServerSignal* signal) override;
    std::string getStateText() const override;
    void abandonPreparedSwitch() override;

    // Local position to cluster position and back (0 for none); the identity without a remote map.
    uint8_t toClusterPosition(uint8_t position) const;
    uint8_t toLocalPosition(uint8_t cluster) const;

private:
    bool sendPositionToClients(SyncSignal* sync);
    bool sendPathToClients(SyncSignal* sync);
    bool sendToClient(int32_t type, uint8_t value, SyncSignal* sync);
    void sendValveInit();
    void sendValvePosition(uint8_t p, uint8_t flag);
    void sendValvePath(uint8_t path, uint8_t flag);
    void reply(int32_t event, uint8_t value) const;
    // Sends the front job's message to the drive.
    void startSwitching();
    bool usesPath() const { return isMaster ? pathUsage != 0 : slaveUsesPath; }
    // The master's reaction to a new set position of the time table or a run notification.
    void followSetPosition(int8_t position, uint8_t fallback);

    void onPrepare(int32_t event, uint8_t value, bool isPath);
    void onRequest(int32_t event, uint8_t value, bool isPath);
    void onAbort(int32_t event, uint8_t value, bool isPath);
    // The front job was prepared for the cluster and waits for its request.
    bool hasPreparedJob() const;
    void dropPreparedJob();

    AppProcess& owner;
    int32_t clusterSwitchState = 0;
    bool isMaster = false;
    uint8_t setPath = 0;
    bool slaveUsesPath = false;
};
