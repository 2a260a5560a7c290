// The commissioning jobs of the brushless-DC axis devices: index search, coil measurement, encoder
// calibration and coil check. The encoder is simulated: the index is found at the first trial and a coil
// measurement reads fixed angles.
#include "BLDCMotorAction.h"
#include "BLDCMotorOpSeqDev.h"
#include "BLDCMotorOpSeqDevTrace.h"
#include "OSUtilClock.h"
#include "OpSeqActionSerial.h"
#include "OpSeqActionWait.h"
#include "OpSeqNotification.h"
#include "Trace.h"
#include "TraceForced.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace
{
using A = BLDCMotorAction;
constexpr int32_t ENCODER_REVOLUTION = 65536;
constexpr uint32_t INDEX_ERROR_BIT = 0x20;
constexpr uint32_t WOBBLE_STEP_MS = 50;
constexpr uint32_t COIL_SETTLE_MS = 500;
constexpr uint32_t PHASE_STEP_MS = 100;
constexpr uint32_t COIL_CHECK_MS = 1000;
constexpr uint32_t READING_DELAY_MS = 2;
// The rotating-voltage step lasts this divided by the speed register value, in ms.
constexpr int32_t ROTATION_TIME_FACTOR = 1499994;
// The least current a coil must carry in the coil check.
constexpr int32_t COIL_CHECK_MIN_CURRENT_MA = 100;
constexpr int32_t COILS = 3;

// Compares the three fixed readings pair by pair at compile time, so calibOneCoil can average them
// without a check at run time. Neighbours alone would not do: with a tolerance of 5, the readings
// 0, 4 and 8 pass both neighbour tests but differ by 8 from first to last.
constexpr bool readingsAgree()
{
    const auto& r = BLDCMotorOpSeqDev::COIL_READINGS;
    const auto apart = [](int32_t a, int32_t b) { return a > b ? a - b : b - a; };
    return apart(r[0], r[1]) <= BLDCMotorOpSeqDev::ENCODER_READ_TOLERANCE &&
           apart(r[1], r[2]) <= BLDCMotorOpSeqDev::ENCODER_READ_TOLERANCE &&
           apart(r[0], r[2]) <= BLDCMotorOpSeqDev::ENCODER_READ_TOLERANCE;
}
static_assert(readingsAgree(), "the simulated coil readings must agree within the read tolerance");
}  // namespace

// Builds a step for a sequence; the mode travels in the position field, where setModeJob reads it.
// The drive is commanded when the sequence reaches the step, not at this call.
BLDCMotorAction* BLDCMotorOpSeqDev::newSetMode(int32_t mode, int32_t set1, int32_t set2, int32_t set3) const
{
    return new BLDCMotorAction(motorId, A::SET_MODE, mode, set1, set2, set3);
}

void BLDCMotorOpSeqDev::findIndex(BLDCMotorAction* action)
{
    if (getState(0) != 0)
        return;
    // FIND_INDEX is satisfied by an index found before, while FIND_INDEX_FORCED searches again.
    if (indexFound != 0 && action->job == A::FIND_INDEX)
    {
        finishJob(OpSeqAction::RA_DONE);
        return;
    }
    if (drive.allocate(this) == 0)
    {
        finishJob(A::RE_CONCURRENCY);
        return;
    }
    ++searchTrialCount;
    action->startRecord.text2 =
        "trial #" + std::to_string(searchTrialCount) + ", time=" + std::to_string(action->position) + "ms";
    logRecord(action->startRecord);
    indexFound = 1;
    indexSeen = 1;
    indexCurrent = INDEX_CURRENT_MA;
    action->indexSeen = 1;
    action->indexFound = 1;
    drive.clearErrorBits(INDEX_ERROR_BIT);
    drive.setDriveOff();
    // The simulated search always finds the index.
    action->setReply(OpSeqAction::RA_DONE);
    action->positionsText =
        "curr=" + std::to_string(indexCurrent) + "mA, idxSeen=" + std::to_string(indexSeen != 0 ? 1 : 0);
    logOkEvent(action->getJobName(), action->positionsText, action->getResultText());
    finishJob(OpSeqAction::RA_DONE);
    drive.release(this);
}

// Works in two states. State 0 starts a sweep that ends with one coil held; the next call, after
// the sweep, checks the movement and gives the result. Abort is tested first, so it switches the
// drive off in either state.
void BLDCMotorOpSeqDev::calibOneCoil(int32_t id, bool abortRequested)
{
    BLDCMotorAction* action = getMotorAction(0);
    const int32_t state = getState(0);
    if (abortRequested)
    {
        TRACE_STREAM(bldcCalibScope, 1, traceName() << "(" << id << ")::calibOneCoil: state " << state << " ABORTING");
        drive.setDriveOff();
        finishJob(OpSeqAction::RE_ABORTED);
        return;
    }
    const int32_t voltage = tag.getDefaultVoltage();
    TRACE_STREAM(bldcCalibScope, 1,
                 traceName() << "(" << id << ")::calibOneCoil: state " << state << " defVoltage " << voltage);
    if (state == 0)
    {
        const int32_t coil = action->position;
        (void)drive.readAngleDifference();
        referenceAngle = COIL_REFERENCE_ANGLE;
        drive.writeEncoderAlignment(0);
        // The sweep uses the mode numbered after the coil that follows the measured one: coil 0
        // gives from = 1 and mode 2, coil 2 gives from = 0 and mode 1.
        const int32_t from = (coil + 1) % COILS;
        TRACE_STREAM(bldcCalibScope, 1, "... set mode from " << from << " to " << from + 1);
        TRACE_STREAM(bldcCalibScope, 1, "... \twith default voltage " << voltage);
        auto* sweep = new OpSeqActionSerial;
        // u shrinks by about 5 percent a step and, from 20 down, by 1, since the division
        // truncates: 100, 95, 90, 85 and so on to 2, 1, 0. The 46 steps wait 2.3 s in total, while
        // 16384 / u grows from 163 to 16384. The loop ends once u is 0, so the division stays
        // defined.
        for (int32_t u = 100; u > 0; u = u * 20 / 21)
        {
            sweep->addOpSeqAction(newSetMode(from + 1, voltage / 3, 16384 / u, voltage));
            sweep->addOpSeqAction(new OpSeqActionWait(WOBBLE_STEP_MS));
        }
        int32_t phases[COILS] = {};
        // The coil number from the action is used as an index here, so the sender must keep it
        // within 0 to 2.
        phases[coil] = voltage;
        sweep->addOpSeqAction(newSetMode(BLDCMotorDrive::PWM, phases[0], phases[1], phases[2]));
        sweep->addOpSeqAction(new OpSeqActionWait(COIL_SETTLE_MS));
        executeSubAction(sweep, 0);
    }
    else
    {
        int32_t angle = drive.readAngleDifference() - referenceAngle;
        // The difference of two angles may cross the turn boundary; this brings it into -32768 to
        // 32767. 40000 becomes -25536, and -40000 becomes 25536. One correction is enough while
        // the difference stays below a turn and a half.
        if (angle > 32767)
            angle -= ENCODER_REVOLUTION;
        else if (angle < -32768)
            angle += ENCODER_REVOLUTION;
        TRACE_STREAM(bldcCalibScope, 1,
                     " calibOneCoil::state " << state << ", current=" << tag.getDefaultCurrent() / 2
                                             << ", angleDiff=" << angle);
        if (std::abs(angle) < 2)
        {
            failJob(A::RE_ENCODER_NO_MOVEMENT, calibEvents.group,
                    calibEvents.events[BLDCCalibErrorEvents::ENCODER_NO_MOVEMENT], "Encoder didn't move at all.", id);
        }
        else
        {
            // The simulated encoder's three readings, taken 2 ms apart; they agree (readingsAgree).
            int32_t sum = 0;
            for (int32_t i = 0; i < COILS; ++i)
            {
                if (i > 0)
                    OSUtil::Delay(READING_DELAY_MS);
                sum += COIL_READINGS[i];
            }
            action->resultValue = sum / COILS;
            TRACE_STREAM(bldcCalibScope, 1, "... action finished with result (" << action->resultValue << ")");
            finishJob(OpSeqAction::RA_DONE);
        }
    }
    TRACE_STREAM(bldcCalibScope, 1,
                 "... exit calibOneCoil (" << state << ") msg = " << "..." << getName() << "::calibOneCoil: ");
}

// Collects CALIB_STEPS coil measurements. State 0 prepares and starts the rotation, with the first
// measurement at its end. States 1 to CALIB_STEPS store the finished measurement at index state -
// 1 and start the next one or, after the last, the evaluation.
void BLDCMotorOpSeqDev::measureEncoderOffset(int32_t, bool abortRequested)
{
    BLDCMotorAction* action = getMotorAction(0);
    const int32_t state = getState(0);
    if (abortRequested)
    {
        TRACE_STREAM(bldcCalibScope, 1, traceName() << "calib: state " << state << " ABORTING");
        drive.setDriveOff();
        finishJob(OpSeqAction::RE_ABORTED);
        return;
    }
    TRACE_STREAM(bldcCalibScope, 1, traceName() << "calib: state " << state << " defVoltage " << tag.getDefaultVoltage());
    if (state == 0)
    {
        std::fill(std::begin(calibReadings), std::end(calibReadings), INT32_MAX);
        std::fill(std::begin(calibCurrents), std::end(calibCurrents), INT32_MAX);
        drive.setDriveOff();
        drive.writeCalibrationWord(0);
        drive.writeEncoderAlignment(0);
        const int32_t voltage = tag.readDefaultVoltage();
        const int32_t current = tag.readDefaultCurrent();
        if (voltage == 0 && current == 0)
        {
            failJob(A::RE_TAG_FAILED, calibEvents.group, calibEvents.events[BLDCCalibErrorEvents::TAG_READ],
                    "ERROR::Calib: TAG_FAILED reading", -1);
            return;
        }
        // A default speed below 1 count per ms gives the register value 0: the rotation then takes the
        // least value instead of dividing by it.
        const int32_t r = std::max(1, speedToRegister(static_cast<int32_t>(defaultParams.Speed)));
        // r sets both the rotation and its length: 1000 gives 65536 - 3 = 65533 as third argument
        // and a wait of 1499 ms, 1 gives a wait of 1499994 ms. The coil measurement must stay last
        // in the list, because state 1 looks for its result in the last dependant.
        auto* rotation = new OpSeqActionSerial;
        rotation->addOpSeqActions(newSetMode(BLDCMotorDrive::ROT_VOLTAGE, 2 * voltage / 3, 65536 - (r >> 8), -1),
                                  {new OpSeqActionWait(static_cast<uint32_t>(ROTATION_TIME_FACTOR / r)),
                                   newSetMode(BLDCMotorDrive::PWM, 0, 0, voltage), new OpSeqActionWait(PHASE_STEP_MS),
                                   newSetMode(BLDCMotorDrive::PWM, 0, voltage, 0), new OpSeqActionWait(PHASE_STEP_MS),
                                   new BLDCMotorAction(motorId, A::MEASURE_COIL_POSITION, 0)});
        executeSubAction(rotation, 0);
        return;
    }
    if (state > CALIB_STEPS)
        return;
    // In state 1 the returned action is the whole sequence, so the measurement is taken from its
    // last member; later states get the measurement itself. INT32_MAX stands for a result that
    // could not be read.
    OpSeqAction* returned = getReturnedAction(0);
    auto* measurement = signalCast<BLDCMotorAction>(returned);
    if (auto* composite = signalCast<OpSeqActionComposite>(returned))
        measurement = signalCast<BLDCMotorAction>(composite->getpDependantOpSeqAction(composite->getNumDependants() - 1));
    calibReadings[state - 1] = measurement != nullptr ? measurement->resultValue : INT32_MAX;
    calibCurrents[state - 1] = drive.getMotorCurrent_mA();
    TRACE_STREAM(bldcCalibScope, 1, "calib::state(" << state << ") current[" << state - 1 << "]=" << calibCurrents[state - 1]);
    if (state < CALIB_STEPS)
    {
        // The coil number counts down modulo 3 from state to state; the last state that starts a
        // measurement, CALIB_STEPS - 1, asks for coil 1.
        executeSubAction(new BLDCMotorAction(motorId, A::MEASURE_COIL_POSITION, (CALIB_STEPS - state) % COILS), 0);
        return;
    }
    evaluateEncoderOffset(action);
}

void BLDCMotorOpSeqDev::evaluateEncoderOffset(BLDCMotorAction* action)
{
    drive.setDriveOff();
    int32_t* readings = calibReadings;
    // Undoes the wrap at the turn boundary, in place, comparing with the neighbour already
    // corrected: 60000, 5000, 10000 becomes 60000, 70536, 75536. The readings are expected to rise
    // from step to step.
    for (int32_t i = 1; i < CALIB_STEPS; ++i)
    {
        if (readings[i] < readings[i - 1])
            readings[i] += ENCODER_REVOLUTION;
    }
    int64_t sum = 0;
    // Neighbouring readings should lie one CALIB_STEP_WIDTH apart; taking off i widths leaves the
    // common start angle, and the mean evens out the scatter.
    for (int32_t i = 0; i < CALIB_STEPS; ++i)
        sum += readings[i] - i * CALIB_STEP_WIDTH;
    const auto stepMean = static_cast<int32_t>(sum / CALIB_STEPS);
    TRACE_STREAM(bldcCalibScope, 1, "diff mean=" << stepMean << ", step width=" << CALIB_STEP_WIDTH);
    int32_t stepMaxDiff = 0;
    for (int32_t i = 0; i < CALIB_STEPS; ++i)
    {
        TRACE_STREAM(bldcCalibScope, 1, "... value[" << i << "]=" << readings[i]);
        stepMaxDiff = std::max(stepMaxDiff, std::abs(readings[i] - i * CALIB_STEP_WIDTH - stepMean));
    }
    // The remainder in C++ keeps the sign of the dividend, so the period is added and the
    // remainder taken again: a difference of -10 ends as CALIB_ELECTRICAL_PERIOD - 10. The offset
    // thus lies in 0 to CALIB_ELECTRICAL_PERIOD - 1.
    const int32_t offset =
        ((CALIB_HALF_PERIOD - stepMean) % CALIB_ELECTRICAL_PERIOD + CALIB_ELECTRICAL_PERIOD) % CALIB_ELECTRICAL_PERIOD;
    TRACE_STREAM(bldcCalibScope, 1, "calib: check results...");
    TRACE_STREAM(bldcCalibScope, 1,
                 "... stepMean=" << stepMean << ", calib=" << offset << "; step=" << CALIB_STEP_WIDTH
                                 << ", logRev=" << CALIB_ELECTRICAL_PERIOD << ", stepMaxDiff=" << stepMaxDiff);
    for (int32_t i = 0; i < CALIB_STEPS; ++i)
    {
        const int32_t d = std::abs(readings[i] - (i * CALIB_STEP_WIDTH + stepMean));
        // Two numbers share one event parameter, the motor id in the last three digits and the
        // difference above them: motor 7 with a difference of 12 sends 12007. This needs motor ids
        // below 1000.
        OpSeqNotification::sendEvent(calibEvents.group, 'V', calibEvents.events[BLDCCalibErrorEvents::ANGLE_DIFFERENCE], motorId + 1000 * d);
        TRACE_STREAM(bldcCalibScope, 1, "..." << getName() << " angle diff  " << d);
    }
    OpSeqNotification::sendEvent(calibEvents.group, 'V', calibEvents.events[BLDCCalibErrorEvents::SUCCESS], motorId + 1000 * offset);
    action->resultValue = offset;
    if (tag.setEncoderAlignment(static_cast<uint16_t>(offset)) != 0)
    {
        failJob(A::RE_TAG_FAILED, calibEvents.group, calibEvents.events[BLDCCalibErrorEvents::TAG_WRITE],
                "ERROR::Calib: writing tag FAILED", motorId);
        return;
    }
    TRACE_FORCE_STREAM(traceName() << "Calib success >> " << offset << " <<--");
    finishJob(OpSeqAction::RA_DONE);
}

// Powers one coil per state for a second and judges it at the start of the next: state 0 powers
// coil 0, states 1 and 2 judge the previous coil and power the next, state 3 judges coil 2 and
// gives the verdict. The current must be read before setMode changes the phases.
void BLDCMotorOpSeqDev::CheckCoils(int32_t id, bool abortRequested)
{
    const int32_t state = getState(0);
    const int32_t voltage = tag.getDefaultVoltage();
    const int32_t current = drive.getMotorCurrent_mA();
    TRACE_STREAM(bldcCalibScope, 1,
                 traceName() << "(" << id << ")::CheckCoils: state " << state << " current " << current
                             << " defVoltage " << voltage);
    if (abortRequested)
    {
        TRACE_STREAM(bldcCalibScope, 1, traceName() << "CheckCoils: state " << state << " ABORTING");
        drive.setDriveOff();
        finishJob(OpSeqAction::RE_ABORTED);
        drive.release(this);
        return;
    }
    // The check commands the drive itself: it holds the drive from its start to its end.
    if (state == 0 && drive.allocate(this) == 0)
    {
        finishJob(A::RE_CONCURRENCY);
        return;
    }
    if (state == 0)
        coilCheckFailed = false;
    // A coil under 100 mA marks the check as failed but lets it run on, so the remaining coils are
    // powered as well.
    if (state > 0 && current < COIL_CHECK_MIN_CURRENT_MA)
        coilCheckFailed = true;
    if (state < COILS)
    {
        int32_t phases[COILS] = {};
        phases[state] = voltage;
        drive.setMode(BLDCMotorDrive::PWM, phases[0], phases[1], phases[2]);
        executeSubAction(new OpSeqActionWait(COIL_CHECK_MS), 0);
        return;
    }
    if (coilCheckFailed)
        failJob(A::RE_LOW_CURRENT, calibEvents.group, calibEvents.events[BLDCCalibErrorEvents::COIL_CHECK],
                "CheckCoils: Current while Calib/Init too low.", id);
    else
    {
        drive.setDriveOff();
        finishJob(OpSeqAction::RA_DONE);
    }
    // Reached in the last state with either verdict; the states that start a wait return earlier
    // and keep the drive held.
    drive.release(this);
}
