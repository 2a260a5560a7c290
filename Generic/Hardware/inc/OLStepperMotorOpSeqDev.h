#pragma once

#include "AcquisitionChannelClient.h"
#include "OLStepperEncDrive.h"
#include "OLStepperMotorConfig.h"
#include "OpSeqDeviceGeneric.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class OLStepperMotorAction;
class OLStepperMoveControl;

// One open-loop stepper axis as a job device with one channel: moves (started at once, finished when
// the acquisition cycle reports the drive's stop), encoder jobs, power-off, test runs. Devices are found
// by motor id in a registry per block.
//
// Threads: execute runs in the requester's process; doAction, abortStart, receive and the phases in the
// host process (which also collects the device's acquisition channel); fill in the acquisition tick.
// The defaults are single atomic words the debug shell may change.
class OLStepperMotorOpSeqDev : public OpSeqDeviceGeneric, public AcquisitionChannelClient
{
public:
    explicit OLStepperMotorOpSeqDev(const OLStepperMotorConfig& config);
    ~OLStepperMotorOpSeqDev() override;

    // The device of the calling block; "Block not found" for a block without motors, "Unknown motorId"
    // for an unknown id, then null.
    static OLStepperMotorOpSeqDev* findMotor(int32_t motorId);
    // The same without panic (outside input: the debug shell).
    static OLStepperMotorOpSeqDev* lookupMotor(int32_t motorId);
    static std::string motorName(int32_t motorId);
    // "<id> : <name>" per motor of the calling block, ascending ids.
    static std::vector<std::string> listMotors();
    // The calling block's stepper host process; a second call changes nothing.
    static void registerHostProcess(int32_t pid);
    // The calling block's host, -1 when none is registered ("Block not found").
    static int32_t hostProcess();

    void initPhase2(InitSignal* signal) override;
    void deinitPhase5(DeInitSignal* signal) override;
    // The base abort, then a running abortable move is stopped and reported aborted.
    void abortStart() override;
    void doAction(uint32_t channel, bool abortRequested) override;
    virtual void executeMove(OLStepperMotorAction* action);
    // Acquisition channel signals are handed back to the block's controller.
    void receiveSignal(SigBase* signal) override;

    void fill(AcquisitionChannelSignal* signal) override;
    void consume(AcquisitionChannelSignal* signal) override;
    // The signal consumer's consume stays visible beside the acquisition channel's.
    using OpSeqDeviceGeneric::consume;

    OLStepperEncDrive& getDrive() { return drive; }
    int32_t getMotorId() const { return motorId; }
    int32_t getLastEncoder() const { return lastEncoder.load(); }
    int32_t getLastSteps() const { return lastSteps.load(); }

    std::atomic<int32_t> mDefSpeedCnts;
    std::atomic<int32_t> mDefCurrent;
    std::atomic<int32_t> mDefHoldCurr;
    std::atomic<int32_t> mDefAccel;

private:
    void movementDone(int32_t status);

    int32_t motorId;
    // Written by receive, read by the debug shell.
    std::atomic<int32_t> lastEncoder{0};
    std::atomic<int32_t> lastSteps{0};
    int32_t lastEvaluationStatus = 0;
    int32_t lastMovementStatus = 0;
    OLStepperEncDrive drive;
    int32_t moveStartSteps = 0;
    uint32_t moveStartTime = 0;
    bool abortRequested = false;
};
