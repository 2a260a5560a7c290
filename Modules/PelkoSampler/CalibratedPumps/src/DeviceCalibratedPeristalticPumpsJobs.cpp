/*
 * Runs the pump jobs as state machines, one step per doAction call. doAction looks up the
 * channel's current action and passes it to the handler for its job, which checks parameters,
 * starts motor moves as sub-actions and picks up their result in a later state. Errors travel as
 * the action's reply to STATE_FINISH, where finishWithReply releases the bubble sensor and turbo
 * mode. Index-related jobs make a single move, while metering jobs may alternate normal moves with
 * turbo moves through the dead zone. Each handler works in motor counts that are first aligned
 * with the pump's position.
 */
#include "DeviceCalibratedPeristalticPumps.h"
#include "DeviceCalibratedPeristalticPumpsTrace.h"

#include "BubbleSensor.h"
#include "BubbleSensorSimulation.h"
#include "DefaultFloatText.h"
#include "DeviceCalibratedPeristalticPumpAction.h"
#include "EventController.h"
#include "MeteringPump.h"
#include "OLStepperMotorAction.h"
#include "OLStepperMotorOpSeqDev.h"
#include "Trace.h"
#include "VolumeModel.h"
#include "VolumeModelState.h"

#include <cmath>

namespace
{
using Action = DeviceCalibratedPeristalticPumpAction;

// The step numbers of the jobs.
constexpr int32_t STATE_SENSOR = 1;
constexpr int32_t STATE_PARAMETERS = 10;
constexpr int32_t STATE_PREPARE = 20;
// No step sets the MOVED states itself. Each lies one above the state in which its move is started
// and evaluates the returned sub-action, so the pairs 40/41, 60/61 and 70/71 must stay adjacent.
constexpr int32_t STATE_MOVE = 40;
constexpr int32_t STATE_MOVED = 41;
constexpr int32_t STATE_SEGMENT = 50;
constexpr int32_t STATE_TURBO = 60;
constexpr int32_t STATE_TURBO_MOVED = 61;
constexpr int32_t STATE_NORMAL = 70;
constexpr int32_t STATE_NORMAL_MOVED = 71;
constexpr int32_t STATE_END = 80;
constexpr int32_t STATE_FINISH = 90;
}  // namespace

void DeviceCalibratedPeristalticPumps::doAction(uint32_t channel, bool)
{
    auto* action = signalCast<Action>(getCurrentAction(channel));
    // The pump id is checked before anything indexes the pumps array; finishWithReply relies on
    // this and does not check again.
    if (action == nullptr || action->pumpId < 0 || action->pumpId > 1)
    {
        finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
        return;
    }
    MeteringPump& pump = *pumps[static_cast<size_t>(action->pumpId)];
    // Handled ahead of the job switch, so that all jobs share one ending and no handler needs a
    // case for it.
    if (getState(channel) == STATE_FINISH)
    {
        finishWithReply(channel);
        return;
    }
    switch (action->job)
    {
    case Action::INIT_DRAW:
    case Action::INIT_EJECT:
        initialTurn(*action, pump, channel);
        break;
    case Action::INDEX_DRAW:
    case Action::INDEX_EJECT:
        indexMove(*action, pump, channel);
        break;
    case Action::OFFCOMPPOS_DRAW:
    case Action::OFFCOMPPOS_EJECT:
        offsetCompensation(*action, pump, channel);
        break;
    case Action::DRAW:
    case Action::DRAW_CALIBRATED:
    case Action::EJECT:
    case Action::EJECT_CALIBRATED:
        meteringMove(*action, pump, channel);
        break;
    case Action::ENABLE_DEADMOVETURBO:
        pump.turbo = true;
        // A speed outside the limits is replaced by the maximum speed instead of failing the job.
        // The job ends with finishAction directly, since finishWithReply would clear the turbo
        // flag again before a metering job could use it.
        pump.turboSpeed = pump.link.limits.checkSpeed(action->Speed_RPM) ? action->Speed_RPM : pump.link.limits.Speed_RPM_max;
        TRACE_STREAM(pumpsTrace(), 1, pump.name << ": Turbo-mode on with " << DefaultFloatText(pump.turboSpeed) << "RPM");
        finishAction(0, channel);
        break;
    case Action::SET_TYPE:
        // Any other type leaves the model alone. The job still ends with 0, and the trace shows
        // the type actually in force.
        if (action->volumeModelType == 0 || action->volumeModelType == 1)
            (void)pump.setVolumeModelType(action->volumeModelType);
        TRACE_STREAM(pumpsTrace(), 1, "Volume-model-type=" << pump.link.type << " '" << pump.link.getState()->getModel().getName()
                                                       << "'");
        finishAction(0, channel);
        break;
    default:
        finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
        break;
    }
}

// Stores the code, switches the state and runs that state at once, within this call. The action
// may be finished by the time it returns, so callers must return without touching it.
void DeviceCalibratedPeristalticPumps::setReply(uint32_t channel, int32_t code, int32_t state)
{
    getCurrentAction(channel)->setReply(code);
    setState(state, channel);
    doAction(channel, false);
}

void DeviceCalibratedPeristalticPumps::finishWithReply(uint32_t channel)
{
    // Only the owning channel gives the sensor back. A job refused because another channel holds
    // the sensor also ends here and must not free it.
    if (bubbleSensorOwner == static_cast<int32_t>(channel))
        bubbleSensorOwner = -1;
    auto* action = signalCast<Action>(getCurrentAction(channel));
    // Turbo mode therefore has to be enabled again after each job that ends this way, failed ones
    // included.
    pumps[static_cast<size_t>(action->pumpId)]->turbo = false;
    finishAction(action->getReply(), channel);
}

// A false result means the action has already been finished with 0, because there is nothing to
// search for; the caller must then return at once.
bool DeviceCalibratedPeristalticPumps::needsIndex(MeteringPump& pump, uint32_t channel)
{
    if (pump.positionRegister == 0)
    {
        TRACE_STREAM(pumpsTrace(), 1, pump.name << ": no index channel.");
        finishAction(0, channel);
        return false;
    }
    if (!pump.requiresIndex())
    {
        TRACE_STREAM(pumpsTrace(), 1, pump.name << ": doesnt't require index search.");
        finishAction(0, channel);
        return false;
    }
    TRACE_STREAM(pumpsTrace(), 1, pump.name << ": requires index search.");
    return true;
}

void DeviceCalibratedPeristalticPumps::startMove(Action& action, MeteringPump& pump, int32_t target, double rpm,
                                                 uint32_t channel)
{
    // The last argument of the motor action gives the direction, 1 for draw and -1 for eject. It
    // comes from the job and not from comparing the target with the present position.
    const bool draw = action.job == Action::INIT_DRAW || action.job == Action::INDEX_DRAW ||
                      action.job == Action::OFFCOMPPOS_DRAW || action.isDraw();
    executeSubAction(new OLStepperMotorAction(pump.motor->getMotorId(), OLStepperMotorAction::MOVE_ABSOLUTE, target,
                                              pump.countsPerSecond(rpm), -1, -1, -1, false, false, nullptr, -1,
                                              static_cast<int32_t>(0x80000000), draw ? 1 : -1),
                     channel);
}

// The start position is used for the trace alone; the motor gets the absolute target from
// finalTarget, so the motor position must have been set before.
void DeviceCalibratedPeristalticPumps::startJobMove(Action& action, MeteringPump& pump, int32_t from, uint32_t channel)
{
    TRACE_STREAM(pumpsTrace(), 1,
                 pump.name << ": Pump move started: " << from << "cnts -> " << action.finalTarget << "cnts...");
    startMove(action, pump, action.finalTarget, action.Speed_RPM, channel);
    EventController::sendEvent('V', EVENT_MOVE_STARTED, static_cast<int32_t>(channel));
}

int32_t DeviceCalibratedPeristalticPumps::driveCheck(MeteringPump& pump, uint32_t channel)
{
    // Valid only in a state entered after a move. A missing sub-action counts as a drive failure,
    // just like one with a non-zero reply.
    OpSeqAction* returned = getReturnedAction(channel);
    if (returned != nullptr && returned->getReply() == 0)
        return 0;
    TRACE_STREAM(pumpsTrace(), 1, pump.name << ": PUMP DRIVE FAILED!");
    return Action::RE_ERROR_DRIVE;
}

// Counterpart of EVENT_MOVE_STARTED. A metering job sends one such pair for the whole job, however
// many segments it moves.
void DeviceCalibratedPeristalticPumps::endOfMove(MeteringPump& pump, uint32_t channel)
{
    EventController::sendEvent('V', EVENT_MOVE_ENDED, static_cast<int32_t>(channel));
    TRACE_STREAM(pumpsTrace(), 1, pump.name << ": Pump move terminated.");
}

// Turns the pump far enough to pass the encoder index once. If the index has been seen before, the
// job ends with 0 without moving.
void DeviceCalibratedPeristalticPumps::initialTurn(Action& action, MeteringPump& pump, uint32_t channel)
{
    switch (getState(channel))
    {
    case 0:
        if (!needsIndex(pump, channel))
            return;
        if (pump.indexSeen())
        {
            TRACE_STREAM(pumpsTrace(), 1, pump.name << ": initial turn already DONE.");
            finishAction(0, channel);
            return;
        }
        TRACE_STREAM(pumpsTrace(), 1, pump.name << ": initial turn NOT YET done.");
        if (!pump.link.limits.checkSpeed(action.Speed_RPM))
            setReply(channel, Action::RE_INVALID_SPEED_PARAM, STATE_FINISH);
        else
            setReply(channel, 0, STATE_PREPARE);
        return;
    case STATE_PREPARE:
        // A tenth more than a full turn passes the index from any starting point: 4000 counts per
        // turn give 4400. The sign is positive when draw and pump.direction agree, so with
        // direction false a draw counts downwards.
        action.finalTarget = pump.countsPerTurn * 11 / 10 * ((action.job == Action::INIT_DRAW) == pump.direction ? 1 : -1);
        // With the present position set to 0, the absolute target acts as a distance.
        pump.setMotorPosition(0);
        // The state must be set before the move starts, so that the returning sub-action is met by
        // STATE_MOVED.
        setState(STATE_MOVE, channel);
        [[fallthrough]];
    case STATE_MOVE:
        startJobMove(action, pump, 0, channel);
        return;
    case STATE_MOVED:
    {
        endOfMove(pump, channel);
        int32_t reply = driveCheck(pump, channel);
        const bool found = pump.indexSeen();
        // A drive failure keeps its own code; the missing index is reported only when the move
        // itself succeeded.
        if (!found && reply == 0)
            reply = Action::RE_ERROR_DRIVE_INDEX;
        TRACE_STREAM(pumpsTrace(), 1, pump.name << ": encoder index " << (found ? "" : "NOT ") << "found.");
        setReply(channel, reply, STATE_FINISH);
        return;
    }
    default:
        finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
        return;
    }
}

namespace
{
// Where a position lies within its turn: 0 to counts per turn - 1 for any register value.
int32_t phaseOf(int32_t position, int countsPerTurn)
{
    // The register holds 30 significant bits: masked, a negative value is a position far up the counter.
    const int64_t masked = static_cast<int64_t>(static_cast<uint32_t>(position) & 0x3FFFFFFFu);
    // Extends the sign from bit 29: 0x3FFFFFFF becomes -1, while 0x1FFFFFFF stays the largest
    // positive value.
    const int64_t signedPosition = masked >= 0x20000000 ? masked - 0x40000000 : masked;
    const int64_t turn = countsPerTurn;
    // The remainder of a negative number is negative in C++, so a turn is added before the second
    // modulo. With 4000 counts per turn, -1 gives 3999 and 4100 gives 100.
    return static_cast<int32_t>(((signedPosition % turn) + turn) % turn);
}
}  // namespace

// Shared move steps of indexMove and offsetCompensation. Both must have put the starting phase in
// normalTarget and the destination in finalTarget, and set the motor position to that phase.
void DeviceCalibratedPeristalticPumps::phaseMoveSteps(Action& action, MeteringPump& pump, uint32_t channel)
{
    switch (getState(channel))
    {
    case STATE_MOVE:
        startJobMove(action, pump, action.normalTarget, channel);
        return;
    case STATE_MOVED:
        endOfMove(pump, channel);
        setReply(channel, driveCheck(pump, channel), STATE_FINISH);
        return;
    default:
        finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
        return;
    }
}

void DeviceCalibratedPeristalticPumps::indexMove(Action& action, MeteringPump& pump, uint32_t channel)
{
    switch (getState(channel))
    {
    case 0:
        if (pump.positionRegister == 0)
        {
            TRACE_STREAM(pumpsTrace(), 1, pump.name << ": no index channel.");
            finishAction(0, channel);
            return;
        }
        // Without a seen index the position has no known relation to the turn, so the job fails
        // instead of searching for it.
        if (!pump.indexSeen())
        {
            TRACE_STREAM(pumpsTrace(), 1, pump.name << ": initial turn NOT YET done.");
            setReply(channel, Action::RE_ERROR_DRIVE_INDEX, STATE_FINISH);
            return;
        }
        setReply(channel, pump.link.limits.checkSpeed(action.Speed_RPM) ? 0 : Action::RE_INVALID_SPEED_PARAM,
                 pump.link.limits.checkSpeed(action.Speed_RPM) ? STATE_PREPARE : STATE_FINISH);
        return;
    case STATE_PREPARE:
    {
        const int32_t phase = phaseOf(pump.readPosition(), pump.countsPerTurn);
        // With 4000 counts per turn and a divisor of 100 the tolerance is 39, so phases 0 to 39
        // and 3961 to 3999 count as being at the index.
        const int32_t tolerance = pump.countsPerTurn / pump.indexToleranceDivisor - 1;
        if (phase <= tolerance || phase >= pump.countsPerTurn - tolerance)
        {
            TRACE_STREAM(pumpsTrace(), 1, pump.name << ": within index tolerance.");
            finishAction(0, channel);
            return;
        }
        action.normalTarget = phase;
        // The index lies at both ends of the turn. From phase 1500 of 4000 the move goes up to
        // 4000 if draw and pump.direction agree, otherwise down to 0.
        action.finalTarget = (action.job == Action::INDEX_DRAW) == pump.direction ? pump.countsPerTurn : 0;
        // The motor counter is set to the phase, so that targets of 0 and one full turn refer to
        // this turn.
        pump.setMotorPosition(phase);
        setState(STATE_MOVE, channel);
        phaseMoveSteps(action, pump, channel);
        return;
    }
    default:
        phaseMoveSteps(action, pump, channel);
        return;
    }
}

// Moves the pump to a phase from which the fractional turn of a coming volume lies evenly around
// the middle of the turn. Whole turns do not matter for this, so only the remainder of the volume
// is used.
void DeviceCalibratedPeristalticPumps::offsetCompensation(Action& action, MeteringPump& pump, uint32_t channel)
{
    const bool draw = action.job == Action::OFFCOMPPOS_DRAW;
    switch (getState(channel))
    {
    case 0:
        if (!needsIndex(pump, channel))
            return;
        if (!pump.indexSeen())
            setReply(channel, Action::RE_ERROR_DRIVE_INDEX, STATE_FINISH);
        else if (!pump.link.limits.checkSpeed(action.Speed_RPM))
            setReply(channel, Action::RE_INVALID_SPEED_PARAM, STATE_FINISH);
        else if (!(std::isfinite(action.Volume_ul) && pump.volumeFits(std::fabs(action.Volume_ul), pump.nominalVolumePerTurn())))
            setReply(channel, Action::RE_INVALID_VOLUME, STATE_FINISH);
        else
            setReply(channel, 0, STATE_PREPARE);
        return;
    case STATE_PREPARE:
    {
        const int32_t phase = phaseOf(pump.readPosition(), pump.countsPerTurn);
        const double nominal = pump.nominalVolumePerTurn();
        const double fractional = std::fmod(std::fabs(action.Volume_ul), nominal);
        TRACE_STREAM(pumpsTrace(), 1, pump.name << ": fractional volume=" << DefaultFloatText(fractional) << "ul");
        // With a nominal 100 ul per turn and a volume of 250 ul the remainder is 50 ul, so a draw
        // starts at 25 ul and ends its fraction at 75 ul, centred on 50. An eject uses -25 ul, and
        // its position is then shifted up by one turn.
        const double startVolume = (nominal / 2 - fractional / 2) * (draw ? 1 : -1);
        int32_t start = pump.link.getState()->getModel().positionForVolume(startVolume, pump.link.getState()->getSide());
        if (!draw)
            start += pump.countsPerTurn;
        TRACE_STREAM(pumpsTrace(), 1, " cycle phases: current=" << phase << "cnts" << ", compensation pos. start=" << start << "cnts");
        if (draw)
        {
            TRACE_STREAM(pumpsTrace(), 1, " compensation start pos. for draw:");
            // A draw must not move backwards. With 4000 counts per turn, a start of 1000 and a
            // phase of 1500, the target becomes 5000. Equal values need no extra turn.
            if (start < phase)
            {
                start += pump.countsPerTurn;
                TRACE_STREAM(pumpsTrace(), 1, "  next higher cycle");
            }
            else
            {
                TRACE_STREAM(pumpsTrace(), 1, "  same cycle");
            }
            TRACE_STREAM(pumpsTrace(), 1, " current cycle phase=" << phase << "cnts --draw--> compensation pos. start=" << start << "cnts");
        }
        else
        {
            TRACE_STREAM(pumpsTrace(), 1, " compensation start pos. for eject:");
            // An eject must not move forwards: with 4000 counts per turn, a start of 3000 and a
            // phase of 1500, the target becomes -1000.
            if (phase < start)
            {
                start -= pump.countsPerTurn;
                TRACE_STREAM(pumpsTrace(), 1, "  next lower cycle");
            }
            else
            {
                TRACE_STREAM(pumpsTrace(), 1, "  same cycle");
            }
            TRACE_STREAM(pumpsTrace(), 1, " compensation pos. start=" << start << "cnts <--eject-- current cycle phase=" << phase << "cnts");
        }
        action.finalTarget = start;
        action.normalTarget = phase;
        pump.setMotorPosition(phase);
        setState(STATE_MOVE, channel);
        phaseMoveSteps(action, pump, channel);
        return;
    }
    default:
        phaseMoveSteps(action, pump, channel);
        return;
    }
}

// Steps of a draw or eject: reserve the sensor, check the parameters, compute the target, then
// loop over STATE_SEGMENT and STATE_NORMAL until finalTarget is reached. Once motion has begun,
// errors go to STATE_END and not straight to STATE_FINISH, so that the monitor is stopped and the
// end event is sent.
void DeviceCalibratedPeristalticPumps::meteringMove(Action& action, MeteringPump& pump, uint32_t channel)
{
    switch (getState(channel))
    {
    case 0:
        if (pump.positionRegister == 0 || !pump.requiresIndex())
        {
            // Without turbo the segment loop reduces to one normal move to finalTarget.
            pump.turbo = false;
            TRACE_STREAM(pumpsTrace(), 1,
                         pump.name << (pump.positionRegister == 0 ? ": no index channel." : ": doesnt't require index search."));
            setReply(channel, 0, STATE_SENSOR);
        }
        else if (pump.indexSeen())
        {
            setReply(channel, 0, STATE_SENSOR);
        }
        else
        {
            setReply(channel, Action::RE_ERROR_DRIVE_INDEX, STATE_FINISH);
        }
        return;
    case STATE_SENSOR:
        if (action.bubbleSensor)
        {
            // There is one sensor for all channels. The job is refused while the sensor is
            // monitoring, still processing an event or owned by another channel; -1 means no
            // owner.
            const bool busy = bubble->isMonitoring() || bubble->getActiveParams().eventProcessing == 1;
            if (busy || (bubbleSensorOwner != -1 && bubbleSensorOwner != static_cast<int32_t>(channel)))
            {
                setReply(channel, Action::RE_INVALID_BUBBLE_SENSOR_ALLOC, STATE_FINISH);
                return;
            }
            bubbleSensorOwner = static_cast<int32_t>(channel);
        }
        setState(STATE_PARAMETERS, channel);
        meteringParameters(action, pump, channel);
        return;
    case STATE_PREPARE:
    {
        // The order matters: the model is rebuilt with the checked volume per turn at the position
        // just read, the target is computed from it, and the motor counter is set to the same
        // position so that both use one scale. Eject passes a negative volume.
        const int32_t position = pump.readPosition();
        pump.link.rebuild(action.VolumePerTurn_ul, position, false);
        action.finalTarget = pump.link.getState()->setTarget(action.Volume_ul * (action.isDraw() ? 1 : -1));
        pump.setMotorPosition(position);
        setState(STATE_MOVE, channel);
        meteringStart(action, pump, channel);
        return;
    }
    case STATE_SEGMENT:
    {
        const int32_t position = pump.motorPosition();
        if (pump.turbo)
        {
            int first = 0;
            int second = 0;
            pump.link.getState()->getModel().deadZone(position, 0, first, second, false);
            // After a normal move that stopped at the dead zone, action.segment is set and the
            // turbo move follows without testing the position. Otherwise turbo is used only if the
            // pump already stands inside the zone.
            if (action.segment || (first <= position && position <= second))
            {
                // The turbo move leaves the zone at its far end as seen in the direction of
                // travel: the upper edge for draw, the lower one for eject.
                action.turboTarget = action.isDraw() ? second : first;
                setState(STATE_TURBO, channel);
                TRACE_STREAM(pumpsTrace(), 1, pump.name << ": Turbo move: " << position << "cnts -> " << action.turboTarget << "cnts...");
                startMove(action, pump, action.turboTarget, pump.turboSpeed, channel);
                return;
            }
        }
        setState(STATE_NORMAL, channel);
        doAction(channel, false);
        return;
    }
    case STATE_TURBO_MOVED:
        if (driveCheck(pump, channel) != 0)
            setReply(channel, Action::RE_ERROR_DRIVE, STATE_END);
        else
            setReply(channel, 0, STATE_NORMAL);
        return;
    case STATE_NORMAL:
    {
        const int32_t position = pump.motorPosition();
        int32_t target = action.finalTarget;
        if (pump.turbo)
        {
            int first = 0;
            int second = 0;
            pump.link.getState()->getModel().deadZone(position, 0, first, second, false);
            // Stops at the next dead zone ahead, or at the final target if that comes first. With
            // 4000 counts per turn, first 3000 and a draw from 3500, the next zone begins at 7000;
            // a final target of 6000 would win.
            if (action.isDraw())
                target = std::min(first < position ? first + pump.countsPerTurn : first, action.finalTarget);
            else
                target = std::max(position < second ? second - pump.countsPerTurn : second, action.finalTarget);
        }
        action.normalTarget = target;
        TRACE_STREAM(pumpsTrace(), 1, pump.name << ": Normal move: " << position << "cnts -> " << target << "cnts...");
        startMove(action, pump, target, action.Speed_RPM, channel);
        return;
    }
    case STATE_NORMAL_MOVED:
        if (driveCheck(pump, channel) != 0)
        {
            setReply(channel, Action::RE_ERROR_DRIVE, STATE_END);
        }
        else if (action.normalTarget != action.finalTarget)
        {
            // Stopping short of finalTarget means the move ended at the edge of a dead zone, so
            // the next segment is to be a turbo move.
            action.segment = pump.turbo;
            setState(STATE_SEGMENT, channel);
            doAction(channel, false);
        }
        else
        {
            setState(STATE_END, channel);
            doAction(channel, false);
        }
        return;
    case STATE_END:
        meteringEnd(action, pump, channel);
        return;
    default:
        finishAction(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, channel);
        return;
    }
}

// Fills in and checks the values of a metering job before anything moves. Each path ends in
// setReply, either with an error to STATE_FINISH or with 0 to STATE_PREPARE.
void DeviceCalibratedPeristalticPumps::meteringParameters(Action& action, MeteringPump& pump, uint32_t channel)
{
    TRACE_STREAM(pumpsTrace(), 1, pump.name << ": Volume_ul=" << DefaultFloatText(action.Volume_ul) << ", "
                                        << Action::jobName(action.job));
    bool valid = true;
    if (action.isCalibrated())
    {
        TRACE_STREAM(pumpsTrace(), 1, " CalibRegisterId_Use=" << action.CalibRegisterId_Use);
        if (action.CalibRegisterId_Use < 0 || action.CalibRegisterId_Use >= MeteringPump::CALIBRATION_REGISTERS)
        {
            valid = false;
        }
        else
        {
            // Read when the job runs, replacing the values taken when the command was accepted. A
            // calibration stored by a job in between is therefore used.
            action.VolumePerTurn_ul = pump.calibrationVolumePerTurn[static_cast<size_t>(action.CalibRegisterId_Use)];
            action.Speed_RPM = pump.calibrationSpeed[static_cast<size_t>(action.CalibRegisterId_Use)];
            TRACE_STREAM(pumpsTrace(), 1, "  Calibration parameters from register: VolumePerTurn_ul="
                                          << DefaultFloatText(action.VolumePerTurn_ul)
                                          << " @ Speed_RPM=" << DefaultFloatText(action.Speed_RPM));
        }
    }
    BSCP& params = action.bubbleSensorParams;
    if (action.bubbleSensor && params.calibration)
    {
        TRACE_STREAM(pumpsTrace(), 1, " CalibRegisterId_Cal=" << action.CalibRegisterId_Cal);
        // meteringEnd uses this id as an array index without checking it again.
        if (action.CalibRegisterId_Cal < 0 || action.CalibRegisterId_Cal >= MeteringPump::CALIBRATION_REGISTERS)
            valid = false;
    }
    TRACE_STREAM(pumpsTrace(), 1, " VolumePerTurn_ul=" << DefaultFloatText(action.VolumePerTurn_ul)
                                                  << " @ Speed_RPM=" << DefaultFloatText(action.Speed_RPM));
    if (!valid)
        return setReply(channel, Action::RE_INVALID_CALIB_PARAM, STATE_FINISH);
    if (action.VolumePerTurn_ul <= 0)
        action.VolumePerTurn_ul = pump.nominalVolumePerTurn();
    if (!pump.link.limits.checkVolumePerTurn(action.VolumePerTurn_ul))
        return setReply(channel, Action::RE_INVALID_PUMP_PARAM, STATE_FINISH);
    if (!pump.link.limits.checkSpeed(action.Speed_RPM))
        return setReply(channel, Action::RE_INVALID_SPEED_PARAM, STATE_FINISH);
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // too.
    if (!(action.Volume_ul >= 0 && std::isfinite(action.Volume_ul)) || !pump.volumeFits(action.Volume_ul, action.VolumePerTurn_ul))
        return setReply(channel, Action::RE_INVALID_VOLUME, STATE_FINISH);
    if (!action.bubbleSensor)
        return setReply(channel, 0, STATE_PREPARE);

    // The volume must be large enough for what the sensor is to do. With a sensor distance of 60
    // ul and a stop distance of 20 ul, calibration with control needs 80 ul, calibration alone 60
    // ul and control alone 20 ul.
    bool fits = true;
    if (params.calibration)
        fits = action.Volume_ul >= params.SensorVolumeDistance_ul + (params.control ? params.EventToStopVolumeDistance_ul : 0);
    else if (params.control)
        fits = action.Volume_ul >= params.EventToStopVolumeDistance_ul;
    // Checked on a copy; the action's own parameters are replaced only after everything has
    // passed.
    BSCP copy = params;
    copy.motorLink = &pump.link;
    copy.s1IsNeedle = action.isDraw();
    copy.transportNeedleToValve = action.isDraw();
    // Control without calibration works with the volume per turn of this job. With calibration the
    // value from the settings is kept.
    if (copy.control && !copy.calibration)
        copy.Control_VolumePerTurn_ul = action.VolumePerTurn_ul;
    // Set before the check, because the copy refers to this link and the check may read the speed
    // through it.
    pump.link.SetSpeed_RPM_Plateau = action.Speed_RPM;
    bubble->checkControlParams(copy);
    TRACE_STREAM(pumpsTrace(), 1, copy.describeParams());
    TRACE_STREAM(pumpsTrace(), 1, copy.describeStatus());
    // A volume that is too small is reported as a mismatch even if the status is bad as well; the
    // invalid-parameter code is used only when the volume fits.
    if (copy.status != 0 || !fits)
    {
        TRACE_STREAM(pumpsTrace(), 1, (copy.status != 0 && fits ? " Invalid!" : " Mismatch!"));
        return setReply(channel,
                        copy.status != 0 && fits ? Action::RE_INVALID_BUBBLE_SENSOR_CONTROL_PARAM
                                                 : Action::RE_MISMATCH_PARAM_PUMP_BUBBLE_SENSOR,
                        STATE_FINISH);
    }
    params = copy;
    setReply(channel, 0, STATE_PREPARE);
}

// Starts the sensor before the motor, so that the monitor is already running when the first
// segment begins.
void DeviceCalibratedPeristalticPumps::meteringStart(Action& action, MeteringPump& pump, uint32_t channel)
{
    const int32_t position = pump.motorPosition();
    if (action.bubbleSensor)
    {
        // Simulation and control parameters have to be in place before StartMonitor.
        if (action.bubbleSensorParams.simulationMode)
        {
            action.simulationParams.needleFirst = action.isDraw() ? 1 : 0;
            action.simulationParams.motorLink = &pump.link;
            action.simulationParams.sensorVolumeDistance = sensorVolumeDistance;
            TRACE_STREAM(pumpsTrace(), 1, pump.name << ": Bubble-sensor simulation params:");
            TRACE_STREAM(pumpsTrace(), 1, action.simulationParams.describeSimParams());
            (void)bubble->simulation().SetSimParams(action.simulationParams);
        }
        (void)bubble->SetControlParams(action.bubbleSensorParams);
        bubble->StartMonitor();
        TRACE_STREAM(pumpsTrace(), 1, pump.name << ": Bubble-sensor event monitor started:" << action.bubbleSensorParams.describeShort());
    }
    if (pump.turbo)
    {
        int first = 0;
        int second = 0;
        pump.link.getState()->getModel().deadZone(position, 0, first, second, false);
        // Turbo is dropped for this job if the model reports an empty dead zone or if normal speed
        // is already higher than turbo speed.
        if (second <= first || action.Speed_RPM > pump.turboSpeed)
            pump.turbo = false;
    }
    TRACE_STREAM(pumpsTrace(), 1, pump.name << ": Turbo mode " << (pump.turbo ? "EN" : "dis") << "abled");
    // The first segment must decide by the actual position, as no normal move has yet stopped at a
    // zone edge.
    action.segment = false;
    TRACE_STREAM(pumpsTrace(), 1, pump.name << ": Pump move started: " << position << "cnts -> " << action.finalTarget << "cnts...");
    EventController::sendEvent('V', EVENT_MOVE_STARTED, static_cast<int32_t>(channel));
    setState(STATE_SEGMENT, channel);
    doAction(channel, false);
}

void DeviceCalibratedPeristalticPumps::meteringEnd(Action& action, MeteringPump& pump, uint32_t channel)
{
    endOfMove(pump, channel);
    // Starts with the result of the moves. A sensor error found below replaces it, and a control
    // error replaces a calibration error.
    int32_t reply = action.getReply();
    if (action.bubbleSensor)
    {
        // The monitor is stopped first, then its parameters are copied back, as they now hold the
        // results.
        bubble->StopMonitor();
        action.bubbleSensorParams = bubble->getActiveParams();
        const BSCP& results = action.bubbleSensorParams;
        TRACE_STREAM(pumpsTrace(), 1, pump.name << ": Bubble sensor event monitor stopped:");
        TRACE_STREAM(pumpsTrace(), 1, results.describeResults());
        if (results.calibration)
        {
            // A measurement is stored only if bubbles were detected and the volume per turn lies
            // within the pump's limits; otherwise the register keeps its old values.
            if (!results.calibrationResult)
            {
                reply = Action::RE_ERROR_MEAS_BUBBLES_NOT_DETECTED;
            }
            else if (!pump.link.limits.checkVolumePerTurn(results.State_Meas_VolumePerTurn_ul))
            {
                reply = Action::RE_ERROR_MEAS_BUBBLES_NOT_SHARP;
            }
            else
            {
                const size_t index = static_cast<size_t>(action.CalibRegisterId_Cal);
                TRACE_STREAM(pumpsTrace(), 1, " => Store calibration measurement in register #"
                                              << action.CalibRegisterId_Cal << ": VolumePerTurn_ul="
                                              << DefaultFloatText(results.State_Meas_VolumePerTurn_ul)
                                              << " @ Speed_RPM=" << DefaultFloatText(action.Speed_RPM));
                // Volume per turn and speed belong together: a later calibrated job takes both
                // from the same register.
                pump.calibrationVolumePerTurn[index] = results.State_Meas_VolumePerTurn_ul;
                pump.calibrationSpeed[index] = action.Speed_RPM;
            }
        }
        // Judged separately from calibration, so a failed control does not undo a calibration just
        // stored.
        if (results.control)
        {
            if (!results.controlExecuted)
                reply = Action::RE_ERROR_CONTROL_BUBBLES_NOT_DETECTED;
            else if (!results.inTime)
                reply = Action::RE_ERROR_CONTROL_NOT_IN_TIME;
        }
    }
    // Goes through STATE_FINISH, which frees the sensor for other channels.
    setReply(channel, reply, STATE_FINISH);
}
