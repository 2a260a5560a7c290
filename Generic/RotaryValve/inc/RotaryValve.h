#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "AppProcess.h"
#include "Rational.h"
#include "SignalHandle.h"
#include "ValvePathMap.h"

class CanSlaveAppDataSig;
class CanSlaveValveSignal;
class PositionClusterServerSignal;
class DiagBuffer;
class EventSignal;
class CanSlaveValveService;
class IntervalTimer;
class PositionClusterClient;
class PositionClusterClientSignal;
class PositionClusterServer;
class PressureLimitCluster;
class PressureLimitTable;
class RawDataVariantSource;
class RemoteTorvilanCommandSig;
class RotaryValveEventControl;
class RotaryValveMode;
class SyncSignal;
class TimeOverSignal;
class TotabSignal;
class ValveTagSignal;
class VerifySig;

// The process of one motor-driven rotary valve. It holds the valve's operating mode and hands it every
// command, time-table value, run event and drive message; at start-up it finds out whether a drive and a
// valve head are there and then takes the valve into normal service; it keeps the path map in
// non-volatile memory and registers the valve's commands. Up to three valves live in one core, told apart
// by their index: 0 the single valve of a host ("RotaryValve"), 1 and 2 the valves "RotaryValve1" and
// "RotaryValve2" with the prefixes "VLV1:" and "VLV2:".
//
// One process; everything but the set-up calls before the start runs on its own thread.
class RotaryValve : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 0;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t MODE_NONE = 0;
    static constexpr int32_t MODE_NORMAL = 1;
    static constexpr int32_t MODE_NORMAL_LOCKED = 2;
    static constexpr int32_t MODE_TORV = 3;
    static constexpr int32_t MODE_CAN_SLAVE = 4;
    static constexpr int32_t MODE_POSITION_MASTER = 5;
    static constexpr int32_t MODE_POSITION_SLAVE = 6;
    static constexpr uint8_t CMD_DRIVE_RESET = 3;
    static constexpr uint8_t CMD_DRIVE_QUERY = 4;
    static constexpr uint8_t CMD_DRIVE_GEOMETRY = 5;
    static constexpr int32_t DRIVE_QUERY_MS = 2000;

    RotaryValve(int32_t valveIndex, int32_t positionEvent, int32_t switchError, int32_t initError,
                uint8_t canSlaveGroup, uint16_t rawDataSource, Rational rawDataRatio, int32_t canSlaveProxyPid);
    ~RotaryValve() override;

    void setPositionClusterClientParams(int32_t a, int32_t b, int32_t c, int32_t d);
    void setPressureLimitClusterParams(int32_t a, int32_t b, int32_t c, int32_t d);
    void setEventControlIds(int32_t a, int32_t b, int32_t c, int32_t d);
    void setEventControlParamsA(int32_t a, int32_t b, int32_t c, int32_t d);
    void setEventControlParamsB(int32_t a, int32_t b, int32_t c);
    void setEventControlParamsC(int32_t a, int32_t b, int32_t c);

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;
    void DefaultAbortHandler(AbortSignal* signal) override;

    // The current mode; any thread may read it.
    int32_t getMode() const { return currentMode.load(); }

private:
    struct Program
    {
        int8_t first = 0;
        double waitSeconds = 0.0;
        int8_t second = 0;
        bool running = false;
        uint32_t startMs = 0;
        SyncSignal* kept = nullptr;
        IntervalTimer* timer = nullptr;
    };

    // After DEINIT phase 6 has let go of the mode: what still reaches the valve is answered or ended
    // without it.
    void takenDownHandler(SigBase* signal);

    // Start-up and the drive.
    void runStartupIfReady();
    void startup();
    bool queryDrive();
    void sendDrive(uint8_t command, uint8_t* data, uint8_t length);
    void takeValveIntoService(const ValveTagSignal& tag, bool drivePresent);
    void onDriveMessage(CanSlaveAppDataSig& message);

    // Commands.
    void handleCommand(TotabSignal& command);
    // The reply code of a command of the valve; -1 for a token it does not handle.
    int32_t valveCommand(TotabSignal& command);
    int32_t programCommand(TotabSignal& command);
    void countSetPoint();
    int32_t setRunPosition(TotabSignal& command, int8_t& target);
    void sendSyncOf(TotabSignal& command, int32_t number);
    int32_t setPathMapText(const std::string& text);
    void verify(VerifySig& verification);
    void goToPosition(int8_t position, SyncSignal* sync);
    void startProgramWait(Program& program, int32_t kind, SyncSignal* sync);
    void endProgramWait(Program& program, int32_t kind, bool toSecond);
    void onTimer(const TimeOverSignal& expiry);
    void releaseWst();

    // Mode switching.
    void onEvent(EventSignal& event);
    void tryModeSwitch();
    void tryModeSwitch(bool lock);
    void switchMode();
    // A lock or unlock of the cube's remote service, or a command of the partner that holds the valve.
    void onTorvilanRequest(RemoteTorvilanCommandSig* request);
    void tryModeSwitch(RemoteTorvilanCommandSig* request);
    // Answers the held Torvilan request with the code and lets it go.
    void answerHeldTorvilan(uint16_t code);
    // A lock or unlock of the CAN-slave valve service, a command of its master or its notices.
    void onCanSlaveSignal(CanSlaveValveSignal* signal);
    void tryModeSwitch(CanSlaveValveSignal* request);
    // Answers the held CAN-slave request with the result and lets it go.
    void answerHeldCanSlave(bool result);
    void onPositionServerSignal(PositionClusterServerSignal* signal);
    void tryModeSwitch(PositionClusterServerSignal* request);
    void answerHeldPosition(bool result);
    enum class RemoteDecision
    {
        REFUSED,
        // The locker's unlock overtook its own lock, which still waited for the queue.
        WITHDRAWN,
        DEFERRED,
        AT_ONCE
    };
    // The rule of the remote lockers: a lock only from plain normal service, an unlock only from the
    // locker's own mode (lockerMode tells it); the requested mode and the trace follow the decision.
    RemoteDecision decideRemote(const char* kind, bool lock, int32_t lockMode, bool (*lockerMode)(int32_t));
    static const char* modeName(int32_t value);
    // The valve is held by a remote locker, or is on its way to one.
    bool remoteLockerInvolved() const;
    void onClusterClient(PositionClusterClientSignal& signal);

    void storePathMap(const ValvePathMap::Map& map);
    int32_t trigger(const int32_t (&values)[3]) const { return values[valveIndex]; }

    const int32_t valveIndex;
    const uint8_t canSlaveGroup;
    const uint16_t rawDataSource;
    const Rational rawDataRatio;
    const int32_t canSlaveProxyOverride;
    std::atomic<int32_t> currentMode{MODE_NONE};
    int32_t requestedMode = MODE_NONE;
    bool positionMaster = false;
    int32_t parserPid = -1;
    int32_t parkadePid = -1;
    int32_t canSlaveProxyPid = -1;
    int32_t torvilanRemoteServicePid = -1;
    int32_t canSlaveValveServicePid = -1;
    int32_t positionClusterServerPid = -1;
    int32_t positionClusterClientPid = -1;
    int32_t valveTagHandlerPid = -1;
    bool connectionSeen = false;
    bool forcedError = false;
    SignalHandle<ValveTagSignal> heldTag;
    std::unique_ptr<RotaryValveEventControl> eventControl;
    std::unique_ptr<PressureLimitTable> pressureTable;
    std::unique_ptr<PressureLimitCluster> pressureLimitCluster;
    std::unique_ptr<CanSlaveValveService> canSlaveValveService;
    std::unique_ptr<PositionClusterServer> positionClusterServer;
    std::unique_ptr<PositionClusterClient> positionClusterClient;
    std::unique_ptr<RotaryValveMode> mode;
    int8_t analysisStartPosition = 0;
    int8_t runStartPosition = 0;
    int8_t runStopPosition = -1;
    int8_t analysisStopPosition = -1;
    uint8_t setPointCount = 0;
    uint8_t syncMode = 0;
    int8_t syncArgument = -1;
    Program injection;
    Program load;
    double switchWaitSeconds = 0.0;
    SyncSignal* keptWst = nullptr;
    IntervalTimer* wstTimer = nullptr;
    std::string lockerName;
    // The lock or unlock request of the cube's remote service that waits for the change of mode.
    SignalHandle<RemoteTorvilanCommandSig> heldTorvilan;
    // The lock or unlock request of the CAN-slave valve service that waits for the change of mode.
    SignalHandle<CanSlaveValveSignal> heldCanSlave;
    SignalHandle<PositionClusterServerSignal> heldPosition;
    std::unique_ptr<DiagBuffer> switchLog;
    std::unique_ptr<DiagBuffer> indexOffsetLog;
    std::unique_ptr<RawDataVariantSource> rawData;
    int32_t partNumberBlock = -1;
    int32_t pathMapBlock = -1;
    ValvePathMap::Image pathMapImage{};
    std::string pathMapText;
};
