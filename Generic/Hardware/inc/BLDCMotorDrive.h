#pragma once

#include "ContinuousMonitorConfig.h"
#include "CurrentStatistics.h"
#include "DynamicControllerParams.h"
#include "ThermalSimulationConfig.h"
#include "TransientMonitorConfig.h"

#include <atomic>
#include <cstdint>
#include <string>

class BLDCMotorTag;
class FPGADriver;

// Register conversions of the brushless-DC axes: speeds in counts per ms, currents in mA.
// v * 256 / 20, rounded half away from zero, clamped to 0 .. 32767.
int32_t speedToRegister(double countsPerMs);
uint32_t registerToSpeed(uint32_t value);
// truncate(mA * 3464 / 1000), the mA value taken as unsigned.
uint32_t currentToRegister(int32_t current_mA);
// truncate(sqrt(ia^2 + ib^2) * 1000 / 3464) in single precision.
int32_t phaseCurrentsToMilliampere(int32_t ia, int32_t ib);

// The low layer of one brushless-DC axis: writes modes and setpoints into the motor's FPGA register
// block, reads position and status back, supervises each monitored move (transient monitor), watches
// the standing motor (continuous monitor) and keeps a thermal model of the motor.
//
// The drive owns no process and has no lock. readHardwareStatus runs in the axis device's acquisition
// tick; update and every other operation run in the process of the device that has allocated the drive.
// The one value handed from that process to the tick is the new-move flag, an atomic.
class BLDCMotorDrive
{
public:
    // Drive modes.
    enum Mode : uint8_t
    {
        PWM = 0,
        WOBBLE_A_B = 1,
        WOBBLE_B_C = 2,
        WOBBLE_C_A = 3,
        ROT_VOLTAGE = 4,
        VOLTAGES = 5,
        VOLTAGE_SIN = 6,
        CURRENT = 7,
        CURRENT_SIN = 8,
        SPEED = 9,
        SPEED_SIN = 10,
        POSITION = 11,
        POSITION_SIN = 12,
        RUN = 13,
        RUN_TEST = 14,
        MODE_MAX = 15
    };

    // Drive result codes.
    enum Result : int32_t
    {
        RA_DONE = 0,
        RE_UNEXPECTED_BLOCKED = 1000,
        RE_EXPECTED_BLOCK_FAILED = 1001,
        RE_POSITION_DEVIATION = 1002,
        RE_OVER_TEMP = 1003,
        RE_POSITION_LIMIT_ERROR = 1004,
        RE_ENCODER_FAILED = 1005,
        RE_LOW_CURRENT_MOVE = 1006,
        RE_OVER_CURRENT = 1007
    };

    // Transient-monitor result flags.
    enum TransientMonitorResultFlag : int32_t
    {
        BLDCMD_TM_RESFL_NONE = 0,
        BLDCMD_TM_RESFL_ERROR = 1,
        BLDCMD_TM_RESFL_ABORTED = 2
    };

    // Bits of the transient-monitor state word (three bytes used).
    struct TransientMonitorState
    {
        static constexpr uint32_t EXPECT_BLOCKING = 1u << 0;
        static constexpr uint32_t SETTLE_CTRL = 1u << 1;
        static constexpr uint32_t CHECK_CTRL_DECAY = 1u << 2;
        static constexpr uint32_t MOVE = 1u << 3;
        static constexpr uint32_t TERMINATED = 1u << 4;
        static constexpr uint32_t CHECKING_BLOCK = 1u << 5;
        static constexpr uint32_t CHECKING_CTRL_DECAY = 1u << 6;
        static constexpr uint32_t SETTLING_ZONE = 1u << 7;
        static constexpr uint32_t DROP_ZONE = 1u << 8;
        static constexpr uint32_t ARRIVED = 1u << 9;
        static constexpr uint32_t DECAYED = 1u << 10;
        static constexpr uint32_t BLOCKED_POS = 1u << 11;
        static constexpr uint32_t BLOCKED_CURR = 1u << 12;
        static constexpr uint32_t ABORTED = 1u << 13;
        static constexpr uint32_t ERR_BLOCKED_POS = 1u << 14;
        static constexpr uint32_t ERR_BLOCKED_CURR = 1u << 15;
        static constexpr uint32_t ERR_LOW_CURR = 1u << 16;
    };

    // Bits of the drive status word (continuous monitor).
    struct DriveStatusFlags
    {
        static constexpr uint32_t INDEX_FOUND = 1u << 0;
        static constexpr uint32_t ON = 1u << 1;
        static constexpr uint32_t POSMODE = 1u << 2;
        static constexpr uint32_t RUNMODE = 1u << 3;
        static constexpr uint32_t MOVING = 1u << 4;
        static constexpr uint32_t POSDEV = 1u << 5;
        static constexpr uint32_t ERR_POSDEV = 1u << 6;
        static constexpr uint32_t ERR_OVRTEMP = 1u << 7;
        static constexpr uint32_t ERR_OVRCURR = 1u << 8;
        static constexpr uint32_t ERRHW_POS = 1u << 9;
        static constexpr uint32_t ERRHW_ENC = 1u << 10;
    };

    // What readHardwareStatus saw in one tick; the second word is not used.
    struct HardwareStatus
    {
        static constexpr uint32_t INDEX_FOUND = 1u << 0;
        static constexpr uint32_t NEW_MOVE = 1u << 4;
        static constexpr uint32_t OVER_CURRENT = 1u << 8;
        static constexpr uint32_t POSITION_LIMIT = 1u << 9;
        static constexpr uint32_t ENCODER_ERROR = 1u << 10;

        uint32_t flags = 0;
        uint32_t unused = 0;
    };

    // The supervision of the current move.
    struct MoveState
    {
        int32_t StartPos = 0;
        int32_t TargetPos = 0;
        uint8_t direction = 0;
        int32_t DropZoneSpeed_cntsPerTick = 0;
        int32_t StartupCounterLimit = 0;
        int32_t BlockCounterLimit = 0;
        int32_t BlockDetSpeed_cntsPerTick = 0;
        int32_t CtrlDecayCounterLimit_Block = 0;
        int32_t CtrlDecayCounterLimit_Decay = 0;
        int32_t CurrentLowCounterLimit = 0;
        int32_t ElapsedTicks = 0;
        int32_t CurrPos = 0;
        int32_t LastPos = 0;
        int32_t FPGAStatus = 0;
        int32_t RemainingDistance = 0;
        int32_t LastRemainingDistance = 0;
        int32_t TripPerTick = 0;
        int32_t TripToTargetPerTick = 0;
        int32_t BlockCounter = 0;
        int32_t CtrlDecayCounter_Block = 0;
        int32_t CtrlDecayCounter_Decay = 0;
        int32_t CurrentLowCounter = 0;
        CurrentStatistics statistics;
    };

    // The continuous monitor's and the thermal model's running values.
    struct ThermalState
    {
        int32_t current_mA = 0;
        int32_t PosDevCounterLimit = 0;
        int32_t PosDevCounter = 0;
        double ThermalSim_TempAboveAmbient = 0.0;
        double ThermalSim_TempAbs = 0.0;
    };

    // Control/status register bits.
    static constexpr uint32_t CTRL_ENABLED = 1u << 0;
    static constexpr uint32_t CTRL_OVER_CURRENT = 1u << 2;
    static constexpr uint32_t CTRL_POSITION_LIMIT = 1u << 3;
    static constexpr uint32_t CTRL_ENCODER_ERROR = 1u << 4;
    static constexpr uint32_t CTRL_ERROR_BITS = 0x3C;
    // Encoder register: the index has been found.
    static constexpr uint32_t ENCODER_INDEX_FOUND = 1u << 12;
    // The fixed readings of this host: phase currents, encoder error counters.
    static constexpr int32_t PHASE_CURRENT_READING = 1154;
    static constexpr uint32_t ENCODER_ERROR_WORD = 0xFFFF4321;
    static constexpr int32_t LONGEST_ENCODER_CORRECTION = -20482;

    // Motor-block register offsets.
    static constexpr uint32_t OFFSET_LR = 4;
    static constexpr uint32_t OFFSET_MODE = 24;
    static constexpr uint32_t OFFSET_MODE_PARAMETER1 = 32;
    static constexpr uint32_t OFFSET_MODE_PARAMETER2 = 36;
    static constexpr uint32_t OFFSET_POS_P_GAIN = 48;
    static constexpr uint32_t OFFSET_POS_D_GAIN = 52;
    static constexpr uint32_t OFFSET_SF = 56;
    static constexpr uint32_t OFFSET_SPD_LIMIT = 60;
    static constexpr uint32_t OFFSET_SPD_P_GAIN = 64;
    static constexpr uint32_t OFFSET_SPD_I_GAIN = 68;
    static constexpr uint32_t OFFSET_IF = 72;
    static constexpr uint32_t OFFSET_ACC_LIMIT = 76;
    static constexpr uint32_t OFFSET_IP = 80;
    static constexpr uint32_t OFFSET_II = 84;
    static constexpr uint32_t OFFSET_ENCODER_ALIGNMENT = 100;
    static constexpr uint32_t OFFSET_CALIBRATION = 104;
    static constexpr uint32_t OFFSET_ANGLE_DIFFERENCE = 112;
    static constexpr uint32_t OFFSET_TARGET_POSITION = 132;
    static constexpr uint32_t OFFSET_LOWER_POSITION_LIMIT = 136;
    static constexpr uint32_t OFFSET_UPPER_POSITION_LIMIT = 140;
    static constexpr uint32_t OFFSET_ACTUAL_POSITION = 144;
    static constexpr uint32_t OFFSET_SPEED_SETPOINT = 148;
    static constexpr uint32_t OFFSET_WORD152 = 152;
    static constexpr uint32_t OFFSET_CURRENT_SETPOINT = 156;
    static constexpr uint32_t OFFSET_WORD160 = 160;
    static constexpr uint32_t OFFSET_WORD164 = 164;
    static constexpr uint32_t OFFSET_VOLTAGE1 = 168;
    static constexpr uint32_t OFFSET_VOLTAGE2 = 172;
    static constexpr uint32_t OFFSET_PWM_UA = 184;
    static constexpr uint32_t OFFSET_PWM_UB = 188;
    static constexpr uint32_t OFFSET_PWM_UC = 192;
    static constexpr uint32_t OFFSET_WORD196 = 196;

    // The controller-block words: offsets from controllerBase but for byteFlag and encoderKind
    // (0 = no encoder).
    BLDCMotorDrive(const char* name, uint32_t motorBase, uint32_t controllerBase, BLDCMotorTag* tag, double tickMs,
                   uint32_t controlOffset, uint32_t crmPosition1Offset, uint32_t crmPosition2Offset, uint8_t byteFlag,
                   uint32_t crmStartOffset, uint32_t crmEndOffset, int32_t encoderKind, uint32_t encoderOffset,
                   uint32_t controllerWord12Offset, uint32_t controllerWord16Offset);
    BLDCMotorDrive(const BLDCMotorDrive&) = delete;
    BLDCMotorDrive& operator=(const BLDCMotorDrive&) = delete;

    const std::string& getName() const { return name; }
    // Whether the drive answered at start-up; the simulated register block always does.
    bool isDetected() const { return detected; }
    double getTickMs() const { return tickMs; }
    BLDCMotorTag* getTag() const { return tag; }

    // Parameter sets.
    void setDefaultTransientMonitorConfig(const TransientMonitorConfig& config);
    void setContinuousMonitorConfig(const ContinuousMonitorConfig& config);
    void setControllerParams(const DynamicControllerParams& params);
    void setThermalSimulationConfig(const ThermalSimulationConfig& config);
    const TransientMonitorConfig& getDefaultTransientMonitorConfig() const { return defaultConfig; }
    const TransientMonitorConfig& getActiveTransientMonitorConfig() const { return activeConfig; }
    const DynamicControllerParams& getControllerParams() const { return controllerParams; }
    const ContinuousMonitorConfig& getContinuousMonitorConfig() const { return continuousConfig; }
    const ThermalSimulationConfig& getThermalSimulationConfig() const { return thermalConfig; }

    // Moves and modes.
    void moveTo(int32_t pos, double countsPerMs, int32_t current_mA, const TransientMonitorConfig& config);
    void setPositionModeWithCurrent(int32_t pos, int32_t current_mA);
    void run(double countsPerMs, int32_t current_mA);
    void setDriveOff();
    void abortMove();
    void setMode(uint8_t mode, int32_t set1, int32_t set2, int32_t set3);
    void setModeIRQ(uint8_t mode, int32_t set1, int32_t set2, int32_t set3);
    void moveToIRQ(int32_t pos, double countsPerMs, int32_t current_mA);
    void setCrmRange(int32_t start, int32_t end);
    // Sets the new-move flag for the acquisition tick and, when the monitor switches gains for settling,
    // writes the Move gains.
    void markMoveStart();
    uint8_t getMode() const;
    int32_t getDrivePosition() const;
    void setupTransientMonitor(int32_t target, const TransientMonitorConfig& config, int32_t statisticsScale);

    // Register access for calibration, referencing and the robot axes.
    void writeEncoderAlignment(uint32_t value);
    void writeCalibrationWord(int32_t value);
    int32_t readCalibrationWord() const;
    uint32_t readLRWord() const;
    int32_t readAngleDifference() const;
    int32_t readTargetPosition() const;
    // The travel the drive allows, in counts (the robot opens it wide: its devices keep the axes in range).
    void writePositionLimits(int32_t lower, int32_t upper);
    uint32_t readControlRegister() const;
    // 1 without an encoder, else the index-found bit of the encoder register.
    int32_t readEncoderIndexFound() const;
    // The fixed encoder-error word (nibbles: pattern, missing, invalid, mismatch index) and the
    // longest correction.
    uint32_t readEncoderErrorCounters() const { return ENCODER_ERROR_WORD; }
    int32_t readLongestEncoderCorrection() const { return LONGEST_ENCODER_CORRECTION; }

    // The per-tick pair: readHardwareStatus in the acquisition tick, update in the device's process.
    void readHardwareStatus(int32_t& pos, int32_t& status, HardwareStatus& hardwareStatus, int32_t& ia,
                            int32_t& ib);
    void update(int32_t pos, int32_t status, const HardwareStatus& hardwareStatus, int32_t ia, int32_t ib,
                double ambientTemp);

    // Errors.
    void clearErrorBits(uint32_t mask);
    // Clears the first pending sticky error of the control register; true when none was pending.
    bool clearNextHardwareError();
    void clearHardwareErrorFlags();
    void clearTransientMonitorState();

    // Results.
    int32_t resultCode() const;
    static const char* resultText(int32_t code);
    int32_t transientMonitorResultFlag() const;
    static const char* transientMonitorResultFlagName(int32_t flag);
    static const char* modeName(int32_t mode);

    int32_t getMotorCurrent_mA() const;

    // State.
    uint32_t getTransientMonitorState() const { return monitorState; }
    uint32_t getDriveStatus() const { return driveStatus; }
    const MoveState& getMoveState() const { return moveState; }
    const ThermalState& getThermalState() const { return thermalState; }
    // The words that mirror the monitor state and the drive status for trace probes.
    const uint32_t* transientMonitorStateProbe() const { return &monitorStateProbe; }
    const uint32_t* driveStatusProbe() const { return &driveStatusProbeWord; }

    // Text forms.
    static std::string transientMonitorStateText(uint32_t state);
    static std::string transientMonitorStateShortText(uint32_t state);
    static std::string driveStatusText(uint32_t status);
    std::string moveStateText() const;
    std::string thermalStateText() const;

    // Ownership by one device at a time.
    int32_t allocate(const void* owner);
    int32_t release(const void* owner);
    int32_t allocationCount(const void* owner) const;

private:
    // The two phase-current readings of this host (no current is measured).
    void readPhaseCurrents(int32_t& ia, int32_t& ib) const;
    uint32_t readRegister(uint32_t address) const;
    void writeRegister(uint32_t address, uint32_t value);
    // Writes the mode's setpoints (steps 1, 2, 4, 5 and 9 of a mode change); traced or not.
    // Clears the first pending sticky error of the control value in the register (position limit, then
    // encoder, then over-current) and answers its hardware-status flag, 0 when none was pending.
    uint32_t takeNextStickyError(uint32_t control);
    void writeModeRegisters(uint8_t mode, int32_t set1, int32_t set2, int32_t set3, bool traced);
    void superviseMove(int32_t pos, int32_t current);
    void terminate();
    void superviseStandingMotor(bool wasMoving);
    void simulateTemperature(int32_t current, double ambientTemp);
    void writeGains(int32_t posP, int32_t posD, int32_t spdP, int32_t spdI);

    std::string name;
    bool detected = true;
    uint32_t motorBase;
    uint32_t controllerBase;
    uint32_t controlAddress;
    uint32_t crmPosition1Address;
    uint32_t crmPosition2Address;
    uint8_t byteFlag;
    uint32_t crmStartAddress;
    uint32_t crmEndAddress;
    int32_t encoderKind;
    uint32_t encoderAddress;
    uint32_t controllerWord12Address;
    uint32_t controllerWord16Address;
    BLDCMotorTag* tag;
    double tickMs;
    TransientMonitorConfig defaultConfig;
    DynamicControllerParams controllerParams;
    const void* owner = nullptr;
    int32_t allocations = 0;
    TransientMonitorConfig activeConfig;
    std::atomic<bool> newMove{false};
    MoveState moveState;
    uint32_t monitorState = 0;
    uint32_t monitorCompanion = 0;
    uint32_t previousMonitorState = 0;
    uint32_t previousMonitorCompanion = 0;
    ContinuousMonitorConfig continuousConfig;
    ThermalSimulationConfig thermalConfig;
    ThermalState thermalState;
    uint32_t driveStatus = 0;
    uint32_t previousDriveStatus = 0;
    uint32_t monitorStateProbe = 0;
    uint32_t driveStatusProbeWord = 0;
    FPGADriver* fpga;
};
