#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "Supply24VCheck.h"

class CanSlaveAppDataSig;
class DeInitSignal;
class DisconnectSig;
class EventSignal;
class FPGADriver;
class GPIOCommandSig;
class InitSignal;
class RemoteServiceAccess;
class RequestConnectSig;
class TotabSignal;

// The 5 V and 24 V supply outputs of the connector. It switches them by mode, by their settings, by
// command and by the client of the remote service "DQN_VOLT", switches them off on a hardware error and
// when a remote client takes or leaves control, and reports their overcurrent. In the local form the
// outputs are bits of the module's FPGA and the 24 V output is supervised by an interrupt routine on its
// sample batches; in the slave form they belong to a CAN slave reached through "CanSlaveProxy", which
// reports overcurrent and switch-on itself.
//
// Not a process: the connector process hands it its signals, on its own thread. The interrupt routines
// of the local form share with it only the FPGA registers and the atomic 24 V state and first-batch flag;
// at most one local form exists in a program.
class VoltageOutput
{
public:
    static constexpr uint32_t CONTROL_REGISTER = 0x40020040;
    static constexpr uint32_t VOLTAGE_SAMPLES = 0x40080000;
    static constexpr uint32_t CURRENT_SAMPLES = 0x40080100;
    static constexpr uint32_t BIT_5V_ON = 0x1;
    static constexpr uint32_t BIT_5V_FAULT = 0x2;
    static constexpr uint32_t BIT_24V_ON = 0x4;
    static constexpr uint32_t BIT_24V_OVERCURRENT = 0x8;
    static constexpr uint32_t BIT_SAMPLES_READY = 0x10;
    static constexpr uint32_t BIT_SAMPLE_OVERRUN = 0x20;
    static constexpr uint8_t INTERRUPT_UNIT = 4;
    static constexpr uint32_t SOURCE_5V_FAULT = 10;
    static constexpr uint32_t SOURCE_24V = 11;
    static constexpr int32_t ERROR_5V = 11120;
    static constexpr int32_t ERROR_24V = 11121;

    VoltageOutput(uint8_t group, bool local);
    virtual ~VoltageOutput();
    VoltageOutput(const VoltageOutput&) = delete;
    VoltageOutput& operator=(const VoltageOutput&) = delete;

    virtual void init(InitSignal& signal);
    virtual void deinit(DeInitSignal& signal);

    void start() { started = true; }
    void setAccess(bool localControl, bool remoteEnabled);
    void setClass(uint8_t value) { deviceClass = value; }
    uint8_t getClass() const { return deviceClass.load(); }
    void setErrorReporting(bool on) { reportErrors = on; }
    bool is24VOn() const { return state24V.load() != 0; }

    void switchByMode();
    void switchByModeExplicit(bool on5, bool on24);

    // False: the command is none of this object's.
    bool handleTotabSignal(TotabSignal& command);
    // False: the message is none of this object's.
    bool handleSlaveData(const CanSlaveAppDataSig& message);
    void handleEvent(const EventSignal& event);
    void handleConnectRequest(RequestConnectSig& request);
    void handleRemoteDisconnect(const DisconnectSig& signal);
    void handleRemoteCommand(const GPIOCommandSig& command);

private:
    static constexpr uint8_t OUTPUT_5V = 0;
    static constexpr uint8_t OUTPUT_24V = 1;

    static int faultRoutine5V();
    static int routine24V();
    // The 24 V routine's work on the instance that installed it.
    void supervise24V(FPGADriver& fpga);
    // The overcurrent report (command 5) or the switch-on report (command 4) to the own process.
    void reportToProcess(uint8_t command, uint8_t output, uint8_t value) const;

    void switchOutput(uint8_t output, bool on);
    // Traces "<output> switched on|off by <cause>" and switches.
    void switchTraced(uint8_t output, bool on, const char* cause);
    void switchBothOff(const char* cause);
    void outputOff(uint8_t output);
    void setting(TotabSignal& command, uint8_t output);
    void command(TotabSignal& command, uint8_t output);
    void overcurrent(uint8_t output, uint8_t error);

    // Also read by the 24 V routine for its current limit.
    std::atomic<uint8_t> deviceClass{0};
    std::unique_ptr<RemoteServiceAccess> access;
    uint8_t group;
    int32_t canSlaveProxyPid = -1;
    bool local;
    bool started = false;
    bool state5V = false;
    // Also read by the 24 V routine, which reports a switch-on that it sees before this state.
    std::atomic<uint8_t> state24V{0};
    bool reportErrors = true;
    bool setting5V = false;
    bool setting5VArrived = false;
    bool setting24V = false;
    bool setting24VArrived = false;
    bool hardwareError = false;
    int32_t hardwareErrorNumber = 0;
    FPGADriver* fpga = nullptr;
    // Set when the 24 V output is switched off; the 24 V routine clears it after each batch.
    std::atomic<uint8_t> firstBatch{1};
    Supply24VCheck check;
    int32_t processPid = -1;
    bool interruptsInstalled = false;
};
