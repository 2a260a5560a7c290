#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "AppProcess.h"

class AbortEnd;
class CanSlaveAppDataSig;
class EventSignal;
class RemoteTorvilanCommandSig;
class SyncSignal;
class TotabSignal;

// The module's purge pump, the process "PurgePump": a stroke pump that draws and ejects solvent in
// strokes of at most 500 µl, driven over CAN-slave group 129. Host commands, the event controller's
// decisions (its on/off/initialising/busy/locked state lives in the controller's rules) and a remote
// partner's requests make it work; it turns a volume or a time into strokes, sends one hardware command
// at a time, evaluates the draw and eject errors of the reply and reports back through triggers, errors,
// the command's reply and completion sync, the remote reply and a VolumeUpdateSignal to the main.
//
// One process, made and started by the module's main, which ends and deletes it; everything runs on its
// own thread.
class PurgePump : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint8_t GROUP = 129;
    static constexpr uint8_t CMD_PUMP_INIT = 0;
    static constexpr uint8_t CMD_PUMP_DRAW = 1;
    static constexpr uint8_t CMD_PUMP_EJECT = 2;
    static constexpr uint8_t CMD_PUMP_HOME = 3;
    static constexpr uint8_t CMD_PUMP_PURGE = 4;
    static constexpr uint8_t CMD_PUMP_STOP = 5;
    static constexpr uint8_t CMD_PUMP_ABORT = 6;
    static constexpr int32_t MAX_STROKE_MICROLITRES = 500;
    static constexpr int RATE_COUNT = 8;

    // A purge in strokes.
    struct Strokes
    {
        int32_t strokes;
        int32_t microlitresPerStroke;
    };
    // Which error field of a reply is beyond its limit.
    enum class MoveError
    {
        NONE,
        DRAW,
        EJECT,
    };

    PurgePump();
    ~PurgePump() override;

    void sigHandler(SigBase* signal) override;
    void DefaultHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;
    void DefaultAbortHandler(AbortSignal* signal) override;

    // The fewest strokes of at most 500 µl for the volume, and the microlitres each.
    static Strokes strokesFromVolume(int32_t microlitres);
    // The eject rates in µl/s for the flows 500, 1000, ..., 4000 µl/min.
    static std::array<double, RATE_COUNT> ejectRates();
    // The volume of an eject time (s) at flow (µl/min, a multiple of 500 from 500 to 4000).
    static int32_t ejectTimeVolume(int32_t seconds, int32_t flow);
    // The error limits of a purge reply (steps of its strokes) and of an eject or home reply.
    static MoveError purgeError(int32_t steps, int32_t drawError, int32_t ejectError);
    static MoveError moveError(int32_t drawError, int32_t ejectError);
    // A remote partner's flow: 1 to 4000 µl/min and a multiple of 500.
    static bool isRemoteFlow(int32_t flow);

private:
    void onHardwareConnected();
    void onHardwareReply(CanSlaveAppDataSig* reply);
    void replyLocally(uint8_t command, int32_t steps, int32_t drawError, int32_t ejectError);
    void receiveWhileLocked(uint8_t command, int32_t steps, int32_t flow, int32_t strokes, int32_t drawError,
                            int32_t ejectError);
    void onHostCommand(TotabSignal* command);
    void onInternalEvent(const EventSignal& event);
    void onRemoteRequest(RemoteTorvilanCommandSig* request);
    void startRemote(int32_t parameter);
    void decideCommand(int32_t replyCode);
    void decideCommandWithInit();
    bool takeCommand(TotabSignal*& command);
    bool selectChannels(TotabSignal& command);
    int32_t flowOf(TotabSignal& command);
    Strokes strokesOf(TotabSignal& command, int32_t flow);
    void refuse(TotabSignal* command, int32_t replyCode);
    void completeSync();
    void finishAbort();
    void answerRemote(uint16_t code);
    void sendMessage(uint8_t command, int32_t strokes, int32_t microlitresPerStroke, int32_t flow);
    void setBlock(bool& block, bool on);
    Strokes traceStrokesFromVolume(int32_t microlitres);

    int32_t canSlaveProxyPid = -1;
    int32_t remoteServicePid = -1;
    TotabSignal* pendingCommand = nullptr;
    SyncSignal* pendingSync = nullptr;
    uint16_t flow = 3000;
    int32_t divoVolume = 0;
    int32_t lovoVolume = 0;
    bool moving = false;
    bool stopPending = false;
    AbortEnd* pendingAbort = nullptr;
    RemoteTorvilanCommandSig* pendingRemoteRequest = nullptr;
    bool lockedByRemote = false;
    std::array<double, RATE_COUNT> rates{};
    bool leakBlock = false;
    bool fanBlock = false;
    bool shutdownBlock = false;
    int32_t mainPid = -1;
    bool purgeAfterInit = false;
    int16_t storedStrokes = 0;
    int16_t storedMicrolitresPerStroke = 0;
    int16_t storedFlow = 0;
    std::string lockerName;
    bool present = true;
    int32_t ssvPid = -1;
    int16_t actualFlow = 0;
};
