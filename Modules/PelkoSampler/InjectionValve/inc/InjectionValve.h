#pragma once

#include "InjectionValveDrive.h"
#include "OpSeqDeviceGeneric.h"

#include <cstdint>
#include <memory>
#include <string>

class DiagBuffer;
class InjectionValveAction;
class ODFObject_InjectionValvePod;
class ODF_LocalObjectContainer;
class TotabSignal;

// The sampler's injection valve on its drive: the fitted pod (selected by its part number and kept in
// the settings), the motor's drive parameters, the adjust angle and the depressurising parameters. The
// valve's settings and queries are built; its switching (initialisation and every move) is not yet:
// those commands are refused with 502 and run no job.
//
// One per program, made by the sampler main; everything runs on that process's thread.
class InjectionValve : public OpSeqDeviceGeneric
{
    TYPED_OBJECT(InjectionValve)

public:
    static constexpr int32_t REPLY_NOT_AVAILABLE = 502;
    static constexpr int32_t RE_INIT_ERROR = 33000;
    static constexpr int32_t EVENT_SWITCHED = 33005;
    static constexpr int32_t EVENT_ABORTED = 33006;
    static constexpr int32_t EVENT_FAILED = 33007;

    explicit InjectionValve(int32_t driveId);
    ~InjectionValve() override;

    // The valve of the program; none before it is made.
    static InjectionValve* instance();

    bool handleTotabSignal(TotabSignal* signal) override;
    void doAction(uint32_t channel, bool abortRequested) override;
    void initPhase2(InitSignal* signal) override;
    void initPhase3(InitSignal* signal) override;
    void deinitPhase5(DeInitSignal* signal) override;

    int32_t getDriveId() const { return driveId; }
    const InjectionValveDrive& drive() const { return driveParams; }
    // The fitted pod; none when no pod is selected.
    const ODFObject_InjectionValvePod* pod() const;

private:
    // Registers the pod type and the built-in pods with the object-definition device.
    static void registerBuiltInPods();
    // Answers the settings and the queries that need no job; false for a command of a job.
    bool answerAtOnce(TotabSignal* signal);
    // Wraps the job into the valve's locked action, with the command's completion as its reply, and
    // starts it.
    void runJob(InjectionValveAction* action, TotabSignal* signal);
    void setPodType(InjectionValveAction& action);
    void finishJob(int32_t result, uint32_t channel);
    void storeAdjustAngle(double value);

    int32_t driveId;
    InjectionValveDrive driveParams;
    std::unique_ptr<ODF_LocalObjectContainer> podContainer;
    // "InjValveMoves": the column line, then one line per move; there from init phase 2 to de-init
    // phase 5.
    std::unique_ptr<DiagBuffer> moves;
    double adjustAngle = 0.0;
    double depressPressure = -1.0;
    double depressVolume = -1.0;
};
