// The debug-shell commands of the stepper axis devices. The motor id comes from a shell user: an
// unknown one answers 1 and changes nothing.
#include "OLStepperMotorAction.h"
#include "OLStepperMotorOpSeqDev.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"

#include <atomic>

namespace
{
// The device of the motor id read next; null when the id is missing or unknown.
OLStepperMotorOpSeqDev* nextMotor(StringTokenizer& arguments, int& motorId)
{
    // The id is looked up with lookupMotor, because findMotor would panic on a mistyped number.
    if (!arguments.NextInt(motorId))
        return nullptr;
    return OLStepperMotorOpSeqDev::lookupMotor(motorId);
}

// Writes "EXEC: " with the action's description and executes it.
int executeAction(OLStepperMotorAction* action)
{
    // The description is written before execute(), while the action has not yet been passed on.
    // SUCCESS is returned whatever becomes of the action afterwards.
    TRACE_FORCE_STREAM("EXEC: " << action->describe());
    action->execute();
    return TraceFunction::SUCCESS;
}

// Shows the motors of the block in which the command runs, since listMotors looks at no other.
int allMotorsList(StringTokenizer&)
{
    TRACE_FORCE_STREAM("EXEC: Open Loop Motor List");
    for (const std::string& line : OLStepperMotorOpSeqDev::listMotors())
        TRACE_FORCE_STREAM("       " << line);
    return TraceFunction::SUCCESS;
}

// Replaces one of the four defaults that stand in for -1 in an action. Speed, current and
// acceleration are picked up when a move starts, the hold current when it ends. The new value is
// stored as typed, without a range check.
int defaultChange(StringTokenizer& arguments)
{
    int motorId = 0;
    int paraNumber = 0;
    int newValue = 0;
    OLStepperMotorOpSeqDev* device = nextMotor(arguments, motorId);
    if (device == nullptr || !arguments.NextInt(paraNumber) || !arguments.NextInt(newValue))
        return TraceFunction::PARAMETER_ERROR;
    TRACE_FORCE_STREAM("EXEC: Defaults Change OLStepper(" << motorId << ":" << device->getName() << ")");
    static constexpr const char* LABELS[] = {"\t1. mDefSpeedCnts:  \t", "\t2. mDefCurrent:  \t",
                                             "\t3. mDefHoldCurr:  \t", "\t4. mDefAccel:  \t"};
    // Must keep the order of LABELS, since one index serves both. It cannot be static like the
    // labels, because the addresses belong to the device just looked up.
    std::atomic<int32_t>* const values[] = {&device->mDefSpeedCnts, &device->mDefCurrent, &device->mDefHoldCurr,
                                            &device->mDefAccel};
    // Guards the array access below: 1 to 4 become index 0 to 3, so 3 selects mDefHoldCurr. The
    // heading has already been written when a wrong number is refused.
    if (paraNumber < 1 || paraNumber > 4)
        return TraceFunction::PARAMETER_ERROR;
    std::atomic<int32_t>& value = *values[paraNumber - 1];
    TRACE_FORCE_STREAM(LABELS[paraNumber - 1] << value.load() << " -> " << newValue);
    value.store(newValue);
    return TraceFunction::SUCCESS;
}

// The numbers in front of the values are the ones defaultChange takes as paraNumber. The four
// loads are separate, so a change made in between can show up in part.
int defaultDump(StringTokenizer& arguments)
{
    int motorId = 0;
    OLStepperMotorOpSeqDev* device = nextMotor(arguments, motorId);
    if (device == nullptr)
        return TraceFunction::PARAMETER_ERROR;
    TRACE_FORCE_STREAM("EXEC: Dump Defaults OLStepper(" << motorId << ":" << device->getName() << ")"
                                                        << "\n\t1. mDefSpeedCnts:  \t" << device->mDefSpeedCnts.load()
                                                        << "\n\t2. mDefCurrent:  \t" << device->mDefCurrent.load()
                                                        << "\n\t3. mDefHoldCurr:  \t" << device->mDefHoldCurr.load()
                                                        << "\n\t4. mDefAccel: \t" << device->mDefAccel.load());
    return TraceFunction::SUCCESS;
}

// All nine numbers are required; if one is missing, no action is created. For example "3 1 200 -1
// -1 -1 -1 0 0" moves motor 3 by 200 from its present encoder reading with the default speed,
// currents and acceleration.
int move(StringTokenizer& arguments)
{
    int values[9] = {};
    for (int& value : values)
    {
        if (!arguments.NextInt(value))
            return TraceFunction::PARAMETER_ERROR;
    }
    // The names follow the order of the typed numbers, so this line and the usage text must change
    // together.
    const auto [motorId, relative, steps, speed, current, holdCurrent, accel, expectBlock, minSpeed] = values;
    if (OLStepperMotorOpSeqDev::lookupMotor(motorId) == nullptr)
        return TraceFunction::PARAMETER_ERROR;
    // The abortable jobs are used so that abortStart can stop a move begun from the shell. Any
    // nonzero relative counts as true, whereas expectBlock must be above 0.
    return executeAction(new OLStepperMotorAction(
        motorId,
        relative != 0 ? OLStepperMotorAction::MOVE_RELATIVE_ABORTABLE : OLStepperMotorAction::MOVE_ABSOLUTE_ABORTABLE,
        steps, speed, current, holdCurrent, accel, expectBlock > 0, false, nullptr, minSpeed));
}

// Prints what the device's getters return and executes no READ_ENCODER action, so it does not need
// the action channel.
int readPos(StringTokenizer& arguments)
{
    int motorId = 0;
    OLStepperMotorOpSeqDev* device = nextMotor(arguments, motorId);
    if (device == nullptr)
        return TraceFunction::PARAMETER_ERROR;
    TRACE_FORCE_STREAM("Encoder Value: " << device->getLastEncoder() << ", MotorSteps: " << device->getLastSteps());
    return TraceFunction::SUCCESS;
}

// Both numbers must be given; the counts become the new encoder value through a SET_ENCODER
// action.
int resetEnc(StringTokenizer& arguments)
{
    int motorId = 0;
    int counts = 0;
    if (nextMotor(arguments, motorId) == nullptr || !arguments.NextInt(counts))
        return TraceFunction::PARAMETER_ERROR;
    return executeAction(new OLStepperMotorAction(motorId, OLStepperMotorAction::SET_ENCODER, counts));
}

// Runs the motor without a target until a stop is sent. The optional numbers come as current, then
// speed, while the action takes speed first. "2 1 500" therefore means current 500, and speed
// stays -1, the default.
int test(StringTokenizer& arguments)
{
    int motorId = 0;
    int mode = 0;
    int current = -1;
    int speed = -1;
    if (nextMotor(arguments, motorId) == nullptr || !arguments.NextInt(mode))
        return TraceFunction::PARAMETER_ERROR;
    // AtEnd is asked first so that a number left out keeps its -1, while text that is not a number
    // is refused.
    if (!arguments.AtEnd() && !arguments.NextInt(current))
        return TraceFunction::PARAMETER_ERROR;
    if (!arguments.AtEnd() && !arguments.NextInt(speed))
        return TraceFunction::PARAMETER_ERROR;
    using A = OLStepperMotorAction;
    switch (mode)
    {
    case -1:
        return executeAction(new A(motorId, A::MOVE_FWD_CONTINUOUSLY, 0, speed, current));
    case 1:
        return executeAction(new A(motorId, A::MOVE_REV_CONTINUOUSLY, 0, speed, current));
    case 0:
        // The zeros have no effect on the stop itself, as doAction passes its own zeros to
        // testMove.
        return executeAction(new A(motorId, A::MOVE_STOP, 0, 0, 0));
    default:
        return TraceFunction::PARAMETER_ERROR;
    }
}

// These objects are built during static initialization; each pairs a handler with its usage text.
TraceFunction allMotorsListFunction(&allMotorsList, "OLStepperAllMotorsList()");
TraceFunction defaultChangeFunction(&defaultChange,
                                    "OLStepperDefaultChange(int motorId{0...}, int paraNumber, int newValue)");
TraceFunction defaultDumpFunction(&defaultDump, "OLStepperDefaultDump(int motorId{0-5})");
TraceFunction moveFunction(&move, "OLStepperMove(int motorId{0-5}, int relative{1|0}, int steps, int speed, int "
                                  "current, int holdcurr, int accel, bool expectBlock, int minSpeed )");
TraceFunction readPosFunction(&readPos, "OLStepperReadPos(int motorId{0...}");
TraceFunction resetEncFunction(&resetEnc, "OLStepperResetEnc(int motorId{0-5}[,int encCounts])");
TraceFunction testFunction(&test,
                           "OLStepperTest(int motorId{0...}, mode{-1|0|1}, int current = default, speed = default )");
}  // namespace
