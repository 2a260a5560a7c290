#pragma once

#include "AcquisitionChannelClient.h"
#include "BubbleSensorSettings.h"
#include "BubbleSensorSimSettings.h"
#include "OpSeqDeviceGeneric.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class AcquisitionController;
class BubbleSensor;
class DeviceCalibratedPeristalticPumpAction;
class FPGADriver;
class MeteringPump;
class RawDataPointSignal;
class RawDataTimeStamp;
class ListSignal;
class SigBase;
class TotabSignal;

// The sampler's two calibrated metering pumps, the precision pump (id 0) and the high-flow pump (id 1),
// each running its jobs on the channel of its id: a volume becomes a motor target through the pump's
// volume model, optionally with a calibration register's volume per turn and speed; the passive
// half-turns of a gyrating-piston pump may run at a turbo speed; an armed bubble sensor watches the move
// and calibrates the pump or stops it after a bubble. The device owns the bubble sensor and the settings
// handed to it. Moving jobs send 33030 at their start and 33031 at their end with the channel; failures
// raise 33032 to 33035.
//
// One per program (instance), hosted by the sampler main; everything runs on that process's thread,
// except fill, which the acquisition tick calls.
class DeviceCalibratedPeristalticPumps : public OpSeqDeviceGeneric, public AcquisitionChannelClient
{
    TYPED_OBJECT(DeviceCalibratedPeristalticPumps)

public:
    static constexpr int32_t REPLY_BAD_PARAMETER = 502;
    static constexpr int32_t FIRST_TOKEN = 19513;
    static constexpr int32_t LAST_TOKEN = 19562;
    static constexpr int32_t ACQUISITION_CHANNEL = 7;
    static constexpr int32_t PUMP_PRECISION = 0;
    static constexpr int32_t PUMP_HIGHFLOW = 1;
    static constexpr int32_t EVENT_MOVE_STARTED = 33030;
    static constexpr int32_t EVENT_MOVE_ENDED = 33031;
    static constexpr int32_t EVENT_FAILED = 33032;
    static constexpr int32_t EVENT_MEASUREMENT_FAILED = 33033;
    static constexpr int32_t EVENT_CONTROL_FAILED = 33034;
    static constexpr int32_t EVENT_DRIVE_FAILED = 33035;

    static DeviceCalibratedPeristalticPumps* instance();
    // The device's sensor, for the debug shell.
    static BubbleSensor* bubbleSensor();

    // In the controller's definition phase only: the sensor's channels, then channel 7.
    void defineAcquisition(AcquisitionController& acquisition, int32_t receiverPid);
    // In the controller's registration phase: the sensor's sources, then each pump's.
    void registerRawData(AcquisitionController& acquisition);
    // The points of a collected channel signal: the pumps' on channel 7, the sensor's on the others.
    void addRawDataPoints(RawDataPointSignal& points, const RawDataTimeStamp& stamp, int32_t channel);

    bool handleTotabSignal(TotabSignal* signal) override;
    bool handleListSignal(ListSignal* signal) override;
    void initPhase2(InitSignal* signal) override;
    void initPhase3(InitSignal* signal) override;
    // Debug-shell calls run here; the rest to the base.
    void receiveSignal(SigBase* signal) override;
    void doAction(uint32_t channel, bool abortRequested) override;
    void finishAction(int32_t resultCode, uint32_t channel) override;

    // The registers' values of both pumps, read in the acquisition tick and taken back here.
    void fill(AcquisitionChannelSignal* signal) override;
    void consume(AcquisitionChannelSignal* signal) override;
    // The signal consumer's consume stays visible beside the acquisition channel's.
    using OpSeqDeviceGeneric::consume;

    MeteringPump& pump(int32_t id) { return *pumps[static_cast<size_t>(id)]; }
    BubbleSensor& sensor() { return *bubble; }
    int32_t sensorOwner() const { return bubbleSensorOwner; }

private:
    DeviceCalibratedPeristalticPumps();
    ~DeviceCalibratedPeristalticPumps() override;

    bool handleMeteringCommand(TotabSignal& signal);
    // The calibration, nominal and bubble-sensor settings commands: true when answered 0.
    bool handleSettingsCommand(TotabSignal& signal);
    bool handleSensorSettingsCommand(TotabSignal& signal);
    bool handleSimulationCommand(TotabSignal& signal);
    // Refused (false) while a job owns the sensor.
    bool ApplyBSSettings();
    bool ApplyBSSimSettings();
    bool LoadBSSettings(const std::string& name);
    bool SaveBSSettings(const std::string& name);
    bool LoadBSSimSettings(const std::string& name);
    bool SaveBSSimSettings(const std::string& name);
    void setSensorVolumeDistance(double value);
    void registerLists();
    void startJob(DeviceCalibratedPeristalticPumpAction* action, TotabSignal& signal);

    // The jobs' step machines.
    void initialTurn(DeviceCalibratedPeristalticPumpAction& action, MeteringPump& pump, uint32_t channel);
    void indexMove(DeviceCalibratedPeristalticPumpAction& action, MeteringPump& pump, uint32_t channel);
    void offsetCompensation(DeviceCalibratedPeristalticPumpAction& action, MeteringPump& pump, uint32_t channel);
    // The steps of the index and offset jobs from their move on: the move from the phase the job set
    // (STATE_MOVE), its end with the drive's reply (STATE_MOVED); any other step ends the job as failed.
    void phaseMoveSteps(DeviceCalibratedPeristalticPumpAction& action, MeteringPump& pump, uint32_t channel);
    void meteringMove(DeviceCalibratedPeristalticPumpAction& action, MeteringPump& pump, uint32_t channel);
    void meteringParameters(DeviceCalibratedPeristalticPumpAction& action, MeteringPump& pump, uint32_t channel);
    void meteringStart(DeviceCalibratedPeristalticPumpAction& action, MeteringPump& pump, uint32_t channel);
    void meteringEnd(DeviceCalibratedPeristalticPumpAction& action, MeteringPump& pump, uint32_t channel);
    // The index check of the initial-turn and offset jobs: false (the job finished) when there is none.
    bool needsIndex(MeteringPump& pump, uint32_t channel);
    void startMove(DeviceCalibratedPeristalticPumpAction& action, MeteringPump& pump, int32_t target, double rpm,
                   uint32_t channel);
    // The move of the initial-turn, index and offset jobs: from the position from to the action's final
    // target at its speed, traced and announced by the move's start event.
    void startJobMove(DeviceCalibratedPeristalticPumpAction& action, MeteringPump& pump, int32_t from,
                      uint32_t channel);
    // The returned move's reply: 0, else the trace and RE_ERROR_DRIVE.
    int32_t driveCheck(MeteringPump& pump, uint32_t channel);
    void endOfMove(MeteringPump& pump, uint32_t channel);
    void finishWithReply(uint32_t channel);
    void setReply(uint32_t channel, int32_t code, int32_t state);

    FPGADriver* fpga;
    std::array<std::unique_ptr<MeteringPump>, 2> pumps;
    std::unique_ptr<BubbleSensor> bubble;
    int32_t bubbleSensorOwner = -1;
    double sensorVolumeDistance;
    int32_t nextCalibrationRegister = 0;
    BubbleSensorSettings settings;
    std::map<std::string, BubbleSensorSettings> settingsRegisters;
    BubbleSensorSimSettings simSettings;
    std::map<std::string, BubbleSensorSimSettings> simRegisters;
};
