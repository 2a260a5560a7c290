#pragma once

#include "CTALP.h"
#include "DTSR.h"
#include "OpSeqActionGeneric.h"
#include "PhysPosYTZ.h"

#include <cstdint>
#include <memory>
#include <string>

class ReferenceMarkScanData;
class ReferenceMarkScanData_ThetaScan_YTrack;
class ReferenceMarkScanData_ThetaY2DScan;
class RobotCoordinateTranslation_Base;
class SigConsumer;

// The jobs of the transport device and the results it answers beside the common ones.
enum TransportJob : int32_t
{
    JOB_UNDEFINED = -1,
    JOB_INITIALIZE = 0,
    JOB_INITIALIZE_FULL = 1,
    JOB_INIT_REFERENCE = 2,
    JOB_CHECK_RANGE_AXIS = 3,
    JOB_CHECK_RANGE_BED = 4,
    JOB_RESET = 5,
    JOB_OFF = 6,
    JOB_BASICHOME = 7,
    JOB_MOVE_YTVIRTUALTOOL = 8,
    JOB_MOVE_SAMPLE_XY = 9,
    JOB_MOVE_FCVALVE_XY = 10,
    JOB_MOVE_YT_WITH_PATH = 11,
    JOB_ZAXIS_INIT_VIRTUAL = 12,
    JOB_ZAXIS_HOME_VIRTUAL = 13,
    JOB_REFMARK_HITTEST = 14,
    JOB_REFMARK_SCAN = 15,
    JOB_REFMARK_INDICATEBEAM = 16,
    JOB_REFLEXSENSOR_ON = 17,
    JOB_REFLEXSENSOR_OFF = 18,
    JOB_HITTEST = 19,
    JOB_SCAN_TRACK_BEGIN = 20,
    JOB_SCAN_TRACK_DIR = 21,
    JOB_SCAN_TRACK_END = 22,
};

enum TransportResult : int32_t
{
    PELKO_ROBOT_INITIALIZING = 29511,
    PELKO_ROBOT_NOT_INITIALIZED = 29514,
    PELKO_ROBOT_INVALID_TOOL_POS = 29607,
};

// "undefined" for a number outside the job table.
const char* transportJobName(int32_t job);
// The text of a transport reply: the common and the transport's names, else "RE " and the number.
std::string transportResultText(int32_t reply);
// "UJTID=<n>".
std::string transportJobIdText(uint32_t jobId);

// One job of the transport device. Every action takes the next number of one program-wide counter
// (first 1) as its JobID, whichever process builds it; the rest is used by the thread that holds the
// action. A job with a destination owns its two translations: the one requested and the one driven.
class ActionDeviceTransport : public OpSeqActionGeneric
{
    TYPED_OBJECT(ActionDeviceTransport)

public:
    ActionDeviceTransport();
    explicit ActionDeviceTransport(int32_t job);
    ActionDeviceTransport(int32_t job, const RobotCoordinateTranslation_Base& destination);
    ~ActionDeviceTransport() override;

    const char* getResultText() override;
    // Sends the action to the transport device's host process.
    void execute() override;
    int32_t getActionCode() override { return job; }
    std::string describe() override;
    // The job, ids, cookie, destinations, housing policies, grace and clean-up reply, one group a line.
    std::string printParams(const std::string& indent) override;

    // The driven destination becomes a clone of the translation; destinationAdjusted is set.
    void setDestinationInternal(const RobotCoordinateTranslation_Base& translation);
    // The destination the job drives to: the driven one when it was adjusted, else the requested one.
    const RobotCoordinateTranslation_Base& loggedDestination() const;

    int32_t job = JOB_UNDEFINED;
    uint32_t JobID;
    uint32_t JobID_Parent = 0;
    CTALP MoveCookie;
    bool hasDestination = false;
    std::unique_ptr<RobotCoordinateTranslation_Base> RCT_Destination;
    bool destinationAdjusted = false;
    std::unique_ptr<RobotCoordinateTranslation_Base> RCT_DestinationInternal;
    bool RestrictiveHousingPolicy = true;
    bool PathControl_AllowOpenHousing = false;
    PhysPosYTZ PPYTZ_Job_Start;
    // The client that ordered the job; it is not notified of the job's end.
    SigConsumer* requester = nullptr;
    int32_t PositionGraceMode = 0;
    double PositionGrace = 0.0;
    int32_t ReplyCodeBeforeCleanUp = 0;
    DTSR jobRecord;

private:
    std::string resultTextBuffer;
};

// The transport's jobs without motion parameters: switching the reflection sensor.
class ActionDeviceTransport_Private : public ActionDeviceTransport
{
    TYPED_OBJECT(ActionDeviceTransport_Private)

public:
    ActionDeviceTransport_Private();
    explicit ActionDeviceTransport_Private(int32_t job);
    ~ActionDeviceTransport_Private() override;
};

// The transport's jobs from initialisation to the path move, with the speeds, accelerations and
// currents of the Y and theta moves (-1: the drive's default).
class ActionDeviceTransport_Public : public ActionDeviceTransport
{
    TYPED_OBJECT(ActionDeviceTransport_Public)

public:
    ActionDeviceTransport_Public();
    explicit ActionDeviceTransport_Public(int32_t job);
    ActionDeviceTransport_Public(int32_t job, const RobotCoordinateTranslation_Base& destination);
    ~ActionDeviceTransport_Public() override;

    // The base's lines, then the Y and the theta motion parameters.
    std::string printParams(const std::string& indent) override;

    double YSpeed_UMPerSec = -1.0;
    double YAcc_UMPerSecSec = -1.0;
    int32_t YCurrent_mA = -1;
    double ThetaSpeed_degPerSec = -1.0;
    double ThetaAcc_degPerSecSec = -1.0;
    int32_t ThetaCurrent_mA = -1;
};

// The transport's jobs on a reference mark: the hit test, the scan and the beam indication. The job
// drives to the mark's center; the scan data is the caller's and outlives the job, unless the job keeps its own.
class ActionDeviceTransport_ScanRefMark : public ActionDeviceTransport
{
    TYPED_OBJECT(ActionDeviceTransport_ScanRefMark)

public:
    ActionDeviceTransport_ScanRefMark();
    ActionDeviceTransport_ScanRefMark(int32_t job, ReferenceMarkScanData& scanData);
    // A job at a destination of its own (the beam's over a position): the job keeps a plain scan data
    // whose center is the detector at the destination's Cartesian position and calibration, and its
    // status record reports the destination's tool.
    ActionDeviceTransport_ScanRefMark(int32_t job, const RobotCoordinateTranslation_Base& destination);
    ~ActionDeviceTransport_ScanRefMark() override;

    // The base's lines, then ", RefMarkScanData=" and the scan's measurement text.
    std::string printParams(const std::string& indent) override;

    ReferenceMarkScanData* RefMarkScanData = nullptr;
    ReferenceMarkScanData_ThetaScan_YTrack* asThetaScanYTrack = nullptr;
    ReferenceMarkScanData_ThetaY2DScan* asThetaY2DScan = nullptr;

private:
    std::unique_ptr<ReferenceMarkScanData> ownScanData;
};

// One measuring step of a mark scan: the static hit state, or the start, turn and end of a scan track
// from start to end in the direction ScanDir (-1, 0 or +1).
class ActionDeviceTransport_ScanRefMark_Measure : public ActionDeviceTransport
{
    TYPED_OBJECT(ActionDeviceTransport_ScanRefMark_Measure)

public:
    ActionDeviceTransport_ScanRefMark_Measure();
    ActionDeviceTransport_ScanRefMark_Measure(int32_t job, ReferenceMarkScanData& scanData, const PhysPosYTZ& start,
                                              const PhysPosYTZ& end, int32_t direction);
    ~ActionDeviceTransport_ScanRefMark_Measure() override;

    // The base's lines, then the scan's measurement text, the track's ends and its direction.
    std::string printParams(const std::string& indent) override;

    ReferenceMarkScanData* RefMarkScanData = nullptr;
    PhysPosYTZ PPYTS_Start;
    PhysPosYTZ PPYTS_End;
    int32_t ScanDir = 0;
};
