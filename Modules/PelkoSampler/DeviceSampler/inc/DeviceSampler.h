#pragma once

#include "ODF_LocationAddress.h"
#include "OpSeqDeviceGeneric.h"
#include "TARemoteServiceProxy.h"

#include <cstdint>
#include <memory>
#include <string>

class ActionSampler;
class DiagBuffer;
class TotabSignal;

// The sampler device: it keeps the current sample (name, position, volume, state), the injection program
// (bound to the list selector "-6") and its override, the equilibration time and the missing-vial flag;
// it answers the injection mode with the blank or the normal sync and an "INJECT" entry, runs the
// equilibration wait and the needle to the sample inside robot-locked actions of the transport and the
// Z axis, cleans up after an aborted analysis, and sends the high-pressure limit to every partner of the
// remote service "HighPressLimit".
//
// One per program, hosted by the sampler main; everything runs on that process's thread.
class DeviceSampler : public OpSeqDeviceGeneric, private TARemoteServiceProxy::Owner
{
    TYPED_OBJECT(DeviceSampler)

public:
    static constexpr int32_t SYNC_BLANK = 80103;
    static constexpr int32_t SYNC_NORMAL = 80104;
    static constexpr int32_t EVENT_POSITION = 33100;
    static constexpr int32_t EVENT_NAME = 33102;
    static constexpr int32_t EVENT_BLANK = 33104;
    static constexpr int32_t EVENT_NORMAL = 33105;
    static constexpr int32_t EVENT_NEEDLE_DONE = 33197;
    static constexpr int32_t EVENT_NEEDLE_FOLLOWING = 33198;
    static constexpr int32_t EVENT_NEEDLE_FAILED = 33199;
    static constexpr int32_t EVENT_CLEANUP_FAILED = 33200;
    static constexpr int32_t TRIGGER_CLEANUP = 568;
    static constexpr int32_t EVENT_SAMPLE_DONE = 140;
    static constexpr int32_t EVENT_SAMPLE_INJECTED = 141;
    static constexpr int32_t EVENT_ANALYSIS_ABORTED = 144;
    static constexpr int32_t HIGH_PRESS_LIMIT = 1300;
    // The robot locks: the transport and the Z axis; with the selection valves.
    static constexpr uint32_t LOCK_TRANSPORT = 1;
    static constexpr uint32_t LOCK_TRANSPORT_AND_VALVES = 17;
    // The list selector of the injection program.
    static constexpr const char* PROGRAM_SELECTOR = "-6";
    static constexpr int32_t NO_VOLUME = -1000;

    static DeviceSampler* instance();

    bool handleTotabSignal(TotabSignal* signal) override;
    void handleEvent(EventSignal* signal) override;
    void initPhase2(InitSignal* signal) override;
    void deinitPhase5(DeInitSignal* signal) override;
    void abortStart() override;
    void abortDone() override;
    void doAction(uint32_t channel, bool abortRequested) override;

    // The text of the injection mode of a sample that is not blank.
    static std::string normalModeText(const ODF_LocationAddress& position, int64_t volume, int32_t program);
    // A volume in thousandths; 64 bits, since the largest volume of the syntax does not fit in 32.
    static int64_t scaledVolume(const FixedPoint& value);

    int32_t getSampleState() const { return sampleState; }
    const ODF_LocationAddress& getSamplePosition() const { return samplePosition; }
    int64_t getSampleVolume() const { return sampleVolume; }
    double getEquilibrationTime() const { return equilibrationTime; }
    bool getMissingVial() const { return missingVial; }
    // The program that the selector "-6" names: the override when it is on, else the injection program.
    int32_t effectiveProgram() const { return overrideOn ? overrideProgram : injectionProgram; }

private:
    DeviceSampler();
    ~DeviceSampler() override;

    // The commands, each answered with the reply code 0.
    void answerActualPosition(TotabSignal& command);
    void setSamplePosition(TotabSignal& command);
    void answerSamplePosition(TotabSignal& command);
    void setSampleState(int32_t state);
    void answerInjectionMode();
    void handleProgramOverride(TotabSignal& command);
    void selectProgram(int32_t program);
    void waitForEquilibration(TotabSignal& command);
    void needleToSample(TotabSignal& command);

    void startJob(ActionSampler& action, uint32_t channel);
    void finishJob(uint32_t channel);
    void sendHighPressLimit(uint16_t rsid);
    void connectionOpened(const TARemoteServiceProxy::Connection& connection) override;

    int32_t sampleState = 0;
    ODF_LocationAddress samplePosition;
    ODF_LocationAddress actualPosition;
    std::string sampleName;
    int64_t sampleVolume = 0;
    int64_t actualVolume = NO_VOLUME;
    double equilibrationTime = 0.0;
    bool missingVial = false;
    int32_t injectionProgram = -4;
    bool overrideOn = false;
    int32_t overrideProgram = 0;
    TARemoteServiceProxy highPressLimitClient;
    std::unique_ptr<DiagBuffer> injectLog;
};
