#pragma once

#include "OLStepperMotorDrive.h"
#include "Rational.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class DiagBuffer;
class DiagCounter;
class NamedStepperDrives;
class OLStepperMoveControl;

// An open-loop stepper drive with the encoder side: the ratio of motor steps per encoder count, speed
// limits shown and set in counts per second, the move control that supervises a running move, the
// encoder-correction diagnosis, and a program-wide registry of drives by name (the simulated FPGA and
// the debug shell find drives there).
//
// Threads: startMove runs in the device's process and hands the control to evaluateMove in the
// acquisition tick through an atomic pointer; the registry is written at start-up and shutdown.
class OLStepperEncDrive : public OLStepperMotorDrive
{
public:
    // Movement status codes.
    static constexpr int32_t ST_IDLE = 20000;
    static constexpr int32_t ST_STARTUP = 20001;
    static constexpr int32_t ST_MOVING = 20002;
    static constexpr int32_t ST_ARRIVED_TRGT_CNT = 10001;
    static constexpr int32_t ST_ARRIVED_EXT_STOP = 10002;
    static constexpr int32_t ST_MOVEMENT_ABORTED = 10003;
    static constexpr int32_t ST_BLOCKED_STEP_TO_ENC_DIFF = 2;
    static constexpr int32_t ST_BLOCKED_ENC_UNCHANGED = 3;
    static constexpr int32_t ST_BLOCKED_FPGA_BLOCK_LIMIT = 4;
    static constexpr int32_t ST_BLOCKED_STATE_FIRST_EXTENSION = 5;
    static constexpr int32_t ST_ERROR_STEP_EXCEED_TRGT = -9999;
    static constexpr int32_t ST_ERROR_FIRST_EXTENSION = -9998;
    static constexpr int32_t ST_ERROR_MAX = -1;

    // The text of a movement status code; "UNDEFINED" for others.
    static const char* statusText(int32_t status);

    // minSpeed and maxSpeed in counts per second; defaultMoveControl must not be null and is owned by
    // the drive from now on. Enters the drive in the registry under its name (replacing an earlier one).
    OLStepperEncDrive(const char* name, uint32_t baseAddress, int32_t controlOffset, bool pos32, int32_t stepOffset,
                      int32_t encoderOffset, int32_t targetOffset, int32_t decelOffset, int32_t maxSpeedOffset,
                      int32_t startSpeedOffset, int32_t accelOffset, int32_t modeOffset, int32_t accelDivOffset,
                      int32_t statusOffset, int32_t blockLimitOffset, bool regs32, int32_t furtherOffset1,
                      int32_t currentOffset, int32_t ignored, int32_t furtherOffset2,
                      OLStepperMoveControl* defaultMoveControl, int32_t minSpeed, int32_t maxSpeed,
                      Rational stepsPerCount, bool invertDirection, double speedScale, int32_t slowApproachSteps,
                      int32_t accelSpeedDiv, CyclicInt range);
    ~OLStepperEncDrive() override;

    // The registered drive of that name, or null.
    static OLStepperEncDrive* findByName(const char* name);
    // Calls visit with the drive of that name while the registry holds it, so that the drive cannot go
    // meanwhile (a going drive waits); false when there is none. visit must not register or remove drives.
    static bool visitByName(const char* name, const std::function<void(OLStepperEncDrive&)>& visit);
    // Calls visit with the registered drive of each of the names (null where there is none), in their
    // order, while the registry holds them, as visitByName does for one. The names are looked up again
    // only when the registry changed since their last lookup (a drive entered or removed). visit must not
    // register or remove drives.
    static void visitByNames(NamedStepperDrives& named, const std::function<void(OLStepperEncDrive* const* drives)>& visit);

    // Prepares the move with moveControl (the default control when null), starts it and makes the
    // control the active one.
    void startMove(int32_t target, int32_t speed, int32_t current, int32_t accel, bool expectBlock, bool extStop,
                   OLStepperMoveControl* moveControl, int32_t minSpeed, int32_t accelSpeedDiv, int32_t direction);
    // The positions and status of the supervised move; without one the encoder, the steps and ST_IDLE.
    // A status below ST_IDLE ends the supervision.
    int32_t evaluateMove(int32_t& enc, int32_t& steps, int32_t& status);

    // Speed limits in counts per second (stored in steps, rounded halves away from zero).
    int32_t setMinSpeedCnts(int32_t counts);
    int32_t setMaxSpeedCnts(int32_t counts);
    int32_t getMinSpeedCnts() const;
    int32_t getMaxSpeedCnts() const;
    Rational getStepsPerCount() const { return mStepsPerCount; }

    // The simulated FPGA's 4 ms tick: simulateStep, then the encoder follows the step counter while the
    // motor runs and in the tick it arrives. True when it arrived.
    bool simulateTick();

    void setEncoderDiag(bool on) { encoderDiagOn.store(on); }
    bool getEncoderDiag() const { return encoderDiagOn.load(); }
    // Creates the correction counter "<name>_ENC_CORR" and buffer "<name>_CORR"; nothing without a status
    // register.
    void setupEncoderDiag(const char* name);
    // At the end of a move, while the diagnosis is on: counts a correction event, enters the correction
    // count.
    void sampleEncoderDiag();
    void releaseEncoderDiag();
    DiagCounter* getCorrectionCounter() const { return correctionCounter.get(); }
    DiagBuffer* getCorrectionBuffer() const { return correctionBuffer.get(); }

private:
    std::atomic<OLStepperMoveControl*> activeMoveControl{nullptr};
    std::unique_ptr<OLStepperMoveControl> defaultMoveControl;
    Rational mStepsPerCount;
    std::atomic<bool> encoderDiagOn{false};
    std::unique_ptr<DiagCounter> correctionCounter;
    std::unique_ptr<DiagBuffer> correctionBuffer;
};
