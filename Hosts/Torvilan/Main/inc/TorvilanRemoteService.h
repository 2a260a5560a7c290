#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "AppProcess.h"

class DeInitSignal;
class DisconnectSig;
class EventSignal;
class InitSignal;
class RemoteTorvilanCommandSig;
class RemoteTorvilanEventSig;
class RequestConnectSig;
class TorvilanDebugClient;

// The remote service "Torvilan" of the module, the process "TorvilanRemoteService": other modules lock its
// solvent selection valve, purge pump and two rotary valves through it and command a part only while they
// hold its lock. Locks are asked of the part, which decides; every other command of the holder goes to
// the part one at a time; the answers come back through the service, which keeps the lock books and tells
// every other partner each change of a part's locked or present state, and the leak and fan state of the
// module. It makes and starts the module's debug client and registers, on the module's behalf, the client's
// commands, the "NEED:" parameters and the remote-lock objects of the event controller.
//
// One process, made and started by the module's main, which ends and deletes it; all its books belong to
// its own thread.
class TorvilanRemoteService : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint16_t PART_COUNT = 4;

    TorvilanRemoteService();
    ~TorvilanRemoteService() override;

    // Starts the service, then its debug client.
    void Start() override;
    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    // What the partners are told of one part.
    struct HardwarePartState
    {
        bool configured = false;
        bool present = false;
        bool mLocked = false;
        std::string description;
    };
    // Who holds one part and what is outstanding at it.
    struct HardwareLock
    {
        uint16_t holder = 0;
        bool mCommandPending = false;
        bool unlockPending = false;
        int32_t hardwarePid = -1;
    };

    void onConnect(RequestConnectSig* request);
    void onDisconnect(const DisconnectSig& notice);
    void onRequest(RemoteTorvilanCommandSig* request);
    void onAnswer(RemoteTorvilanCommandSig* answer);
    void onPartEvent(RemoteTorvilanEventSig* event);
    void onModuleEvent(const EventSignal& event);
    // Sends the part an UNLOCK for the holder's lock and notes the command as outstanding.
    void sendUnlock(uint16_t hardware, uint16_t rsid);
    void informLocked(uint16_t rsid, uint16_t hardware) const;
    void informPresent(uint16_t rsid, uint16_t hardware) const;
    // Tells every partner but except of the locked state of the part.
    void informOthersLocked(uint16_t hardware, uint16_t except) const;
    void sendToPartner(RemoteTorvilanEventSig* event, uint16_t rsid) const;
    // EV_LEAK or EV_FAN_FAILED with the state, traced, to one partner.
    void sendCubeState(uint16_t event, bool state, uint16_t rsid) const;

    std::unique_ptr<TorvilanDebugClient> debugClient;
    int32_t remoteHandler = -1;
    std::map<uint16_t, std::string> partners;
    HardwarePartState parts[PART_COUNT];
    HardwareLock locks[PART_COUNT];
    bool leakActive = false;
    bool fanFailed = false;
};
