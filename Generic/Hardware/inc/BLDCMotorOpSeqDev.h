#pragma once

#include "AcquisitionChannelClient.h"
#include "BLDCLogRecord.h"
#include "BLDCMotorDrive.h"
#include "BLDCMotorTag.h"
#include "MotorDefaultParams.h"
#include "OpSeqDeviceGeneric.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BLDCMotorAction;
class DiagBuffer;
class DiagCounter;

// The error events (and triggers) the per-tick supervision raises, one pair per cause, and the group
// they go to (0: the device's own block).
struct BLDCMonitorErrorEvents
{
    struct Pair
    {
        int32_t event;
        int32_t trigger;
    };
    enum Cause
    {
        TAG_INVALID = 0,
        POSDEV = 1,
        OVRTEMP = 2,
        OVRCURR = 3,
        HW_POS = 4,
        HW_ENC = 5,
    };
    Pair pairs[6] = {{99099, 0}, {66500, 0}, {66600, 0}, {66200, 0}, {66100, 0}, {66000, 0}};
    int32_t group = 0;
};

// The error events of the index search, the coil measurement and the encoder calibration, and their group.
struct BLDCCalibErrorEvents
{
    enum Cause
    {
        TAG_READ = 0,
        SPARE = 1,
        ENCODER_READS_DIFFER = 2,
        COIL_CHECK = 3,
        SPARE_2 = 4,
        SPARE_3 = 5,
        BLOCKED_OR_ENCODER = 6,
        ANGLE_DIFFERENCE = 7,
        SUCCESS = 8,
        PHASE_ANGLE = 9,
        TAG_WRITE = 10,
        ENCODER_BAD = 11,
        ENCODER_BOARD_BAD = 12,
        ENCODER_NO_MOVEMENT = 13,
    };
    int32_t events[14] = {99099, 0, 99099, 99199, 99299, 99399, 99499, 99500, 99501, 99599, 99699, 99799, 99899, 99999};
    int32_t group = 0;
};

// Where the drive finds its controller-block registers (offsets from the controller base) and what it
// keeps of the block; the defaults are the robot axes' words.
struct BLDCControllerWords
{
    uint32_t controlOffset = 0;
    uint32_t crmPosition1Offset = 40;
    uint32_t crmPosition2Offset = 44;
    uint8_t byteFlag = 1;
    uint32_t crmStartOffset = 52;
    uint32_t crmEndOffset = 56;
    int32_t encoderKind = 3;
    uint32_t encoderOffset = 8;
    uint32_t word12Offset = 12;
    uint32_t word16Offset = 16;
};

// One brushless-DC motor axis as a job device with one channel: it owns the axis's drive and tag, runs
// the axis jobs (moves, referencing, index search, coil calibration, configuration), supervises the
// drive once per acquisition tick, raises the monitor's error events, notifies one registered receiver
// of a monitor error and keeps action, event and data-move logs. Devices are found by motor id in one
// map of the program. Robot axes derive from it with their own units, events and hooks.
//
// Threads: execute of an action runs in the requester's process; jobs, the tag event and the per-tick
// supervision (receive) in the host process; fill in the acquisition tick, where it only reads the
// drive. The debug shell's direct accesses are handed to the host thread (BLDCDeviceCallSig).
class BLDCMotorOpSeqDev : public OpSeqDeviceGeneric, public AcquisitionChannelClient
{
public:
    // The encoder calibration: nine measurements a third of an electrical period apart.
    static constexpr int32_t CALIB_STEPS = 9;
    static constexpr int32_t CALIB_STEP_WIDTH = 7281;
    static constexpr int32_t CALIB_ELECTRICAL_PERIOD = 21845;
    static constexpr int32_t CALIB_HALF_PERIOD = 10922;
    // The angle the coil measurement takes as its reference.
    static constexpr int32_t COIL_REFERENCE_ANGLE = 0x1234;
    // The readings of the simulated encoder at a coil, pairwise within the encoder's read tolerance.
    static constexpr int32_t COIL_READINGS[3] = {13005, 13050, 13006};
    static constexpr int32_t ENCODER_READ_TOLERANCE = 50;
    static constexpr int32_t INDEX_CURRENT_MA = 2168;

    BLDCMotorOpSeqDev(int32_t motorId, int32_t motorNumber, const char* name, uint32_t motorBase,
                      uint32_t controllerBase, int32_t ignored, double tickMs,
                      const BLDCControllerWords& controllerWords = BLDCControllerWords{});
    ~BLDCMotorOpSeqDev() override;

    // The device of the motor id; null for an unknown id.
    static BLDCMotorOpSeqDev* findDevice(int32_t motorId);
    // The devices in ascending motor id.
    static std::vector<BLDCMotorOpSeqDev*> allDevices();

    void initPhase2(InitSignal* signal) override;
    void deinitPhase5(DeInitSignal* signal) override;
    void abortStart() override;
    void doAction(uint32_t channel, bool abortRequested) override;
    // Acquisition channel signals and the shell's calls are taken here; everything else by the base.
    void receiveSignal(SigBase* signal) override;
    void handleTagEventSig(TagEventSig* signal) override;

    virtual BLDCMotorAction* getMotorAction(uint32_t channel);
    virtual void registerTagWithHandler(int32_t eepromType, int32_t activationType);
    virtual void registerTag(int32_t enabled, int32_t tagHandlerPid);
    virtual void onTagEvent(TagEventSig* signal);
    virtual double getSpeed() const;
    virtual void setSpeed(double value);
    virtual double getSpeedInit() const;
    virtual void setSpeedInit(double value);
    virtual double getAcc() const;
    virtual void setAcc(double value);
    virtual double getDropZoneSize() const;
    virtual void setDropZoneSize(double value);
    virtual double getDropZoneSpeed() const;
    virtual void setDropZoneSpeed(double value);
    virtual double getSettlZoneSize() const;
    virtual void setSettlZoneSize(double value);
    virtual void setCurrent(int32_t milliamperes);
    virtual int32_t getCurrent() const;
    virtual const char* positionUnit() const;
    virtual int32_t positionToCounts(double position) const;
    virtual double countsToPosition(int32_t counts) const;
    virtual int32_t distanceToCounts(double distance) const;
    virtual double countsToDistance(int32_t counts) const;
    virtual const char* speedUnit() const;
    virtual double speedToCounts(double speed) const;
    virtual double countsToSpeed(double counts) const;
    virtual const char* accUnit() const;
    virtual double accToCounts(double acc) const;
    virtual double countsToAcc(double counts) const;
    virtual double readPosition();
    virtual int32_t setDriveObjectName(const std::string& name);
    virtual std::string getDriveObjectName();
    virtual void onMoveStart(BLDCMotorAction* action);
    virtual void onMoveEnd(BLDCMotorAction* action);
    virtual void finishJob(int32_t result, int32_t ignored = 0);

    // The acquisition tick's half: reads the drive and pushes position, status register, hardware
    // status and the two phase currents.
    void fill(AcquisitionChannelSignal* signal) override;
    // The host's half: the per-tick supervision.
    void consume(AcquisitionChannelSignal* signal) override;
    // The signal consumer's consume stays visible beside the acquisition channel's.
    using OpSeqDeviceGeneric::consume;

    void setAsyncNotificationReceiver(int32_t pid, int32_t receiverWord);
    void setAmbientTemperatureSource(std::function<double()> source);
    double getMotorTemperature();
    MotorDefaultParams getMotorDefaultParams() const;
    void setMotorDefaultParams(const MotorDefaultParams& params);
    // Counts moves and travelled distance in units of unit (at least 360); before INIT phase 2, once.
    void setupTotalDistanceDiagCounter(int32_t unit);
    std::string traceName() const;
    std::string positionsText(int32_t start, int32_t current, int32_t target, bool inUnits) const;

    void setMonitorErrorEvents(const BLDCMonitorErrorEvents& events) { monitorEvents = events; }
    const BLDCMonitorErrorEvents& getMonitorErrorEvents() const { return monitorEvents; }
    void setCalibErrorEvents(const BLDCCalibErrorEvents& events) { calibEvents = events; }

    // One move as the data-move log keeps it: its action, its results and the drive's states at its end.
    struct MoveRecord
    {
        int32_t umid;
        std::string jobName;
        std::string jobResultText;
        std::string driveResultText;
        uint32_t transientMonitorWord;
        BLDCMotorDrive::MoveState moveState;
        uint32_t driveStatusWord;
        BLDCMotorDrive::ThermalState thermalState;
    };
    // Enters the move into the data-move logs (and the failed-move logs when failed) and counts it.
    void dataMoveLog(const MoveRecord& record, bool failed);

    // Action log (kinds 0-2) and event log (kinds 2-4), with their trace lines.
    void logRecord(const BLDCLogRecord& record);
    void logEvent(const std::string& text1, const std::string& text2, const std::string& text4);
    void logOkEvent(const std::string& text1, const std::string& text2, const std::string& text4);

    int32_t getMotorId() const { return motorId; }
    // The position counts of the last acquisition tick and of the one before; read on the host process.
    int32_t getActualPosition() const { return actualPosition; }
    int32_t getPreviousActualPosition() const { return previousActualPosition; }
    BLDCMotorDrive& getDrive() { return drive; }
    BLDCMotorTag& getTag() { return tag; }
    bool isIndexFound() const { return indexFound != 0; }
    int32_t getSearchTrialCount() const { return searchTrialCount; }
    // The diagnostic items by their names, for reading; null before INIT phase 2 or without them.
    const DiagBuffer* findBuffer(const std::string& bufferName) const;
    const DiagCounter* findCounter(const std::string& counterName) const;

protected:
    void failJob(int32_t result, int32_t eventGroup, int32_t eventNumber, const std::string& text,
                 int32_t eventParameter);
    void raiseMonitorError(BLDCMonitorErrorEvents::Cause cause);

private:
    // A value published with the block's trace-signal probe, named after the device.
    struct TracePoint
    {
        const char* suffix;
        const int32_t* address;
    };
    std::array<TracePoint, 8> tracePoints() const;
    void runImmediateJob(BLDCMotorAction* action);
    void getActPos(BLDCMotorAction* action);
    void setModeJob(BLDCMotorAction* action, bool shutdown);
    void traceConfig(const std::string& text);
    void processChannelSignal(AcquisitionChannelSignal* signal);
    void superviseDriveStatus();
    // Moves and referencing.
    void initAxis(BLDCMotorAction* action);
    void setActPosToRef(BLDCMotorAction* action);
    void moveAxis(BLDCMotorAction* action, bool abortRequested);
    void moveDone(uint32_t transientMonitorState);
    // Rewrites the position offset so that the actual position becomes ref, holds it with the default
    // current and answers the position read 2 ms later.
    int32_t referenceTo(int32_t ref, int32_t& before, int32_t& oldOffset, int32_t& newOffset);
    // Index search and coil calibration.
    void findIndex(BLDCMotorAction* action);
    void calibOneCoil(int32_t id, bool abortRequested);
    void measureEncoderOffset(int32_t id, bool abortRequested);
    void evaluateEncoderOffset(BLDCMotorAction* action);
    void CheckCoils(int32_t id, bool abortRequested);
    BLDCMotorAction* newSetMode(int32_t mode, int32_t set1, int32_t set2, int32_t set3) const;
    // Logs.
    void dataMoveLog(BLDCMotorAction* action, bool failed);
    void countDistance(const BLDCMotorDrive::MoveState& move);

    int32_t motorId;
    BLDCMotorTag tag;
    BLDCMotorDrive drive;
    std::function<double()> ambientTemperatureSource;
    double ambientTemperature = 20.0;
    BLDCMonitorErrorEvents monitorEvents;
    BLDCCalibErrorEvents calibEvents;
    MotorDefaultParams defaultParams;
    int32_t asyncPid = -1;
    int32_t asyncReceiver = 0;
    uint8_t indexSeen = 0;
    int32_t indexCurrent = 0;
    int32_t searchTrialCount = 0;
    uint8_t indexFound = 0;
    int32_t actualPosition = 0;
    int32_t previousActualPosition = 0;
    int32_t statusRegister = 0;
    int32_t motorCurrent = 0;
    int32_t moveTarget = 0;
    uint32_t transientMonitorWord = 0;
    uint32_t previousTransientMonitorWord = 0;
    uint32_t driveStatusWord = 0;
    uint32_t previousDriveStatusWord = 0;
    std::unique_ptr<DiagBuffer> actionLog;
    std::unique_ptr<DiagBuffer> eventLog;
    std::unique_ptr<DiagBuffer> dataMoveLong;
    std::unique_ptr<DiagBuffer> dataMoveFailLong;
    std::unique_ptr<DiagBuffer> dataMoveShort;
    std::unique_ptr<DiagBuffer> dataMoveFailShort;
    std::unique_ptr<DiagCounter> distanceCounter;
    std::unique_ptr<DiagCounter> movesCounter;
    double distanceAccumulator = 0.0;
    int32_t distanceUnit = 0;
    int32_t monitorEnable = 1;
    int32_t jobAcceptance = 1;
    int32_t tagActivationType = 0;
    int32_t ambientTickCounter = 0;
    // The running encoder calibration of this axis: its readings, the motor currents and the reference
    // angle of its coil measurement (per device, so that axes calibrating at once keep apart).
    int32_t calibReadings[CALIB_STEPS] = {};
    int32_t calibCurrents[CALIB_STEPS] = {};
    int32_t referenceAngle = 0;
    // Whether a coil of the running coil check carried too little current.
    bool coilCheckFailed = false;
};
