#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "AppProcess.h"

class CanSlaveAppDataSig;
class GPFunctionSignal;
class IntervalTimer;
class TimeOverSignal;
class TotabSignal;

// The housekeeping process "DynamicMiscBase" of every dynamic core (core types 3 to 8). It answers the
// module-identity, date and time, boot, hosting and LAN commands and the state of the last firmware
// load; it takes the module time and distributes it (a time set through it raises the time event, goes
// on to the static core's "StaticMiscBase", which sets the clock, and to a hosted slave); it reports
// hosted slave cores coming and going to "StaticMiscMain".
//
// Runs on its own thread; the program-wide counts of these processes change only while cores are
// built and ended, one core at a time.
class DynamicMiscBase : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    // Functions of the GPFunctionSignal it takes; the value is the calendar time in seconds.
    static constexpr int32_t FUNCTION_SET_TIME = 1;
    static constexpr int32_t FUNCTION_DISTRIBUTE_TIME = 2;
    // The functions with which a new time goes on to "MoccaMessageHandler" and "StaticMiscBase".
    static constexpr int32_t FUNCTION_MOCCA_TIME = 3;
    static constexpr int32_t FUNCTION_STATIC_TIME = 4;
    // The value event (class 'V') that a new time raises, with the time as parameter.
    static constexpr int32_t EVENT_NEW_TIME = 170;
    // The slave's message groups: its clock (and the acknowledge of every queued message), its boot.
    static constexpr uint8_t GROUP_CLOCK = 0;
    static constexpr uint8_t GROUP_BOOT = 4;
    static constexpr uint8_t BOOT_RESIDENT = 0;
    static constexpr uint8_t BOOT_MAIN = 1;
    // The removal wait of "~HOST" without a delay and with the delay 0.
    static constexpr uint32_t HOST_REMOVAL_MS = 2000;
    static constexpr uint32_t HOST_REMOVAL_NOW_MS = 500;
    // The delay of "BOOT:RSET" and "BOOT:XFER" without one, in seconds.
    static constexpr int32_t BOOT_DELAY_S = 2;

    // A core type outside 3 to 8 panics "Unexpected core type".
    explicit DynamicMiscBase(int32_t coreType);
    ~DynamicMiscBase() override;

    void sigHandler(SigBase* signal) override;
    // Phase 1: the pids of "MoccaMessageHandler", "StaticMiscMain" and "StaticMiscBase"; phase 2: the
    // proxy's registration and the commands; phase 6: the slave's clock and the "add " report.
    void DefaultInitHandler(InitSignal* signal) override;
    // Phase 1: the "rem " report; phase 5: the action timers end; phase 6: the slave queue is dropped.
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    // This process's place among all DynamicMiscBase processes made in the program, from 1.
    uint8_t getInstance() const { return instance; }
    // 0 while not known.
    int32_t getStaticMiscBasePid() const { return staticMiscBasePid; }
    // Existing processes of module cores (types 3 and 4), and of all cores.
    static uint8_t moduleCoreCount();
    static uint8_t allCount();

private:
    // What a running action timer does when it expires.
    enum class Action : uint32_t
    {
        REMOVE_HOSTED_CORE = 1,
        RESTART,
        SWITCH_FIRMWARE,
    };

    void handleFunction(GPFunctionSignal* signal);
    void handleCommand(TotabSignal* signal);
    // Answers false for a token of neither list.
    bool runCommand(TotabSignal* signal);
    bool runIdentityCommand(TotabSignal* signal);
    bool runSettingCommand(TotabSignal* signal);
    void expire(TimeOverSignal* signal);
    void setTime(int64_t seconds, bool fromCommand);
    void distributeTime(int64_t seconds);
    void queueForSlave(CanSlaveAppDataSig* message);
    void slaveAnswered();
    void dropSlaveQueue();
    void startAction(Action action, uint32_t ms);
    void hostCommand(TotabSignal* signal);
    void hostingCommand(TotabSignal* signal);
    void bootCommand(TotabSignal* signal, Action action);
    void reportHostedCore(const char* prefix);
    int32_t moduleMode() const;

    int32_t coreType;
    uint8_t instance = 0;
    int32_t moccaMessageHandlerPid = 0;
    int32_t staticMiscBasePid = 0;
    int32_t staticMiscMainPid = -1;
    int32_t canSlaveProxyPid = -1;
    bool slaveConnected = false;
    std::deque<CanSlaveAppDataSig*> slaveQueue;
    // The running action timers, each with the action it carries as its cookie.
    std::map<IntervalTimer*, Action> actionTimers;
    int32_t loadState = -1;
    int32_t loadError = 0;
    // Kept while the firmware runs.
    std::string supplementaryBoardInfo;
};
