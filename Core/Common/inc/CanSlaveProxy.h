#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "AppProcess.h"

class CanSlaveAppDataSig;
class CanSlaveAppRegSig;
class CanSlaveProxyConnectSig;
class IntervalTimer;

// The process "CanSlaveProxy" of a hosted slave core (core types 5 and 6): it stands between the slave
// on the bus and the core's processes that talk to it, each owning one message group. It forwards the
// slave's messages to the client of their group and the clients' messages to the slave while the slave
// is connected, tells every client when the slave is connected, sends an empty message to the slave after
// two silent ticks of its clients, and reports a slave that stays silent for 50 ticks or leaves the bus
// to "CanSlaveAdmin". A message of the slave for a group without a client is dropped: the first of each
// group is traced, the later ones are counted and their number traced in one line at the next tick and
// when the core stops, so that a slave cannot fill the console and the log.
//
// Its state belongs to its own thread.
class CanSlaveProxy : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 18;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint32_t TICK_MS = 1000;
    static constexpr int8_t ALIVE_TICKS = 50;
    static constexpr int8_t HEARTBEAT_TICKS = 2;
    static constexpr uint32_t NO_NODE = 64;

    CanSlaveProxy(int32_t nodePid, const std::string& typeText, const std::string& serialText);
    ~CanSlaveProxy() override;

    // Hunts "CanSlaveAdmin" and registers with the bus node.
    void onThreadStart() override;
    // Tells "CanSlaveAdmin" that the hosted slave is removed.
    void onThreadEnd() override;
    void sigHandler(SigBase* signal) override;
    // Phase 1 starts the tick.
    void DefaultInitHandler(InitSignal* signal) override;
    // Phase 1: from now on nothing is forwarded; phase 6 stops the tick.
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    void onTick();
    void onConnectNotice(CanSlaveProxyConnectSig* notice);
    void onMessage(CanSlaveAppDataSig* message);
    void onRegistration(CanSlaveAppRegSig* registration);
    void slaveLost();
    // Drops a message of the slave for a group without a client.
    void dropUnclaimed(uint8_t group);
    // Traces how many such messages were dropped untraced since the last report, if any.
    void reportUnclaimed();

    const int32_t nodePid;
    int32_t adminPid = -1;
    IntervalTimer* timer = nullptr;
    int8_t aliveCountdown = ALIVE_TICKS;
    int8_t heartbeatCountdown = 0;
    uint32_t slaveNode = NO_NODE;
    bool connected = false;
    std::map<uint8_t, int32_t> clients;
    const std::string typeText;
    const std::string serialText;
    bool stopping = false;
    // The groups whose first message without a client was traced, and the untraced ones since.
    std::set<uint8_t> unclaimedGroups;
    uint32_t unclaimedUntraced = 0;
};
