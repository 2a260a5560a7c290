#pragma once

#include "AcquisitionChannelClient.h"
#include "OpSeqDeviceGeneric.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class BLDCCombinedRampMoveAction;
struct BLDCLogRecord;
class BLDCMotorDrive;
class DiagBuffer;
class FPGADriver;
struct CombinedRampMotorJob;

// Moves several brushless-DC axes together on the one ramp generator of the FPGA: each drive follows
// its share of a common virtual ramp in run mode, so that all start, ramp and arrive together. The
// device checks and borrows the drives, computes the common ramp, programs and starts the generator,
// watches the generator and every drive's monitor once per acquisition tick and ends the action with one
// result. One device exists per program.
//
// Threads: doAction, monitorTick, finishAction and the debug shell's work (handed over as a
// BLDCDeviceCallSig) run in the host process; fill in the acquisition tick, where it touches only the
// new-move flag and two registers. The speed scale is read and written from any thread.
class BLDCCombinedRampMoveOpSeqDev : public OpSeqDeviceGeneric, public AcquisitionChannelClient
{
public:
    static constexpr const char* DEVICE_NAME = "BLDCCombinedRampMoveDevice";

    // Ramp control/status bits.
    static constexpr uint32_t RAMP_RUNNING = 0x8000;
    static constexpr uint32_t RAMP_HOLD_14 = 0x4000;
    static constexpr uint32_t RAMP_HOLD_13 = 0x2000;
    static constexpr int32_t MAX_DIVIDER = 65535;
    static constexpr int32_t DEFAULT_VIRTUAL_DISTANCE = 1000;

    // Bits of the monitor state word (its text after "CRM-Mon= " names the set bits in this order).
    struct CombinedRampMonitorState
    {
        static constexpr uint32_t MOVE = 1u << 0;
        static constexpr uint32_t CRM_TERMINATED = 1u << 1;
        static constexpr uint32_t MOTORS_TERMINATED = 1u << 2;
        static constexpr uint32_t TERMINATED = 1u << 3;
        static constexpr uint32_t ARRIVED = 1u << 4;
        static constexpr uint32_t BLOCKED = 1u << 5;
        static constexpr uint32_t FAILURE = 1u << 6;
    };

    // The combined-ramp registers.
    struct Registers
    {
        uint32_t control;
        uint32_t divider;
        uint32_t speed;
        uint32_t end;
        uint32_t position;
    };

    // The common ramp of a move.
    struct Ramp
    {
        int32_t virtualDistance;
        int32_t speedValue;
        int32_t divider;
        double vMin;
        double aMin;
        double vAdjusted;
        double aAdjusted;
    };

    // rampTickSeconds: the FPGA ramp tick (0.00005 on the robot).
    BLDCCombinedRampMoveOpSeqDev(const Registers& registers, double rampTickSeconds);
    ~BLDCCombinedRampMoveOpSeqDev() override;

    // The device of the program; null when there is none.
    static BLDCCombinedRampMoveOpSeqDev* instance();

    // The common ramp of the jobs (their distances, factors and virtual and adapted limits are filled in)
    // at speed scale s and ramp tick t.
    static Ramp computeRamp(std::vector<CombinedRampMotorJob>& jobs, double s, double t);
    // "CRM-Mon= " and the names of the set bits.
    static std::string monitorStateText(uint32_t state);

    void initPhase2(InitSignal* signal) override;
    void deinitPhase5(DeInitSignal* signal) override;
    void abortStart() override;
    void doAction(uint32_t channel, bool abortRequested) override;
    void finishAction(int32_t result, uint32_t channel) override;
    // Acquisition channel signals and the shell's calls are taken here; everything else by the base.
    void receiveSignal(SigBase* signal) override;

    void fill(AcquisitionChannelSignal* signal) override;
    void consume(AcquisitionChannelSignal* signal) override;
    // The signal consumer's consume stays visible beside the acquisition channel's.
    using OpSeqDeviceGeneric::consume;

    // Switches off every drive of the running move.
    void shutDown();

    double getSpeedScale() const { return speedScale.load(); }
    void setSpeedScale(double scale) { speedScale.store(scale); }
    uint32_t getMonitorState() const { return monitorState; }
    // The diagnosis buffers by name, for reading; null before INIT phase 2.
    const DiagBuffer* findBuffer(const std::string& bufferName) const;

private:
    BLDCCombinedRampMoveAction* currentMove();
    void monitorTick(bool newMove, int32_t position, int32_t status);
    void superviseDrives();
    // Effective values and the double-axis check; the motors' index and status check; the allocation.
    int32_t prepareJobs(BLDCCombinedRampMoveAction& action);
    int32_t checkMotors(BLDCCombinedRampMoveAction& action);
    int32_t allocateDrives(BLDCCombinedRampMoveAction& action);
    void releaseDrives(const BLDCCombinedRampMoveAction& action);
    void enterRunMode(BLDCCombinedRampMoveAction& action);
    void startRamp(BLDCCombinedRampMoveAction& action);
    void completeMove(BLDCCombinedRampMoveAction& action);
    // Completes the running move, frees its drives and clears the move data.
    void endMove();
    void clearMoveData();
    void logRecord(const BLDCLogRecord& record);
    uint32_t readRegister(uint32_t address) const;
    void writeRegister(uint32_t address, uint32_t value);

    Registers registers;
    double rampTick;
    FPGADriver* fpga;
    std::atomic<double> speedScale{1.0};
    int32_t rampEnd = 0;
    std::atomic<bool> newMoveFlag{false};
    std::vector<BLDCMotorDrive*> drives;
    int32_t elapsedTicks = 0;
    uint32_t monitorState = 0;
    uint32_t monitorCompanion = 0;
    uint32_t previousMonitorState = 0;
    uint32_t previousMonitorCompanion = 0;
    int32_t rampPosition = 0;
    int32_t rampStatus = 0;
    int32_t previousRampStatus = 0;
    int32_t progress = 0;
    int32_t previousProgress = -1;
    std::unique_ptr<DiagBuffer> actionLog;
    std::unique_ptr<DiagBuffer> eventLog;
};
