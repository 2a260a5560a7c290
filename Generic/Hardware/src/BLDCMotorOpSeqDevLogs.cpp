// The parameter set, diagnostic buffers and counters and the logs of the brushless-DC axis devices.
#include "BLDCMotorAction.h"
#include "BLDCMotorOpSeqDev.h"
#include "BLDCMotorOpSeqDevTrace.h"
#include "DiagBuffer.h"
#include "DiagCounter.h"
#include "Assertion.h"
#include "Trace.h"

#include <cmath>
#include <sstream>

namespace
{
constexpr int32_t MIN_DISTANCE_UNIT = 360;
constexpr int32_t COUNTER_HISTORY = 2;
constexpr size_t ACTION_LOG_ENTRIES = 100;
constexpr size_t EVENT_LOG_ENTRIES = 40;
constexpr size_t DATA_MOVE_LINES = 7;
constexpr size_t DATA_MOVE_LONG_MOVES = 15;
constexpr size_t DATA_MOVE_FAIL_MOVES = 6;

// A double in the stream's default form.
std::string doubleText(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}
}  // namespace

MotorDefaultParams BLDCMotorOpSeqDev::getMotorDefaultParams() const { return defaultParams; }

void BLDCMotorOpSeqDev::setMotorDefaultParams(const MotorDefaultParams& params)
{
    defaultParams = params;
    defaultParams.owner = this;
    TransientMonitorConfig config = drive.getDefaultTransientMonitorConfig();
    config.DropZoneSize_cnts = defaultParams.DropZoneSize;
    config.SettlingZoneSize_Cnts = defaultParams.SettlZoneSize;
    drive.setDefaultTransientMonitorConfig(config);
}

void BLDCMotorOpSeqDev::setupTotalDistanceDiagCounter(int32_t unit)
{
    if (unit < MIN_DISTANCE_UNIT || distanceUnit != 0)
    {
        PANIC((std::string("BLDCMotorOpSeqDev::setupTotalDistanceDiagCounter ") + getName()).c_str());
        return;
    }
    distanceUnit = unit;
}

void BLDCMotorOpSeqDev::initPhase2(InitSignal*)
{
    const std::string name = getName();
    if (distanceUnit != 0)
    {
        distanceCounter = std::make_unique<DiagCounter>(name + "_DIS", DIAG_FLASH, COUNTER_HISTORY);
        movesCounter = std::make_unique<DiagCounter>(name + "_MOVES", DIAG_FLASH, COUNTER_HISTORY);
    }
    actionLog = std::make_unique<DiagBuffer>("BLDCACTLOG_" + name, "%s", ACTION_LOG_ENTRIES);
    eventLog = std::make_unique<DiagBuffer>("BLDCEVENT_" + name, "%s", EVENT_LOG_ENTRIES);
    dataMoveLong = std::make_unique<DiagBuffer>("BLDCDAMV_L_" + name, "%s", DATA_MOVE_LINES * DATA_MOVE_LONG_MOVES);
    dataMoveFailLong =
        std::make_unique<DiagBuffer>("BLDCDAMVFAIL_L_" + name, "%s", DATA_MOVE_LINES * DATA_MOVE_FAIL_MOVES);
    dataMoveShort = std::make_unique<DiagBuffer>("BLDCDAMV_S_" + name, "%s", DATA_MOVE_LINES);
    dataMoveFailShort = std::make_unique<DiagBuffer>("BLDCDAMVFAIL_S_" + name, "%s", DATA_MOVE_LINES);
}

void BLDCMotorOpSeqDev::deinitPhase5(DeInitSignal*)
{
    dataMoveFailShort.reset();
    dataMoveShort.reset();
    dataMoveFailLong.reset();
    dataMoveLong.reset();
    eventLog.reset();
    actionLog.reset();
}

const DiagBuffer* BLDCMotorOpSeqDev::findBuffer(const std::string& bufferName) const
{
    for (const auto* buffer : {&actionLog, &eventLog, &dataMoveLong, &dataMoveFailLong, &dataMoveShort,
                               &dataMoveFailShort})
    {
        if (*buffer && (*buffer)->getName() == bufferName)
            return buffer->get();
    }
    return nullptr;
}

const DiagCounter* BLDCMotorOpSeqDev::findCounter(const std::string& counterName) const
{
    for (const auto* counter : {&distanceCounter, &movesCounter})
    {
        if (*counter && (*counter)->getName() == counterName)
            return counter->get();
    }
    return nullptr;
}

void BLDCMotorOpSeqDev::logRecord(const BLDCLogRecord& record)
{
    record.log(bldcLoggingScope, traceName(), actionLog.get(), eventLog.get());
}

void BLDCMotorOpSeqDev::logEvent(const std::string& text1, const std::string& text2, const std::string& text4)
{
    logRecord(BLDCLogRecord{BLDCLogRecord::KIND_EVENT_FAIL, 0, text1, text2, "", text4});
}

void BLDCMotorOpSeqDev::logOkEvent(const std::string& text1, const std::string& text2, const std::string& text4)
{
    logRecord(BLDCLogRecord{BLDCLogRecord::KIND_OK, 0, text1, text2, "", text4});
}

void BLDCMotorOpSeqDev::countDistance(const BLDCMotorDrive::MoveState& move)
{
    if (!distanceCounter)
        return;
    const double distance = std::abs(countsToPosition(move.StartPos - move.TargetPos));
    if (distance == 0)
        return;
    movesCounter->add(1);
    distanceAccumulator += distance;
    if (distanceAccumulator > distanceUnit)
    {
        distanceCounter->add(1);
        distanceAccumulator -= distanceUnit;
    }
}

void BLDCMotorOpSeqDev::dataMoveLog(BLDCMotorAction* action, bool failed)
{
    const std::string resultText = action->getResultText();
    dataMoveLog(MoveRecord{action->umid, action->getJobName(), resultText, resultText, action->transientMonitorWord,
                           action->moveState, action->driveStatusWord, action->thermalState},
                failed);
}

void BLDCMotorOpSeqDev::dataMoveLog(const MoveRecord& record, bool failed)
{
    const BLDCMotorDrive::MoveState& m = record.moveState;
    const BLDCMotorDrive::ThermalState& t = record.thermalState;
    const CurrentStatistics& current = m.statistics;
    countDistance(m);
    const std::string umid = std::to_string(record.umid);
    std::ostringstream histogram;
    for (int i = 0; i < CurrentStatistics::BUCKETS; ++i)
        histogram << (i == 0 ? "" : ",") << current.buckets[i];
    const std::string lines[] = {
        umid + ",J=" + record.jobName + ",RSJ=" + record.jobResultText + ",RSD=" + record.driveResultText,
        umid + ",TMF='" + BLDCMotorDrive::transientMonitorStateShortText(record.transientMonitorWord) + "',CMF='" +
            BLDCMotorDrive::driveStatusText(record.driveStatusWord) + "'",
        umid + ",ET=" + std::to_string(m.ElapsedTicks) + "," + positionsText(m.StartPos, m.CurrPos, m.TargetPos, true) +
            "," + positionsText(m.StartPos, m.CurrPos, m.TargetPos, false),
        umid + ",DR=" + std::to_string(m.RemainingDistance) + ",DRL=" + std::to_string(m.LastRemainingDistance) +
            ",T=" + std::to_string(m.TripPerTick) + ",TTT=" + std::to_string(m.TripToTargetPerTick) +
            ",DZS=" + std::to_string(m.DropZoneSpeed_cntsPerTick),
        umid + ",CLSU=" + std::to_string(m.StartupCounterLimit) + ",CLB=" + std::to_string(m.BlockCounterLimit) +
            ",BDS=" + std::to_string(m.BlockDetSpeed_cntsPerTick) + ",CB=" + std::to_string(m.BlockCounter) +
            ",CLCDB=" + std::to_string(m.CtrlDecayCounterLimit_Block) +
            ",CLCDD=" + std::to_string(m.CtrlDecayCounterLimit_Decay) +
            ",CCDB=" + std::to_string(m.CtrlDecayCounter_Block) + ",CCDD=" + std::to_string(m.CtrlDecayCounter_Decay),
        umid + ",CLCL=" + std::to_string(m.CurrentLowCounterLimit) + ",CCL=" + std::to_string(m.CurrentLowCounter) +
            ",IA=" + std::to_string(current.average) + ",IP=" + std::to_string(current.peak) +
            ",IM=" + std::to_string(current.fullScale) + ",IH=[" + histogram.str() + "]",
        umid + ",IC=" + std::to_string(t.current_mA) + ",CLPD=" + std::to_string(t.PosDevCounterLimit) +
            ",CPD=" + std::to_string(t.PosDevCounter) + ",TSAA=" + doubleText(t.ThermalSim_TempAboveAmbient) + ",TSA=" + doubleText(t.ThermalSim_TempAbs),
    };
    for (const std::string& line : lines)
    {
        for (DiagBuffer* buffer : {dataMoveLong.get(), dataMoveShort.get()})
        {
            if (buffer != nullptr)
                buffer->enter(nullptr, line.c_str());
        }
        if (!failed)
            continue;
        for (DiagBuffer* buffer : {dataMoveFailLong.get(), dataMoveFailShort.get()})
        {
            if (buffer != nullptr)
                buffer->enter(nullptr, line.c_str());
        }
    }
    TRACE_STREAM(bldcLoggingScope, 1, traceName() << "DataMoveLog:");
    for (const std::string& line : lines)
        TRACE_STREAM(bldcLoggingScope, 1, " " << line);
}
