#pragma once

#include "CyclicInt.h"

#include <atomic>

#include <cstdint>

class FPGADriver;

// The software side of one open-loop stepper register block of the FPGA: where every register lies and
// how wide it is, the speed ramp of a move (setupRamp), continuous test runs (testMove), and, because
// the FPGA is simulated on this host, the stepping that moves the step counter toward the target.
//
// Positions are in motor steps inside the drive's position range, speeds in steps per second; the speed
// registers hold speed / mSpeedScale, rounded, at least 1. A drive without an encoder register uses the
// step counter wherever an encoder value is asked for; absent status and block-limit registers read 0
// and ignore writes.
//
// Threads: moves are prepared and started in the device's process, the simulation runs in the simulated
// FPGA's tick, and the debug shell stops drives and changes speed settings. Every control-register bit
// change is one indivisible modify of the register (modifyControl), so no writer puts back a stale copy
// of bits another writer changed. The speed settings are atomics read at the next move.
class OLStepperMotorDrive
{
public:
    // Control-register bits.
    static constexpr uint32_t CTRL_BLOCK_DETECT = 1u << 1;
    static constexpr uint32_t CTRL_EXT_STOP = 1u << 3;
    static constexpr uint32_t CTRL_AUTO_DIR = 1u << 5;
    static constexpr uint32_t CTRL_TARGET_MOVE = 1u << 6;
    static constexpr uint32_t CTRL_FORWARD = 1u << 7;
    static constexpr uint32_t CTRL_RUN = 1u << 11;
    static constexpr uint32_t CTRL_BIT13 = 1u << 13;
    static constexpr uint32_t CTRL_INVERT = 1u << 14;
    static constexpr uint32_t CTRL_ENABLE = 1u << 15;
    // Status-register bit: the encoder's index was seen.
    static constexpr uint32_t INDEX_SEEN = 1u << 15;
    // An acceleration divider argument that asks for the drive's default.
    static constexpr int32_t DEFAULT_ACCEL_SPEED_DIV = INT32_MIN;
    // Directions of setupRamp and of moves.
    static constexpr int32_t DIR_FORWARD = 1;
    static constexpr int32_t DIR_REVERSE = -1;
    static constexpr int32_t DIR_AUTO = 2;

    // The offsets are added to baseAddress; an offset of -1 (encoder, status, block limit) marks the
    // register as absent. minSpeed and maxSpeed are in steps per second. Takes the FPGA driver instance,
    // initialises the control register and prints the drive's console line.
    OLStepperMotorDrive(const char* name, uint32_t baseAddress, int32_t controlOffset, bool pos32,
                        int32_t stepOffset, int32_t encoderOffset, int32_t targetOffset, int32_t decelOffset,
                        int32_t maxSpeedOffset, int32_t startSpeedOffset, int32_t accelOffset, int32_t modeOffset,
                        int32_t accelDivOffset, int32_t statusOffset, int32_t blockLimitOffset, bool regs32,
                        int32_t furtherOffset1, int32_t currentOffset, int32_t ignored, int32_t furtherOffset2,
                        int32_t minSpeed, int32_t maxSpeed, bool invertDirection, double speedScale,
                        int32_t slowApproachSteps, int32_t accelSpeedDiv, CyclicInt range);
    virtual ~OLStepperMotorDrive();
    OLStepperMotorDrive(const OLStepperMotorDrive&) = delete;
    OLStepperMotorDrive& operator=(const OLStepperMotorDrive&) = delete;

    const char* getName() const { return name; }
    // A position of this drive's range with the value v.
    CyclicInt position(int32_t v) const;

    uint32_t readControl() const;
    void writeControl(uint32_t value);
    // control = (control AND NOT clearBits) OR setBits, indivisibly.
    void modifyControl(uint32_t clearBits, uint32_t setBits);

    int32_t readSteps() const;
    void writeSteps(int32_t steps);
    int32_t readEncoder() const;
    void writeEncoder(int32_t counts);
    bool hasEncoder() const { return encoderAddress != ABSENT; }
    int32_t readTarget() const;
    void writeTarget(int32_t target);
    int32_t readDecelPoint() const;
    void writeDecelPoint(int32_t point);
    uint32_t readMaxSpeed() const;
    void writeMaxSpeed(uint32_t value);
    uint32_t readStartSpeed() const;
    void writeStartSpeed(uint32_t value);
    int32_t readAccel() const;
    void writeAccel(int32_t value);
    int32_t readAccelDiv() const;
    void writeAccelDiv(int32_t value);
    int32_t readCurrent() const;
    void writeCurrent(int32_t current);
    uint32_t readStatus() const;
    void writeStatus(uint32_t value);
    bool hasStatus() const { return statusAddress != ABSENT; }
    void writeBlockLimit(int32_t limit);
    // status = (status AND NOT clearBits) OR setBits, indivisibly; nothing without a status register.
    void modifyStatus(uint32_t clearBits, uint32_t setBits);
    // Clears the index-seen bit (0x8000) of the status register, so that the next index the encoder
    // passes is seen again; the index counter and the other bits stay.
    void resetIndexSeen();

    // Loads the ramp registers for a move from -> to (steps) and returns the direction it was planned
    // for: 1, -1, or 2 after an AUTO request or for a short move. minSpeed < 0 takes mMinSpeedCnts,
    // accelSpeedDiv DEFAULT_ACCEL_SPEED_DIV takes mAccelSpeedDiv.
    int32_t setupRamp(CyclicInt from, CyclicInt to, int32_t direction, int32_t maxSpeed, int32_t accel,
                      int32_t minSpeed, int32_t accelSpeedDiv);
    // direction 1 / -1: a continuous run forward / reverse; 0: stop.
    void testMove(int32_t direction, int32_t speed, int32_t current, int32_t accel);

    // One step of the FPGA's stepping: while the run bit is set, advances the step counter toward
    // mTargetPos at the programmed maximum speed (at least one step); true when it arrived in this call,
    // which clears the run bit.
    bool simulateStep();

    int32_t getStartPos() const { return mStartPos.load(); }
    int32_t getTargetPos() const { return mTargetPos.load(); }
    void setStartPos(int32_t steps) { mStartPos.store(steps); }
    void setTargetPos(int32_t steps) { mTargetPos.store(steps); }
    int32_t getMinSpeedSteps() const { return mMinSpeedCnts.load(); }
    int32_t getMaxSpeedSteps() const { return mMaxSpeedCnts.load(); }
    int32_t getAccelSpeedDiv() const { return mAccelSpeedDiv.load(); }
    void setAccelSpeedDiv(int32_t value) { mAccelSpeedDiv.store(value); }
    double getSpeedScale() const { return mSpeedScale; }

    // The simulated FPGA ticks every 4 ms.
    static constexpr uint32_t SIMULATION_TICK_MS = 4;

protected:
    void setMinSpeedSteps(int32_t steps) { mMinSpeedCnts.store(steps); }
    void setMaxSpeedSteps(int32_t steps) { mMaxSpeedCnts.store(steps); }

private:
    static constexpr uint32_t ABSENT = 0xFFFFFFFFu;

    // A speed in steps per second as a speed-register value: / mSpeedScale, rounded, at least 1.
    int32_t speedValue(int32_t speed) const;
    bool positionsWide() const { return mPos32 || mRegs32; }
    int32_t readPosition(uint32_t address) const;
    void writePosition(uint32_t address, int32_t value);
    uint32_t readOther(uint32_t address) const;
    void writeOther(uint32_t address, uint32_t value);

    const char* name;
    std::atomic<int32_t> mMaxSpeedCnts;
    std::atomic<int32_t> mMinSpeedCnts;
    std::atomic<int32_t> mAccelSpeedDiv;
    int32_t mSlowApproachSteps;
    uint32_t controlAddress;
    bool mPos32;
    uint32_t stepAddress;
    uint32_t encoderAddress;
    uint32_t targetAddress;
    uint32_t decelAddress;
    uint32_t maxSpeedAddress;
    uint32_t startSpeedAddress;
    uint32_t accelAddress;
    uint32_t modeAddress;
    uint32_t accelDivAddress;
    uint32_t statusAddress;
    uint32_t blockLimitAddress;
    uint32_t currentAddress;
    bool mRegs32;
    FPGADriver& fpga;
    double mSpeedScale;
    CyclicInt range;
    std::atomic<int32_t> mStartPos{0};
    std::atomic<int32_t> mTargetPos{0};
};
