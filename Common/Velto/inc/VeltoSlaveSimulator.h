#pragma once

#include <cstdint>
#include <string>

#include "RunnableObject.h"
#include "SigBase.h"

class IntervalTimer;
class VeltoRouterDataSig;

// A client's registration with a slave simulator: from then on the slave's application transfers reach
// the sender, and the sender's transfers go to the bus.
class VeltoSlaveSimulatorSignal : public SigBase
{
    TYPED_OBJECT(VeltoSlaveSimulatorSignal)

public:
    VeltoSlaveSimulatorSignal();
    ~VeltoSlaveSimulatorSignal() override;
};

// One simulated bus slave inside this program, in its own process "VeltoSlaveSimulator_<unique id>": it
// registers as a hosted slave with the router, announces its identity every second, answers a host's
// identity, relation and number-sharing queries as a real slave does, and once connected relays the
// application transfers between the bus and one local client.
//
// Threads: the state belongs to the simulator's process; Start/Stop/Find are for any thread (the map of
// simulators has a lock).
class VeltoSlaveSimulator : public RunnableObject
{
public:
    static constexpr uint32_t TICK_MS = 1000;
    // Ticks without a transfer from the host before the connection counts as lost.
    static constexpr int8_t HOST_LIFE = 50;
    // Ticks of client silence before a life transfer.
    static constexpr int8_t CLIENT_SILENCE = 2;

    VeltoSlaveSimulator(const std::string& idText, uint32_t uniqueId);
    ~VeltoSlaveSimulator() override;

    void onThreadStart() override;
    void onThreadEnd() override;
    void sigHandler(SigBase* signal) override;

    uint8_t GetState() const { return state; }
    int32_t GetNodeNumber() const { return nodeNumber; }

private:
    void sendIdentitySegment(uint8_t segment);
    void onTick();
    void onData(VeltoRouterDataSig* data);
    void toRouter(SigBase* signal) const;

    int32_t ownPid = -1;
    int32_t routerPid = -1;
    int32_t clientPid = -1;
    IntervalTimer* timer = nullptr;
    uint8_t state = 0;
    int32_t nodeNumber = 64;
    uint32_t uniqueId;
    std::string idText;
    uint8_t networkOpen = 0;
    int8_t hostLife = HOST_LIFE;
    int8_t clientSilence = 0;
};

// The unique id of a slave id text: type before the first ":", serial between the first and the last
// ":" (everything after the first ":" when there is only one).
uint32_t VeltoUniqueIdFromText(const std::string& idText);
// Starts the simulator of the id text (nothing when one runs for its unique id already).
void VeltoStartSlave(const std::string& idText);
// Stops the simulator of the id text, waiting for its process.
void VeltoStopSlave(const std::string& idText);
void VeltoStopAllSlaves();
// The process of the simulator of the unique id; -1 when none runs.
int32_t VeltoFindSlaveSimulator(uint32_t uniqueId);
