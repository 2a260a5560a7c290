#include "BLDCMotorDrive.h"

#include "BLDCMotorTag.h"
#include "FPGADriver.h"
#include "Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>

namespace
{
TraceScope driveScope("BLDCMotorDrive");
TraceScope setModeScope("BLDCMotorDriveSetMode");

constexpr int32_t DEFAULT_ACC_LIMIT = 2340;
constexpr uint32_t ENABLE_BIT = BLDCMotorDrive::CTRL_ENABLED;

using TM = BLDCMotorDrive::TransientMonitorState;
using DS = BLDCMotorDrive::DriveStatusFlags;
using HW = BLDCMotorDrive::HardwareStatus;

void assign(uint32_t& word, uint32_t bits, bool value)
{
    word = value ? (word | bits) : (word & ~bits);
}

int32_t ticksOf(double ms, double tickMs)
{
    return static_cast<int32_t>(ms / tickMs + 0.5);
}
}

#define DRIVE_TRACE(scope, level, streamText) TRACE_STREAM(scope, level, "BLDC (" << name << "): " << streamText)

int32_t speedToRegister(double countsPerMs)
{
    const double value = std::round(countsPerMs * 256.0 / 20.0);
    if (!(value > 0.0))
        return 0;
    return value > 32767.0 ? 32767 : static_cast<int32_t>(value);
}

uint32_t registerToSpeed(uint32_t value)
{
    return (value * 20u) >> 8;
}

uint32_t currentToRegister(int32_t current_mA)
{
    return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<uint32_t>(current_mA)) * 3464u / 1000u);
}

int32_t phaseCurrentsToMilliampere(int32_t ia, int32_t ib)
{
    const float a = static_cast<float>(ia);
    const float b = static_cast<float>(ib);
    return static_cast<int32_t>(std::sqrt(a * a + b * b) * 1000.0f / 3464.0f);
}

BLDCMotorDrive::BLDCMotorDrive(const char* name, uint32_t motorBase, uint32_t controllerBase, BLDCMotorTag* tag,
                               double tickMs, uint32_t controlOffset, uint32_t crmPosition1Offset,
                               uint32_t crmPosition2Offset, uint8_t byteFlag, uint32_t crmStartOffset,
                               uint32_t crmEndOffset, int32_t encoderKind, uint32_t encoderOffset,
                               uint32_t controllerWord12Offset, uint32_t controllerWord16Offset)
    : name(name),
      motorBase(motorBase),
      controllerBase(controllerBase),
      controlAddress(controllerBase + controlOffset),
      crmPosition1Address(controllerBase + crmPosition1Offset),
      crmPosition2Address(controllerBase + crmPosition2Offset),
      byteFlag(byteFlag),
      crmStartAddress(controllerBase + crmStartOffset),
      crmEndAddress(controllerBase + crmEndOffset),
      encoderKind(encoderKind),
      encoderAddress(controllerBase + encoderOffset),
      controllerWord12Address(controllerBase + controllerWord12Offset),
      controllerWord16Address(controllerBase + controllerWord16Offset),
      tag(tag),
      tickMs(tickMs),
      activeConfig(defaultConfig),
      fpga(FPGADriver::instance())
{
    writeCalibrationWord(0);
    setContinuousMonitorConfig(ContinuousMonitorConfig());
    setThermalSimulationConfig(ThermalSimulationConfig());
}

uint32_t BLDCMotorDrive::readRegister(uint32_t address) const
{
    return fpga->GetRegister32(address);
}

void BLDCMotorDrive::writeRegister(uint32_t address, uint32_t value)
{
    fpga->SetRegister32(address, value);
}

// ---- Parameter sets ----

void BLDCMotorDrive::setDefaultTransientMonitorConfig(const TransientMonitorConfig& config)
{
    defaultConfig = config;
}

void BLDCMotorDrive::setContinuousMonitorConfig(const ContinuousMonitorConfig& config)
{
    continuousConfig = config;
    thermalState.PosDevCounterLimit = ticksOf(config.PosDevTimeout_ms, tickMs);
}

void BLDCMotorDrive::setControllerParams(const DynamicControllerParams& params)
{
    controllerParams = params;
}

void BLDCMotorDrive::setThermalSimulationConfig(const ThermalSimulationConfig& config)
{
    thermalConfig = config;
    thermalConfig.ISqrToDegPerTick = config.ISqrToDegPerSecmAmA * tickMs / 1000.0;
    thermalConfig.ExpDecayTimeConstTicks = config.ExpDecayTimeConst / (tickMs / 1000.0);
    thermalConfig.DecayConst = std::exp(-1.0 / thermalConfig.ExpDecayTimeConstTicks);
}

// ---- Modes ----

uint8_t BLDCMotorDrive::getMode() const
{
    return static_cast<uint8_t>(readRegister(motorBase + OFFSET_MODE) & 0x7FFF);
}

int32_t BLDCMotorDrive::getDrivePosition() const
{
    return static_cast<int32_t>(readRegister(motorBase + OFFSET_ACTUAL_POSITION));
}

void BLDCMotorDrive::writeModeRegisters(uint8_t mode, int32_t set1, int32_t set2, int32_t set3, bool traced)
{
    const uint32_t spdLimit = motorBase + OFFSET_SPD_LIMIT;
    const uint32_t accLimit = motorBase + OFFSET_ACC_LIMIT;
    writeRegister(spdLimit, 0);
    if (traced)
        DRIVE_TRACE(setModeScope, 1, "set dataSpdLimit" << "[0x" << std::hex << spdLimit << std::dec << "] = " << 0);
    writeRegister(accLimit, DEFAULT_ACC_LIMIT);
    if (traced)
    {
        DRIVE_TRACE(setModeScope, 1,
                    "set dataAccLimit" << "[0x" << std::hex << accLimit << std::dec << "] = " << DEFAULT_ACC_LIMIT);
        DRIVE_TRACE(setModeScope, 1,
                    "set mode" << "[0x" << std::hex << motorBase + OFFSET_MODE << std::dec << "]" << " '"
                               << modeName(mode) << "'(" << static_cast<int>(mode) << "), " << set1 << ", " << set2
                               << ", " << set3);
    }
    if (getMode() != mode)
    {
        if (!traced)
            TRACE_INT(setModeScope, "setModeIRQ::getMode() != mode");
        writeRegister(motorBase + OFFSET_MODE, mode | 0x80000000u);
    }
    const bool enable = mode != 0 || set1 != 0 || set2 != 0 || set3 != 0;
    assign(driveStatus, DS::ON, enable);
    if (enable)
        fpga->OrToRegister32(controlAddress, ENABLE_BIT);
    else
        fpga->AndToRegister32(controlAddress, ~ENABLE_BIT);
    if (traced)
    {
        const uint32_t control = readControlRegister();
        DRIVE_TRACE(setModeScope, 1,
                    "drive status [0x" << std::hex << controlAddress << "] = " << control << std::dec << " -> "
                                       << ((control & ENABLE_BIT) != 0 ? "ENABLED" : "DISABLED"));
        DRIVE_TRACE(setModeScope, 1, "PC: immediately change of mode");
        assign(driveStatus, DS::POSMODE, mode == POSITION);
        assign(driveStatus, DS::RUNMODE, mode == RUN);
    }

    const auto put = [this](uint32_t offset, int32_t value) { writeRegister(motorBase + offset, value); };
    const auto putNonZero = [this](uint32_t offset, int32_t value) {
        if (value != 0)
            writeRegister(motorBase + offset, value);
    };
    const auto at = [this](uint32_t offset) { return motorBase + offset; };
    switch (mode)
    {
    case PWM:
        put(OFFSET_PWM_UA, set1);
        put(OFFSET_PWM_UB, set2);
        put(OFFSET_PWM_UC, set3);
        if (traced)
            DRIVE_TRACE(setModeScope, 1,
                        "MODE_PWM ua:" << "[0x" << std::hex << at(OFFSET_PWM_UA) << std::dec << "] = " << set1
                                       << ", ub:" << "[0x" << std::hex << at(OFFSET_PWM_UB) << std::dec << "] = " << set2
                                       << ", uc:" << "[0x" << std::hex << at(OFFSET_PWM_UC) << std::dec << "] = "
                                       << set3);
        break;
    case WOBBLE_A_B:
    case WOBBLE_B_C:
    case WOBBLE_C_A:
        put(OFFSET_PWM_UA, set3);
        put(OFFSET_PWM_UB, set3);
        put(OFFSET_PWM_UC, set3);
        put(OFFSET_MODE_PARAMETER1, set1);
        put(OFFSET_MODE_PARAMETER2, set2);
        break;
    case VOLTAGES:
        put(OFFSET_VOLTAGE1, set1);
        put(OFFSET_VOLTAGE2, set2);
        break;
    case CURRENT:
        put(OFFSET_CURRENT_SETPOINT, set1);
        break;
    case SPEED:
        put(OFFSET_SPEED_SETPOINT, set1);
        putNonZero(OFFSET_ACC_LIMIT, set2);
        break;
    case POSITION:
        put(OFFSET_TARGET_POSITION, set1);
        putNonZero(OFFSET_SPD_LIMIT, set2);
        putNonZero(OFFSET_ACC_LIMIT, set3);
        if (traced)
            DRIVE_TRACE(setModeScope, 1,
                        "MODE_POSITION pos:" << "[0x" << std::hex << at(OFFSET_TARGET_POSITION) << std::dec << "] = "
                                             << set1 << ", spd:" << "[0x" << std::hex << spdLimit << std::dec
                                             << "] = " << set2 << ", acc:" << "[0x" << std::hex << accLimit
                                             << std::dec << "] = " << set3);
        break;
    case RUN:
        putNonZero(OFFSET_SPD_LIMIT, set1);
        putNonZero(OFFSET_ACC_LIMIT, set2);
        if (traced)
            DRIVE_TRACE(setModeScope, 1,
                        "MODE_RUN spd:" << "[0x" << std::hex << spdLimit << std::dec << "] = " << set1 << ", acc:"
                                        << "[0x" << std::hex << accLimit << std::dec << "] = " << set2);
        break;
    case ROT_VOLTAGE:
    case VOLTAGE_SIN:
    case CURRENT_SIN:
    case SPEED_SIN:
    case POSITION_SIN:
    case RUN_TEST:
        put(OFFSET_MODE_PARAMETER1, set1);
        put(OFFSET_MODE_PARAMETER2, set2);
        break;
    default:
        break;
    }
}

void BLDCMotorDrive::setMode(uint8_t mode, int32_t set1, int32_t set2, int32_t set3)
{
    writeModeRegisters(mode, set1, set2, set3, true);
}

void BLDCMotorDrive::setModeIRQ(uint8_t mode, int32_t set1, int32_t set2, int32_t set3)
{
    writeModeRegisters(mode, set1, set2, set3, false);
}

void BLDCMotorDrive::setPositionModeWithCurrent(int32_t pos, int32_t current_mA)
{
    DRIVE_TRACE(driveScope, 1, "SETPOSITIONMODEWITHCURRENT: pos=" << pos << "cnts, current_mA=" << current_mA);
    setMode(POSITION, pos, 0, static_cast<int32_t>(currentToRegister(current_mA)));
}

void BLDCMotorDrive::run(double countsPerMs, int32_t current_mA)
{
    setMode(RUN, speedToRegister(countsPerMs), static_cast<int32_t>(currentToRegister(current_mA)), 0);
}

void BLDCMotorDrive::setDriveOff()
{
    DRIVE_TRACE(driveScope, 1, "SET DRIVE OFF");
    setMode(PWM, 0, 0, 0);
}

void BLDCMotorDrive::setCrmRange(int32_t start, int32_t end)
{
    DRIVE_TRACE(setModeScope, 1,
                "CRM start reg addr 0x" << std::hex << crmStartAddress << std::dec << " = " << start
                                        << "\n    end   reg addr 0x" << std::hex << crmEndAddress << std::dec
                                        << " = " << end);
    writeRegister(crmStartAddress, static_cast<uint32_t>(start));
    writeRegister(crmEndAddress, static_cast<uint32_t>(end));
}

void BLDCMotorDrive::writeGains(int32_t posP, int32_t posD, int32_t spdP, int32_t spdI)
{
    tag->registers().setControllerFilterRegisters(static_cast<uint32_t>(posP), static_cast<uint32_t>(posD));
    tag->registers().setSpeedGains(static_cast<uint32_t>(spdP), static_cast<uint32_t>(spdI), 0);
}

// ---- Moves ----

void BLDCMotorDrive::moveTo(int32_t pos, double countsPerMs, int32_t current_mA, const TransientMonitorConfig& config)
{
    DRIVE_TRACE(driveScope, 1,
                "MOVETO: pos=" << pos << "cnts, countsPerMs=" << countsPerMs << "cnts/ms, current_mA=" << current_mA
                               << "mA");
    clearErrorBits(0xFFFFFFFFu);
    setupTransientMonitor(pos, config, current_mA);
    markMoveStart();
    setMode(POSITION, pos, speedToRegister(countsPerMs), static_cast<int32_t>(currentToRegister(current_mA)));
}

void BLDCMotorDrive::markMoveStart()
{
    newMove.store(true);
    if ((monitorState & TM::SETTLE_CTRL) != 0)
        writeGains(controllerParams.POS_P_GAIN_SHIFT_Move, controllerParams.POS_D_GAIN_SHIFT_Move,
                   controllerParams.SPD_P_GAIN_SHIFT_Move, controllerParams.SPD_I_GAIN_SHIFT_Move);
}

void BLDCMotorDrive::moveToIRQ(int32_t pos, double countsPerMs, int32_t current_mA)
{
    if (!clearNextHardwareError())
        return;
    tag->registers().setControllerFilterRegisters(static_cast<uint32_t>(controllerParams.POS_P_GAIN_SHIFT_Move),
                                                  static_cast<uint32_t>(controllerParams.POS_D_GAIN_SHIFT_Move));
    setModeIRQ(POSITION, pos, speedToRegister(countsPerMs), static_cast<int32_t>(currentToRegister(current_mA)));
}

void BLDCMotorDrive::abortMove()
{
    if ((monitorState & TM::MOVE) != 0 && (monitorState & TM::TERMINATED) == 0)
    {
        monitorState |= TM::ABORTED;
        terminate();
    }
    setDriveOff();
}

void BLDCMotorDrive::setupTransientMonitor(int32_t target, const TransientMonitorConfig& config,
                                           int32_t statisticsScale)
{
    activeConfig = config;
    activeConfig.fillFromDefaults(defaultConfig);
    const TransientMonitorConfig& c = activeConfig;
    monitorState = 0;
    monitorCompanion = 0;
    assign(monitorState, TM::EXPECT_BLOCKING, c.ExpectBlocking);
    assign(monitorState, TM::SETTLE_CTRL, c.DoSettleCtrlr != 0);
    assign(monitorState, TM::CHECK_CTRL_DECAY, c.DoCheckCtrlDecay);

    MoveState& m = moveState;
    m.StartPos = getDrivePosition();
    m.LastPos = m.StartPos;
    m.TargetPos = target;
    m.direction = m.StartPos < m.TargetPos ? 1 : 0;
    m.DropZoneSpeed_cntsPerTick = std::max(static_cast<int32_t>(c.DropZoneSpeed_cntsPerMs * tickMs),
                                           c.EncoderNoiseThreshold);
    m.BlockDetSpeed_cntsPerTick = std::max(static_cast<int32_t>(c.BlockDetSpeed_cntsPerMs * tickMs),
                                           c.EncoderNoiseThreshold);
    m.StartupCounterLimit = ticksOf(c.StartupTimeout_ms, tickMs);
    m.BlockCounterLimit = ticksOf(c.BlockTimeout_ms, tickMs);
    m.CtrlDecayCounterLimit_Block = ticksOf(c.CtrlDecayTimeoutBlock_ms, tickMs);
    m.CtrlDecayCounterLimit_Decay = ticksOf(c.CtrlDecayTimeoutDecay_ms, tickMs);
    m.CurrentLowCounterLimit = ticksOf(c.CurrentLowTimeOut_ms, tickMs);
    m.RemainingDistance = std::abs(m.TargetPos - m.StartPos);
    m.LastRemainingDistance = m.RemainingDistance;
    m.ElapsedTicks = 0;
    m.BlockCounter = 0;
    m.CtrlDecayCounter_Block = 0;
    m.CtrlDecayCounter_Decay = 0;
    m.CurrentLowCounter = 0;
    m.statistics.reset(statisticsScale);
    DRIVE_TRACE(driveScope, 1,
                "trans-monitor setup: " << c.text() << "\ntrans-monitor state: " << moveStateText());
}

// ---- Register access ----

void BLDCMotorDrive::writeEncoderAlignment(uint32_t value)
{
    writeRegister(motorBase + OFFSET_ENCODER_ALIGNMENT, value);
}

void BLDCMotorDrive::writeCalibrationWord(int32_t value)
{
    writeRegister(motorBase + OFFSET_CALIBRATION, static_cast<uint32_t>(value));
}

int32_t BLDCMotorDrive::readCalibrationWord() const
{
    return static_cast<int32_t>(readRegister(motorBase + OFFSET_CALIBRATION));
}

uint32_t BLDCMotorDrive::readLRWord() const
{
    return readRegister(motorBase + OFFSET_LR);
}

int32_t BLDCMotorDrive::readAngleDifference() const
{
    return static_cast<int32_t>(readRegister(motorBase + OFFSET_ANGLE_DIFFERENCE));
}

int32_t BLDCMotorDrive::readTargetPosition() const
{
    return static_cast<int32_t>(readRegister(motorBase + OFFSET_TARGET_POSITION));
}

void BLDCMotorDrive::writePositionLimits(int32_t lower, int32_t upper)
{
    writeRegister(motorBase + OFFSET_LOWER_POSITION_LIMIT, static_cast<uint32_t>(lower));
    writeRegister(motorBase + OFFSET_UPPER_POSITION_LIMIT, static_cast<uint32_t>(upper));
}

uint32_t BLDCMotorDrive::readControlRegister() const
{
    return readRegister(controlAddress);
}

int32_t BLDCMotorDrive::readEncoderIndexFound() const
{
    if (encoderKind == 0)
        return 1;
    return (readRegister(encoderAddress) & ENCODER_INDEX_FOUND) != 0 ? 1 : 0;
}

void BLDCMotorDrive::readPhaseCurrents(int32_t& ia, int32_t& ib) const
{
    ia = PHASE_CURRENT_READING;
    ib = getMode() < CURRENT ? PHASE_CURRENT_READING : 0;
}

int32_t BLDCMotorDrive::getMotorCurrent_mA() const
{
    int32_t ia = 0;
    int32_t ib = 0;
    readPhaseCurrents(ia, ib);
    return phaseCurrentsToMilliampere(ia, ib);
}

// ---- Errors ----

void BLDCMotorDrive::clearErrorBits(uint32_t mask)
{
    const uint32_t andMask = ~(mask & CTRL_ERROR_BITS);
    DRIVE_TRACE(setModeScope, 1,
                "CLEAR Error bit 0x" << std::hex << controlAddress << " AND " << andMask << std::dec);
    fpga->AndToRegister32(controlAddress, andMask);
}

uint32_t BLDCMotorDrive::takeNextStickyError(uint32_t control)
{
    // Position limit first, then encoder, then over-current: one per call.
    static constexpr struct
    {
        uint32_t controlBit;
        uint32_t reported;
    } order[] = {{CTRL_POSITION_LIMIT, HW::POSITION_LIMIT},
                 {CTRL_ENCODER_ERROR, HW::ENCODER_ERROR},
                 {CTRL_OVER_CURRENT, HW::OVER_CURRENT}};
    for (const auto& error : order)
        if ((control & error.controlBit) != 0)
        {
            fpga->AndToRegister32(controlAddress, ~error.controlBit);
            return error.reported;
        }
    return 0;
}

bool BLDCMotorDrive::clearNextHardwareError()
{
    return takeNextStickyError(readControlRegister()) == 0;
}

void BLDCMotorDrive::clearHardwareErrorFlags()
{
    driveStatus &= ~(DS::ERR_OVRCURR | DS::ERRHW_POS | DS::ERRHW_ENC);
}

void BLDCMotorDrive::clearTransientMonitorState()
{
    monitorState = 0;
    monitorCompanion = 0;
}

// ---- The per-tick pair ----

void BLDCMotorDrive::readHardwareStatus(int32_t& pos, int32_t& status, HardwareStatus& hardwareStatus, int32_t& ia,
                                        int32_t& ib)
{
    pos = getDrivePosition();
    const uint32_t control = readControlRegister();
    status = static_cast<int32_t>(control);
    readPhaseCurrents(ia, ib);
    hardwareStatus = HardwareStatus();
    hardwareStatus.flags = takeNextStickyError(control);
    if (readEncoderIndexFound() != 0)
        hardwareStatus.flags |= HW::INDEX_FOUND;
    if (newMove.exchange(false))
        hardwareStatus.flags |= HW::NEW_MOVE;
}

void BLDCMotorDrive::terminate()
{
    monitorState |= TM::TERMINATED;
    monitorState &= ~(TM::CHECKING_BLOCK | TM::CHECKING_CTRL_DECAY);
}

void BLDCMotorDrive::superviseMove(int32_t pos, int32_t current)
{
    MoveState& m = moveState;
    const TransientMonitorConfig& c = activeConfig;
    const auto clearDecayCounters = [&m] {
        m.CtrlDecayCounter_Block = 0;
        m.CtrlDecayCounter_Decay = 0;
    };
    const bool expectBlocking = (monitorState & TM::EXPECT_BLOCKING) != 0;
    const bool checkDecay = (monitorState & TM::CHECK_CTRL_DECAY) != 0;

    m.TripPerTick = std::abs(pos - m.LastPos);
    const int32_t e = std::abs(m.TargetPos - pos);
    m.TripToTargetPerTick = m.LastRemainingDistance - e;
    m.RemainingDistance = e;

    const bool inDropZone = e <= c.DropZoneSize_cnts;
    assign(monitorState, TM::DROP_ZONE, inDropZone);
    if (e <= c.SettlingZoneSize_Cnts)
    {
        monitorState |= TM::SETTLING_ZONE;
        if ((previousMonitorState & TM::SETTLING_ZONE) == 0 && (monitorState & TM::SETTLE_CTRL) != 0)
            writeGains(controllerParams.POS_P_GAIN_SHIFT_Settle, controllerParams.POS_D_GAIN_SHIFT_Settle,
                       controllerParams.SPD_P_GAIN_SHIFT_Settle, controllerParams.SPD_I_GAIN_SHIFT_Settle);
    }

    const int32_t n = c.EncoderNoiseThreshold;
    const int32_t t = m.TripToTargetPerTick;
    if (inDropZone)
    {
        monitorState &= ~TM::CHECKING_BLOCK;
        m.BlockCounter = 0;
        if (t < -n || t > m.DropZoneSpeed_cntsPerTick)
        {
            monitorState &= ~TM::CHECKING_CTRL_DECAY;
            clearDecayCounters();
        }
        else
        {
            monitorState |= TM::ARRIVED;
            assign(monitorState, TM::CHECKING_CTRL_DECAY, checkDecay);
            if (!checkDecay)
            {
                terminate();
                clearDecayCounters();
            }
        }
    }
    else if (t < -n || t > m.BlockDetSpeed_cntsPerTick)
    {
        monitorState &= ~(TM::CHECKING_BLOCK | TM::CHECKING_CTRL_DECAY);
        m.BlockCounter = 0;
        clearDecayCounters();
    }
    else if (m.ElapsedTicks >= m.StartupCounterLimit)
    {
        monitorState |= TM::CHECKING_BLOCK;
        if (expectBlocking)
            m.BlockCounter = m.BlockCounterLimit;
        if (m.BlockCounter >= m.BlockCounterLimit)
        {
            terminate();
            monitorState |= TM::BLOCKED_POS;
            assign(monitorState, TM::ERR_BLOCKED_POS, !expectBlocking);
            clearDecayCounters();
        }
        else
        {
            assign(monitorState, TM::CHECKING_CTRL_DECAY, checkDecay);
            if (!checkDecay)
                clearDecayCounters();
        }
        ++m.BlockCounter;
    }
    m.LastRemainingDistance = m.RemainingDistance;

    if ((monitorState & TM::CHECKING_CTRL_DECAY) != 0)
    {
        if (current > c.CtrlDecay_CurrentLimit_mA)
        {
            if (m.CtrlDecayCounter_Block >= m.CtrlDecayCounterLimit_Block)
            {
                terminate();
                monitorState |= TM::BLOCKED_CURR;
                assign(monitorState, TM::ERR_BLOCKED_CURR, !expectBlocking);
            }
            ++m.CtrlDecayCounter_Block;
        }
        else
        {
            if (m.CtrlDecayCounter_Decay >= m.CtrlDecayCounterLimit_Decay)
            {
                terminate();
                monitorState |= TM::DECAYED;
            }
            ++m.CtrlDecayCounter_Decay;
        }
    }
    else if (!inDropZone && current < c.CurrentLow_Limit_mA)
    {
        if (++m.CurrentLowCounter >= m.CurrentLowCounterLimit)
        {
            terminate();
            monitorState |= TM::ERR_LOW_CURR;
        }
    }
    else
        m.CurrentLowCounter = 0;

    m.statistics.add(current);
    ++m.ElapsedTicks;
}

void BLDCMotorDrive::superviseStandingMotor(bool wasMoving)
{
    const bool moving = (driveStatus & DS::MOVING) != 0;
    ThermalState& s = thermalState;
    if (continuousConfig.PosDevDetectionMode != 0)
    {
        if (s.current_mA > continuousConfig.PosDev_CurrentLimit_mA && !moving)
            ++s.PosDevCounter;
        else
            s.PosDevCounter = 0;
        assign(driveStatus, DS::POSDEV, s.PosDevCounter != 0);
        assign(driveStatus, DS::ERR_POSDEV, s.PosDevCounter >= s.PosDevCounterLimit);
        return;
    }
    driveStatus &= ~(DS::POSDEV | DS::ERR_POSDEV);
    if (!wasMoving || moving)
        return;
    const int32_t holdCurrent = static_cast<int32_t>(currentToRegister(continuousConfig.PosDev_CurrentLimit_mA));
    const uint8_t mode = getMode();
    if (mode == POSITION)
        setMode(POSITION, getDrivePosition(), 0, holdCurrent);
    else if (mode == RUN)
        setMode(RUN, 0, holdCurrent, 0);
}

void BLDCMotorDrive::simulateTemperature(int32_t current, double ambientTemp)
{
    ThermalState& s = thermalState;
    const double amps = current;
    s.ThermalSim_TempAboveAmbient =
        thermalConfig.ISqrToDegPerTick * amps * amps + thermalConfig.DecayConst * s.ThermalSim_TempAboveAmbient;
    s.ThermalSim_TempAbs = s.ThermalSim_TempAboveAmbient + ambientTemp;
    if (thermalConfig.ProtectOverTemp == 0)
        driveStatus &= ~DS::ERR_OVRTEMP;
    else if (s.ThermalSim_TempAbs > thermalConfig.TempThresOverTemp)
        driveStatus |= DS::ERR_OVRTEMP;
    else if (s.ThermalSim_TempAbs < thermalConfig.TempThresNormal)
        driveStatus &= ~DS::ERR_OVRTEMP;
}

void BLDCMotorDrive::update(int32_t pos, int32_t status, const HardwareStatus& hardwareStatus, int32_t ia, int32_t ib,
                            double ambientTemp)
{
    MoveState& m = moveState;
    m.LastPos = m.CurrPos;
    m.CurrPos = pos;
    m.FPGAStatus = status;
    const int32_t current = phaseCurrentsToMilliampere(ia, ib);
    thermalState.current_mA = current;
    const bool wasMoving = (previousDriveStatus & DS::MOVING) != 0;

    if ((hardwareStatus.flags & HW::NEW_MOVE) != 0)
        monitorState |= TM::MOVE;

    if ((monitorState & TM::MOVE) != 0 && (monitorState & TM::TERMINATED) == 0)
        superviseMove(pos, current);

    if ((monitorState & TM::TERMINATED) != 0 && (previousMonitorState & TM::TERMINATED) == 0 &&
        (monitorState & TM::SETTLE_CTRL) != 0)
        writeGains(controllerParams.POS_P_GAIN_SHIFT_Steady, controllerParams.POS_D_GAIN_SHIFT_Steady,
                   controllerParams.SPD_P_GAIN_SHIFT_Steady, controllerParams.SPD_I_GAIN_SHIFT_Steady);
    if (monitorState != previousMonitorState)
        DRIVE_TRACE(driveScope, 2,
                    "ElapsedTicks=" << std::setw(5) << m.ElapsedTicks << ": " << transientMonitorStateText(monitorState));
    previousMonitorState = monitorState;
    previousMonitorCompanion = monitorCompanion;

    assign(driveStatus, DS::MOVING, (monitorState & TM::MOVE) != 0 && (monitorState & TM::TERMINATED) == 0);
    superviseStandingMotor(wasMoving);
    simulateTemperature(current, ambientTemp);

    if ((hardwareStatus.flags & HW::OVER_CURRENT) != 0)
        driveStatus |= DS::ERR_OVRCURR;
    if ((hardwareStatus.flags & HW::POSITION_LIMIT) != 0)
        driveStatus |= DS::ERRHW_POS;
    if ((hardwareStatus.flags & HW::ENCODER_ERROR) != 0)
        driveStatus |= DS::ERRHW_ENC;
    assign(driveStatus, DS::INDEX_FOUND, (hardwareStatus.flags & HW::INDEX_FOUND) != 0);

    if (driveStatus != previousDriveStatus)
        DRIVE_TRACE(driveScope, 2, "Cont.  mon= " << driveStatusText(driveStatus));
    previousDriveStatus = driveStatus;
    monitorStateProbe = monitorState;
    driveStatusProbeWord = driveStatus;
}

// ---- Results ----

int32_t BLDCMotorDrive::resultCode() const
{
    if ((driveStatus & DS::ERR_OVRCURR) != 0)
        return RE_OVER_CURRENT;
    if ((driveStatus & DS::ERRHW_ENC) != 0)
        return RE_ENCODER_FAILED;
    if ((driveStatus & DS::ERRHW_POS) != 0)
        return RE_POSITION_LIMIT_ERROR;
    if ((driveStatus & DS::ERR_OVRTEMP) != 0)
        return RE_OVER_TEMP;
    if ((driveStatus & DS::ERR_POSDEV) != 0)
        return RE_POSITION_DEVIATION;
    if ((monitorState & TM::ERR_LOW_CURR) != 0)
        return RE_LOW_CURRENT_MOVE;
    if ((monitorState & (TM::ERR_BLOCKED_POS | TM::ERR_BLOCKED_CURR)) != 0)
        return RE_UNEXPECTED_BLOCKED;
    if ((monitorState & TM::EXPECT_BLOCKING) != 0 && (monitorState & (TM::BLOCKED_POS | TM::BLOCKED_CURR)) == 0)
        return RE_EXPECTED_BLOCK_FAILED;
    return RA_DONE;
}

int32_t BLDCMotorDrive::transientMonitorResultFlag() const
{
    if ((monitorState & TM::ABORTED) != 0)
        return BLDCMD_TM_RESFL_ABORTED;
    return resultCode() != RA_DONE ? BLDCMD_TM_RESFL_ERROR : BLDCMD_TM_RESFL_NONE;
}

// ---- Ownership ----

int32_t BLDCMotorDrive::allocate(const void* newOwner)
{
    if (owner != nullptr && owner != newOwner)
        return 0;
    owner = newOwner;
    return ++allocations;
}

int32_t BLDCMotorDrive::release(const void* caller)
{
    if (owner == nullptr || caller != owner)
        return 0;
    if (--allocations <= 0)
    {
        allocations = 0;
        owner = nullptr;
    }
    return allocations;
}

int32_t BLDCMotorDrive::allocationCount(const void* caller) const
{
    return owner != nullptr && caller == owner ? allocations : 0;
}
