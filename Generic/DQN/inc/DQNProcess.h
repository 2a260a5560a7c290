#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AppProcess.h"

class DQNDebugClient;
class DQNMode;
class DiagBuffer;
class EventSignal;
class GPIOHandler;
class IntervalTimer;
class RequestConnectSig;
class TotabSignal;
class TraceScope;
class VoltageOutput;

// The process "DQNProcess": the owner of the module's remote-interface connector. It decides the
// connector mode from the configuration parameter, the remote connections and the attached device,
// writes it to the connector hardware, reports mode changes and unmet method requirements to the event
// controller, keeps the connector's tag and tells its registered clients when no device is present.
//
// Runs on its own thread; its components are used on it only.
class DQNProcess : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 18;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t REPLY_BAD_ARGUMENT = 502;
    static constexpr uint32_t MODE_REGISTER = 0x4002003C;
    static constexpr int32_t EVENT_MODE_CHANGED = 11110;

    // The process's trace scope "DQNProcess", shared by its source files (a scope name stands for one
    // scope only).
    static TraceScope& traceScope();

    // The core form: the connector of the module's own FPGA.
    DQNProcess();
    ~DQNProcess() override;
    // The simulator form, started: the connector of the CAN slave of group, reached through
    // "CanSlaveProxy", with its tag at tagAddress.
    static std::unique_ptr<DQNProcess> StartForSimulator(uint16_t tagAddress, uint8_t group);

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;
    void DefaultAbortHandler(AbortSignal* signal) override;

private:
    // False for a signal that is no run-timer notification.
    bool handleRunNotification(SigBase* signal);
    void handleConnectRequest(RequestConnectSig* request);
    DQNProcess(bool local, uint16_t tagAddress, uint8_t group);
    void checkInitialMode();
    void applyMode();
    // The supply outputs as the mode or the attached device wants them.
    void switchSupplies();
    void checkRequirement();
    void configureClass();
    void handleEvent(EventSignal* signal);
    void tick();
    void reportNoDevice();
    void handleCommand(TotabSignal* command);
    // False for a token that is none of the process's own.
    bool ownCommand(int32_t token, TotabSignal& command);
    // The connector tag's write and read: 0, or the result with which the tag refused them.
    int32_t writeTag(TotabSignal& command);
    int32_t readTag(TotabSignal& command);
    void enter(const std::string& text);

    bool localHardware = true;
    uint16_t tagAddress = 0;
    std::unique_ptr<DQNMode> mode;
    std::unique_ptr<GPIOHandler> gpio;
    std::unique_ptr<VoltageOutput> voltage;
    uint8_t slaveGroup = 0;
    bool initialModeChecked = false;
    bool classKnown = false;
    int32_t canSlaveProxyPid = -1;
    int32_t tagHandlerPid = -1;
    std::string appliedName;
    IntervalTimer* timer = nullptr;
    uint32_t tickCount = 0;
    std::string requiredMode;
    std::unique_ptr<DQNDebugClient> debugClient;
    std::vector<int32_t> clients;
    std::unique_ptr<DiagBuffer> buffer;
};
