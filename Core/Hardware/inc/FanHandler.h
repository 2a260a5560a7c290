#pragma once

#include <cstdint>
#include <map>

#include "AppProcess.h"
#include "Mutex.h"

class CanSlaveAppDataSig;
class Fan;
class FanHandlerSignal;
class IntervalTimer;
class TotabSignal;

// The process "FanHandler": the owner of a core's fans. The static core's handler is the one of the
// module's own cores too (core types 2 and 4); each hosted slave core (type 6) has one of its own. It
// polls every fan once a second (a slave's fans only once the slave is connected), reports stalls and
// recoveries as triggers, keeps the fan-monitoring flag in the non-volatile item "Fan" and answers the
// fan commands. It owns every fan it is given and deletes it when it is replaced or the handler goes.
//
// Runs on its own thread; the static operations may be called from any process of a core it serves:
// the changes go to the handler as FanHandlerSignal, the getters read under the handler's fan lock.
class FanHandler : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint32_t POLL_MS = 1000;

    static constexpr int32_t TOKEN_SPEED_QUERY = 14300;
    static constexpr int32_t TOKEN_DUTY = 14301;
    static constexpr int32_t TOKEN_DUTY_QUERY = 14302;
    static constexpr int32_t TOKEN_DETECTION = 14303;
    static constexpr int32_t TOKEN_DETECTION_QUERY = 14304;

    static constexpr int32_t TRIGGER_MONITORING_OFF = 242;
    static constexpr int32_t TRIGGER_MONITORING_ON = 243;

    // The built-in fan of the module, added by the module's handler in INIT phase 3.
    static constexpr uint32_t FAN0_PWM_REGISTER = 0x40000064;
    static constexpr uint32_t FAN0_TACHO_REGISTER = 0x40000068;

    // By the calling block's core type: 2 and 4 create and start the module's handler ("2nd instance"
    // when it exists), 6 one for the block; any other type panics "unexpected block".
    static void create();
    // Ends and deletes the handler that create made for the calling block's core type ("no instance"
    // when there is none, "unexpected block" for another type).
    static void destroy();
    // The handler of the calling block's core type; none after the panics of destroy.
    static FanHandler* instance();

    // A fan of the module (core types 2 and 4) with the triggers of its number, sent to the handler.
    static void addFpgaFan(int32_t index, uint32_t pwmRegister, uint32_t tachoRegister, bool detection);
    // A fan of the calling slave core (type 6), sent to its handler.
    static void addCanSlaveFan(int32_t index, bool detection);
    // Hands a fan built by the caller to the handler under index.
    static void registerFan(int32_t index, Fan* fan);
    static void setDuty(int32_t index, uint8_t percent);
    static void setErrorDetection(int32_t index, bool on);
    // The values of a fan; "unknown fan" and 0 (false) for a number that names none.
    static uint16_t getSpeed(int32_t index);
    static uint8_t getDuty(int32_t index);
    static bool getErrorDetection(int32_t index);

    ~FanHandler() override;
    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // Whether it is the module's handler rather than a hosted slave's.
    bool isMainCore() const { return mainCore; }
    bool isMonitoringEnabled() const;

private:
    explicit FanHandler(bool mainCore);

    // Sends the change to the handler of the calling core; nothing when it has none.
    static void sendToHandler(FanHandlerSignal* signal);
    // Runs read on the fan of the calling core's handler under its lock; "unknown fan" and false when
    // there is none.
    template <class Read>
    static bool readFan(int32_t index, Read read);

    void poll();
    void change(FanHandlerSignal* signal);
    void takeSpeedReply(CanSlaveAppDataSig* signal);
    void handleCommand(TotabSignal* signal);
    bool runCommand(TotabSignal* signal);
    // The fan the command addresses; none, with the reply code set, when it names none or is ambiguous.
    Fan* fanForCommand(TotabSignal* signal, bool numberGiven) REQUIRES(fansLock);
    void setMonitoring(bool enabled);
    void sendTrigger(int32_t trigger);
    void waitForConnection();

    const bool mainCore;
    mutable Mutex fansLock;
    std::map<int32_t, Fan*> fans GUARDED_BY(fansLock);
    int32_t proxyPid = -1;
    bool connected = false;
    bool monitoringEnabled GUARDED_BY(fansLock) = true;
    IntervalTimer* timer = nullptr;
    int32_t nvHandle = 0;
};
