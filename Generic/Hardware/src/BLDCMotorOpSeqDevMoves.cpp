// The motion jobs of the brushless-DC axis devices: monitored moves, their end, INIT and referencing.
#include "BLDCMotorAction.h"
#include "BLDCMotorOpSeqDev.h"
#include "BLDCMotorOpSeqDevTrace.h"
#include "OSUtilClock.h"
#include "Trace.h"

#include <sstream>

namespace
{
using TMState = BLDCMotorDrive::TransientMonitorState;
// After a reference is set, the position is read again this much later.
constexpr uint32_t SETTLE_MS = 2;
// INIT's channel state once the index is known to be found.
constexpr int32_t INIT_REFERENCE_STATE = 10;
}  // namespace

std::string BLDCMotorOpSeqDev::positionsText(int32_t start, int32_t current, int32_t target, bool inUnits) const
{
    std::ostringstream text;
    if (inUnits)
    {
        const char* unit = positionUnit();
        text << "PSu=" << countsToPosition(start) << unit << ",PCu=" << countsToPosition(current) << unit
             << ",PTu=" << countsToPosition(target) << unit;
    }
    else
    {
        text << "PSc=" << start << "cnts,PCc=" << current << "cnts,PTc=" << target << "cnts";
    }
    return text.str();
}

void BLDCMotorOpSeqDev::moveAxis(BLDCMotorAction* action, bool abortRequested)
{
    if (getState(0) != 0)
        return;
    if (abortRequested)
    {
        finishJob(OpSeqAction::RE_ABORTED);
        return;
    }
    if (indexFound == 0)
    {
        finishJob(BLDCMotorAction::RE_NO_INDEX_OR_MOTOR_FOUND);
        return;
    }
    const int32_t act = drive.getDrivePosition();
    const bool absolute = action->job == BLDCMotorAction::MOVE_ABSOLUTE;
    const int32_t target = absolute ? action->position : action->position + act;
    moveTarget = target;
    if (absolute)
        TRACE_STREAM(bldcDeviceScope, 1, "... pos_dest(" << target << ") = counts(" << target << ")");
    else
        TRACE_STREAM(bldcDeviceScope, 1,
                     "... pos_dest(" << target << ") = pos_act(" << act << ") + counts(" << action->position << ")");
    action->startRecord.text2 = positionsText(act, act, target, true);
    logRecord(action->startRecord);
    if ((driveStatusWord & BLDCMotorDrive::DriveStatusFlags::ERR_OVRTEMP) != 0)
    {
        moveDone(0);
        return;
    }
    if (drive.allocate(this) == 0)
    {
        finishJob(BLDCMotorAction::RE_CONCURRENCY);
        return;
    }
    const double speed = action->speed > 0 ? action->speed : defaultParams.Speed;
    const int32_t current = action->current > 0 ? action->current : defaultParams.Current;
    TransientMonitorConfig config = action->requestedConfig;
    if (config.DropZoneSize_cnts <= 0)
        config.DropZoneSize_cnts = defaultParams.DropZoneSize;
    if (config.SettlingZoneSize_Cnts <= 0)
        config.SettlingZoneSize_Cnts = defaultParams.SettlZoneSize;
    TRACE_STREAM(bldcDeviceScope, 2,
                 "... move: pos_act(" << act << ") -> pos_dest(" << target << ")\n speedCnts=" << speed
                                      << ", current=" << current << "\n " << config.text());
    onMoveStart(action);
    drive.moveTo(target, speed, current, config);
}

void BLDCMotorOpSeqDev::moveDone(uint32_t transientMonitorState)
{
    BLDCMotorAction* action = getMotorAction(0);
    if (action == nullptr)
        return;
    const BLDCMotorDrive::MoveState& move = drive.getMoveState();
    action->encoderValue = move.CurrPos;
    action->moveState = move;
    action->moveStateText = drive.moveStateText();
    action->transientMonitorWord = transientMonitorState;
    action->thermalState = drive.getThermalState();
    action->thermalStateText = drive.thermalStateText();
    action->driveStatusWord = driveStatusWord;
    action->actualConfig = drive.getActiveTransientMonitorConfig();
    action->transientMonitorResultFlag = drive.transientMonitorResultFlag();
    if (action->transientMonitorResultFlag == BLDCMotorDrive::BLDCMD_TM_RESFL_ERROR)
        action->setReply(drive.resultCode());
    // A move cut short (abort, drive switched off) has not arrived: it must not come back done.
    else if (action->transientMonitorResultFlag == BLDCMotorDrive::BLDCMD_TM_RESFL_ABORTED)
        action->setReply(OpSeqAction::RE_ABORTED);
    action->positionsText = positionsText(move.StartPos, move.CurrPos, move.TargetPos, true) + ",RF=" +
                            BLDCMotorDrive::transientMonitorResultFlagName(action->transientMonitorResultFlag);
    TRACE_STREAM(bldcDeviceScope, 1,
                 traceName() << "move done: UMID=" << action->umid << ": " << action->getJobName() << "\n "
                             << positionsText(move.StartPos, move.CurrPos, move.TargetPos, false) << ",TMF='"
                             << BLDCMotorDrive::transientMonitorStateShortText(transientMonitorState) << "',CMF='"
                             << BLDCMotorDrive::driveStatusText(driveStatusWord) << "'");
    dataMoveLog(action, action->getReply() != OpSeqAction::RA_DONE);
    finishJob(action->getReply());
}

int32_t BLDCMotorOpSeqDev::referenceTo(int32_t ref, int32_t& before, int32_t& oldOffset, int32_t& newOffset)
{
    before = drive.getDrivePosition();
    oldOffset = drive.readCalibrationWord();
    newOffset = ref + oldOffset - before;
    drive.writeCalibrationWord(newOffset);
    drive.setPositionModeWithCurrent(ref, defaultParams.Current);
    OSUtil::Delay(SETTLE_MS);
    const int32_t after = drive.getDrivePosition();
    TRACE_STREAM(bldcDeviceScope, 2, "... new position set point pos_act( " << ref << " )");
    TRACE_STREAM(bldcDeviceScope, 2,
                 "... before: pos_old(" << before << ") = pos_raw( " << before - oldOffset << " ) + off_old( "
                                        << oldOffset << " )");
    TRACE_STREAM(bldcDeviceScope, 2,
                 "... after : pos_act( " << after << ") = pos_raw( " << after - newOffset << " ) + off_act( "
                                         << newOffset << " )");
    return after;
}

void BLDCMotorOpSeqDev::initAxis(BLDCMotorAction* action)
{
    const int32_t state = getState(0);
    if (state == 0)
    {
        if (indexFound == 0)
        {
            executeSubAction(new BLDCMotorAction(motorId, BLDCMotorAction::FIND_INDEX,
                                                 defaultParams.IndexSearchWiggleTime),
                             0);
            return;
        }
        setState(INIT_REFERENCE_STATE, 0);
    }
    else if (state == 1)
    {
        OpSeqAction* search = getReturnedAction(0);
        const int32_t reply = search != nullptr ? search->getReply() : OpSeqAction::RE_ABORTED;
        deleteReturnedAction(0);
        if (reply != OpSeqAction::RA_DONE)
        {
            finishJob(reply);
            return;
        }
        setState(INIT_REFERENCE_STATE, 0);
    }
    if (getState(0) != INIT_REFERENCE_STATE)
        return;
    if (drive.allocate(this) == 0)
    {
        finishJob(BLDCMotorAction::RE_CONCURRENCY);
        return;
    }
    drive.setDriveOff();
    int32_t before = 0;
    int32_t oldOffset = 0;
    int32_t newOffset = 0;
    const int32_t after = referenceTo(0, before, oldOffset, newOffset);
    action->startRecord.text2 = "pos_set=0cnts";
    logRecord(action->startRecord);
    action->positionsText = "pos_act=" + std::to_string(after) + "cnts";
    finishJob(OpSeqAction::RA_DONE);
    drive.release(this);
}

void BLDCMotorOpSeqDev::setActPosToRef(BLDCMotorAction* action)
{
    if (getState(0) != 0)
        return;
    if (indexFound == 0)
    {
        finishJob(BLDCMotorAction::RE_NO_INDEX_OR_MOTOR_FOUND);
        return;
    }
    if (drive.allocate(this) == 0)
    {
        finishJob(BLDCMotorAction::RE_CONCURRENCY);
        return;
    }
    const int32_t ref = action->position;
    int32_t before = 0;
    int32_t oldOffset = 0;
    int32_t newOffset = 0;
    const int32_t after = referenceTo(ref, before, oldOffset, newOffset);
    action->startRecord.text2 = positionsText(before, after, ref, false);
    logRecord(action->startRecord);
    action->positionsText = positionsText(before, after, ref, true);
    finishJob(OpSeqAction::RA_DONE);
    drive.release(this);
}
