#pragma once

#include "OpSeqDeviceProcess.h"

#include <atomic>
#include <cstdint>
#include <array>
#include <memory>

class AcquisitionChannelSignal;
class AcquisitionController;
class BLDCCombinedRampMoveOpSeqDev;
class BLDCMotorOpSeqDev;
class DeviceAutoCalib;
class DeviceBedConfigMgr;
class DeviceRobotCalibration;
class DeviceTransport;
class DeviceZAxis;
class FPGADriver;
class RawDataPointSignal;
class RawDataTimeStamp;
class RobotMotorRegistry;
class RobotPowerMonitor;
class SolenoidValveDeviceNotAborting;
class TagActivationCmdSig;
class ThetaMotor;
class TraceScope;
class TraceSignalProbe;
class YAxisMotor;
class ZAxisMotor;

// The robot module: the process "PelkoRobot" of the fraction-collector core that hosts every device of
// the robot and brings its hardware up through the phased start. It answers the valve switch and the
// drawer light itself, offers every other robot command to its devices in the order they were added,
// turns the events of its state machines into triggers of its group, and makes the raw-data points of
// the acquisition channels it collects.
//
// One per program, made and started by the fraction-collector main. Its handlers and devices run on its
// own thread; instance() may be read from any thread.
class PelkoRobot : public OpSeqDeviceProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    // The one-shot timer of the start-up delay and the trigger it sends when it expires.
    static constexpr uint32_t STARTUP_TIMER = 98765;
    static constexpr uint32_t STARTUP_DELAY_MS = 5000;
    static constexpr int32_t TRIGGER_STARTUP_DELAY_DONE = 537;
    // The module's own commands, their success and their answer to a valve or drawer it does not have.
    static constexpr int32_t TOKEN_SOLE_SWITCH = 17500;
    static constexpr int32_t TOKEN_LIGHT_DRAWER = 17513;
    static constexpr int32_t REPLY_OK = 0;
    static constexpr int32_t REPLY_BAD_PARAMETER = 502;
    // The answer to a command that no device of the robot takes.
    static constexpr int32_t REPLY_NOT_HANDLED = 503;

    PelkoRobot();
    ~PelkoRobot() override;
    PelkoRobot(const PelkoRobot&) = delete;
    PelkoRobot& operator=(const PelkoRobot&) = delete;

    // The one instance while it exists; null otherwise.
    static PelkoRobot* instance();
    static TraceScope& traceScope();

    int route(SigBase* signal) override;
    using OpSeqDeviceProcess::sigHandler;
    void sigHandler(SigBase* signal) override;
    void sigHandler(TotabSignal* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    // DEINIT phase 1 takes the interrupt handler away.
    void DefaultDeInitHandler(DeInitSignal* signal) override;

    void handleTotabSignal(TotabSignal* signal);
    void eventSigHandler(EventSignal* signal);

    RobotPowerMonitor* getPowerMonitor() const { return powerMonitor.get(); }
    // The robot interrupt (source 18, on the thread of the FPGA's step): the acquisition channels and the
    // probe sample, and the interrupt is cleared.
    void sampleInterrupt();

private:
    void initPhase1(InitSignal* signal);
    void initPhase2(InitSignal* signal);
    void initPhase3();
    void initPhase4();
    void initPhase5(InitSignal* signal);
    void initPhase6();
    void createMotors();
    // Theta, Y and Z, in this order; empty before INIT phase 1.
    std::array<BLDCMotorOpSeqDev*, 3> motors() const;
    // Removes the interrupt handler when installed and waits until no call of it runs.
    void removeInterruptHandler();
    void defineAcquisition();
    void registerRawData();
    // The module's own commands: the reply code.
    int32_t switchValve(TotabSignal* signal);
    int32_t switchDrawerLight(TotabSignal* signal);
    void sigHandler(TagActivationCmdSig* signal);
    void makeRawDataPoints(AcquisitionChannelSignal* signal);
    void addAxesPoints(RawDataPointSignal& points, const RawDataTimeStamp& stamp);

    RobotMotorRegistry* motorRegistry;
    DeviceTransport* transport;
    DeviceZAxis* zAxisDevice;
    std::unique_ptr<BLDCCombinedRampMoveOpSeqDev> rampMoveDevice;
    DeviceBedConfigMgr* bedConfigMgr;
    DeviceRobotCalibration* calibration;
    DeviceAutoCalib* autoCalib;
    AcquisitionController* acquisition;
    int32_t rawDataManagerPid = -1;
    FPGADriver* fpga = nullptr;
    TraceSignalProbe* traceProbe;
    std::unique_ptr<RobotPowerMonitor> powerMonitor;
    std::unique_ptr<SolenoidValveDeviceNotAborting> valveDevice;
    std::unique_ptr<ThetaMotor> thetaMotor;
    std::unique_ptr<YAxisMotor> yMotor;
    std::unique_ptr<ZAxisMotor> zMotor;
    std::atomic<bool> interruptInstalled{false};
};
