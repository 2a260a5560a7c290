// The debug-shell commands of the brushless-DC axis devices. The motor id and the values come from a
// shell user: a missing argument or a motor id without a device answers 1 and changes nothing. What
// reads or changes a device or its drive directly runs on the device's host thread (BLDCDeviceCallSig).
#include "BLDCDeviceCallSig.h"
#include "BLDCMotorAction.h"
#include "BLDCMotorOpSeqDev.h"
#include "ParameterAccess.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"

#include <functional>
#include <iomanip>
#include <memory>

namespace
{
using A = BLDCMotorAction;
constexpr int32_t CALIB_DONE_EVENT = 66666;
constexpr uint32_t WIGGLE_TIME_ID = 12;

// The device of the motor id read next; null when the id is missing or has no device.
BLDCMotorOpSeqDev* nextDevice(StringTokenizer& arguments, int& motorId)
{
    if (!arguments.NextInt(motorId))
        return nullptr;
    return BLDCMotorOpSeqDev::findDevice(motorId);
}

// Runs work on the device's host thread and prints what it answered.
int callInHost(BLDCMotorOpSeqDev& device, const BLDCDeviceCallSig::Work& work)
{
    std::string text;
    const int result = BLDCDeviceCallSig::call(device, work, text);
    if (!text.empty())
        TRACE_FORCE_STREAM(text);
    return result;
}

// Writes prefix with the action's description and executes it.
int executeAction(A* action, const std::string& prefix = "EXEC: ")
{
    TRACE_FORCE_STREAM(prefix << action->describe());
    action->execute();
    return TraceFunction::SUCCESS;
}

// An action of a device's motor id, with no further argument.
int jobCommand(StringTokenizer& arguments, int32_t job, int32_t doneEvent = 0)
{
    int motorId = 0;
    if (nextDevice(arguments, motorId) == nullptr)
        return TraceFunction::PARAMETER_ERROR;
    auto* action = new A(motorId, job);
    if (doneEvent != 0)
        action->setDoneEvent(doneEvent);
    return executeAction(action);
}

// Sets one id in a copy of a set and leaves its parameter line in text; whether the value was taken.
bool setInCopy(ParameterSet& copy, uint32_t id, double value, std::string& text)
{
    ParameterAccess request(id, true, value);
    copy.access(request);
    text = request.describe();
    return request.found && !request.readOnly && request.inRange;
}

// Reads the set's id, the value and the motor's set of the drive on the host thread, sets the id in a
// copy; when the value was taken, the job carries the copy to the device.
template <class Set>
int configSetCommand(StringTokenizer& arguments, int32_t job, Set A::*field, const Set& (BLDCMotorDrive::*get)() const)
{
    int motorId = 0;
    int id = 0;
    double value = 0;
    BLDCMotorOpSeqDev* device = nextDevice(arguments, motorId);
    if (device == nullptr || !arguments.NextInt(id) || !arguments.NextDouble(value))
        return TraceFunction::PARAMETER_ERROR;
    auto copy = std::make_shared<Set>();
    const int accepted = callInHost(*device, [=](std::string& text) {
        *copy = (device->getDrive().*get)();
        return setInCopy(*copy, static_cast<uint32_t>(id), value, text) ? TraceFunction::SUCCESS
                                                                         : TraceFunction::PARAMETER_ERROR;
    });
    if (accepted != TraceFunction::SUCCESS)
        return TraceFunction::PARAMETER_ERROR;
    auto* action = new A(motorId, job);
    action->*field = *copy;
    return executeAction(action);
}

// Prints the device's name and the text that dump answers on the host thread.
int dumpCommand(StringTokenizer& arguments, const std::function<std::string(BLDCMotorOpSeqDev&)>& dump)
{
    int motorId = 0;
    BLDCMotorOpSeqDev* device = nextDevice(arguments, motorId);
    if (device == nullptr)
        return TraceFunction::PARAMETER_ERROR;
    return callInHost(*device, [=](std::string& text) {
        text = device->getName() + dump(*device);
        return TraceFunction::SUCCESS;
    });
}

// Dumps a set of the drive after the given label.
template <class Set>
int configDumpCommand(StringTokenizer& arguments, const Set& (BLDCMotorDrive::*get)() const,
                      const char* label = ": ")
{
    return dumpCommand(arguments, [=](BLDCMotorOpSeqDev& device) {
        Set copy = (device.getDrive().*get)();
        return label + copy.dump();
    });
}

// Sets one id in a copy of the device's set on the host thread; when the value was taken, apply puts the
// copy in force.
template <class Set>
int applySetCommand(StringTokenizer& arguments, const std::function<Set(BLDCMotorOpSeqDev&)>& get,
                    const std::function<void(BLDCMotorOpSeqDev&, const Set&)>& apply)
{
    int motorId = 0;
    int id = 0;
    double value = 0;
    BLDCMotorOpSeqDev* device = nextDevice(arguments, motorId);
    if (device == nullptr || !arguments.NextInt(id) || !arguments.NextDouble(value))
        return TraceFunction::PARAMETER_ERROR;
    return callInHost(*device, [=](std::string& text) {
        Set copy = get(*device);
        if (!setInCopy(copy, static_cast<uint32_t>(id), value, text))
            return TraceFunction::PARAMETER_ERROR;
        apply(*device, copy);
        return TraceFunction::SUCCESS;
    });
}

int allMotorsList(StringTokenizer&)
{
    TRACE_FORCE_STREAM("EXEC: BLDC Motor List");
    TRACE_FORCE_STREAM(" id : 'name', 'tagname'");
    for (BLDCMotorOpSeqDev* device : BLDCMotorOpSeqDev::allDevices())
        TRACE_FORCE_STREAM(" " << std::setw(3) << device->getMotorId() << ": '" << device->getName() << "', '"
                               << device->getTag().getTagName() << "'");
    return TraceFunction::SUCCESS;
}

int calib(StringTokenizer& arguments) { return jobCommand(arguments, A::MEASURE_ENCODER_OFFSET, CALIB_DONE_EVENT); }
int encoderError(StringTokenizer& arguments) { return jobCommand(arguments, A::READ_ENCODER_ERROR); }
int motorInit(StringTokenizer& arguments) { return jobCommand(arguments, A::INIT); }
int setControlParams(StringTokenizer& arguments) { return jobCommand(arguments, A::SET_CONTROL_PARAMETERS); }

int contMonConfigDump(StringTokenizer& arguments)
{
    return configDumpCommand(arguments, &BLDCMotorDrive::getContinuousMonitorConfig);
}

int contMonConfigSet(StringTokenizer& arguments)
{
    return configSetCommand(arguments, A::CONT_MON_CFG_SET, &A::contMonConfig,
                            &BLDCMotorDrive::getContinuousMonitorConfig);
}

int dynCtrlrPrmsDump(StringTokenizer& arguments)
{
    return configDumpCommand(arguments, &BLDCMotorDrive::getControllerParams);
}

int thermSimConfigDump(StringTokenizer& arguments)
{
    return configDumpCommand(arguments, &BLDCMotorDrive::getThermalSimulationConfig);
}

int thermSimConfigSet(StringTokenizer& arguments)
{
    return configSetCommand(arguments, A::THERM_SIM_CFG_SET, &A::thermSimConfig,
                            &BLDCMotorDrive::getThermalSimulationConfig);
}

int transMonDefConfigDump(StringTokenizer& arguments)
{
    return configDumpCommand(arguments, &BLDCMotorDrive::getDefaultTransientMonitorConfig, ": Default config: ");
}

int transMonDefConfigSet(StringTokenizer& arguments)
{
    return configSetCommand(arguments, A::TRANS_MON_CFG_DEF_SET, &A::requestedConfig,
                            &BLDCMotorDrive::getDefaultTransientMonitorConfig);
}

int defaultConfigDump(StringTokenizer& arguments)
{
    return dumpCommand(arguments,
                       [](BLDCMotorOpSeqDev& device) { return ": " + device.getMotorDefaultParams().dump(); });
}

int defaultConfigSet(StringTokenizer& arguments)
{
    return applySetCommand<MotorDefaultParams>(
        arguments, [](BLDCMotorOpSeqDev& device) { return device.getMotorDefaultParams(); },
        [](BLDCMotorOpSeqDev& device, const MotorDefaultParams& params) { device.setMotorDefaultParams(params); });
}

int dynCtrlrPrmsSet(StringTokenizer& arguments)
{
    return applySetCommand<DynamicControllerParams>(
        arguments, [](BLDCMotorOpSeqDev& device) { return device.getDrive().getControllerParams(); },
        [](BLDCMotorOpSeqDev& device, const DynamicControllerParams& params) {
            device.getDrive().setControllerParams(params);
        });
}

int driveObjectName(StringTokenizer& arguments)
{
    int motorId = 0;
    BLDCMotorOpSeqDev* device = nextDevice(arguments, motorId);
    if (device == nullptr)
        return TraceFunction::PARAMETER_ERROR;
    std::string name;
    if (!arguments.AtEnd())
    {
        if (!arguments.NextQuoted(name))
            return TraceFunction::PARAMETER_ERROR;
        auto* action = new A(motorId, A::DRIVEOBJECTNAME_SET);
        action->driveObjectName = name;
        return executeAction(action, device->getName() + std::string(": "));
    }
    return callInHost(*device, [=](std::string& text) {
        text = device->getName() + std::string(": drive object name='") + device->getDriveObjectName() + "'";
        return TraceFunction::SUCCESS;
    });
}

int findIndex(StringTokenizer& arguments)
{
    int motorId = 0;
    BLDCMotorOpSeqDev* device = nextDevice(arguments, motorId);
    if (device == nullptr)
        return TraceFunction::PARAMETER_ERROR;
    int time = -1;
    int doForce = 0;
    if (!arguments.AtEnd() && !arguments.NextInt(time))
        return TraceFunction::PARAMETER_ERROR;
    if (!arguments.AtEnd() && !arguments.NextInt(doForce))
        return TraceFunction::PARAMETER_ERROR;
    const bool timeGiven = time != -1;
    auto wiggleTime = std::make_shared<int32_t>(0);
    const int answer = callInHost(*device, [=](std::string& text) {
        MotorDefaultParams copy = device->getMotorDefaultParams();
        if (timeGiven)
            setInCopy(copy, WIGGLE_TIME_ID, time, text);
        *wiggleTime = copy.IndexSearchWiggleTime;
        return TraceFunction::SUCCESS;
    });
    if (answer != TraceFunction::SUCCESS)
        return TraceFunction::PARAMETER_ERROR;
    return executeAction(new A(motorId, doForce != 0 ? A::FIND_INDEX_FORCED : A::FIND_INDEX, *wiggleTime));
}

int motorAbort(StringTokenizer& arguments)
{
    int motorId = 0;
    BLDCMotorOpSeqDev* device = nextDevice(arguments, motorId);
    if (device == nullptr)
        return TraceFunction::PARAMETER_ERROR;
    return callInHost(*device, [=](std::string&) {
        device->abortStart();
        device->abortDone();
        return TraceFunction::SUCCESS;
    });
}

int motorOff(StringTokenizer& arguments)
{
    int motorId = 0;
    BLDCMotorOpSeqDev* device = nextDevice(arguments, motorId);
    if (device == nullptr)
        return TraceFunction::PARAMETER_ERROR;
    // A busy device gets its drive switched off at once, an idle one the SHUTDOWN job.
    const int busy = callInHost(*device, [=](std::string&) {
        if (device->isIdle(0))
            return TraceFunction::SUCCESS;
        device->getDrive().abortMove();
        return TraceFunction::PARAMETER_ERROR;
    });
    if (busy != TraceFunction::SUCCESS)
        return TraceFunction::PARAMETER_ERROR;
    return executeAction(new A(motorId, A::SHUTDOWN));
}

int move(StringTokenizer& arguments)
{
    int values[5] = {};
    for (int& value : values)
    {
        if (!arguments.NextInt(value))
            return TraceFunction::PARAMETER_ERROR;
    }
    const auto [motorId, relative, position, countsPerMs, milliamperes] = values;
    if (BLDCMotorOpSeqDev::findDevice(motorId) == nullptr)
        return TraceFunction::PARAMETER_ERROR;
    int expectBlock = 0;
    int checkCtrlDecay = 0;
    if (!arguments.AtEnd() && !arguments.NextInt(expectBlock))
        return TraceFunction::PARAMETER_ERROR;
    if (!arguments.AtEnd() && !arguments.NextInt(checkCtrlDecay))
        return TraceFunction::PARAMETER_ERROR;
    TransientMonitorConfig config = A::unsetTransientMonitorConfig();
    config.ExpectBlocking = expectBlock != 0;
    config.DoCheckCtrlDecay = checkCtrlDecay != 0;
    return executeAction(new A(motorId, relative != 0 ? A::MOVE_RELATIVE : A::MOVE_ABSOLUTE, position, countsPerMs,
                               milliamperes, 0, config));
}

int readPos(StringTokenizer& arguments)
{
    int motorId = 0;
    BLDCMotorOpSeqDev* device = nextDevice(arguments, motorId);
    if (device == nullptr)
        return TraceFunction::PARAMETER_ERROR;
    return callInHost(*device, [=](std::string& text) {
        text = "ActPos: " + std::to_string(device->getDrive().getDrivePosition()) + " cnt \nSetPos: " +
               std::to_string(device->getDrive().readTargetPosition()) + " cnt ";
        return TraceFunction::SUCCESS;
    });
}

int setActPosToRef(StringTokenizer& arguments)
{
    int motorId = 0;
    int position = 0;
    if (nextDevice(arguments, motorId) == nullptr || !arguments.NextInt(position))
        return TraceFunction::PARAMETER_ERROR;
    return executeAction(new A(motorId, A::SET_ACTPOS_TO_REF, position));
}

int setMode(StringTokenizer& arguments)
{
    int values[5] = {};
    for (int& value : values)
    {
        if (!arguments.NextInt(value))
            return TraceFunction::PARAMETER_ERROR;
    }
    const auto [motorId, mode, set1, set2, set3] = values;
    if (BLDCMotorOpSeqDev::findDevice(motorId) == nullptr)
        return TraceFunction::PARAMETER_ERROR;
    return executeAction(new A(motorId, A::SET_MODE, mode, set1, set2, set3));
}

int setType(StringTokenizer& arguments)
{
    int motorId = 0;
    int type = 0;
    if (nextDevice(arguments, motorId) == nullptr)
        return TraceFunction::PARAMETER_ERROR;
    if (!arguments.AtEnd() && !arguments.NextInt(type))
        return TraceFunction::PARAMETER_ERROR;
    return executeAction(new A(motorId, type >= 0 ? A::SET_TYPE : A::READ_TYPE, type));
}

TraceFunction allMotorsListFunction(&allMotorsList, "BLDCAllMotorsList()");
TraceFunction calibFunction(&calib, "BLDCCalib(int motorId)");
TraceFunction contMonConfigDumpFunction(&contMonConfigDump, "BLDCContMonConfigDump(int motorId)");
TraceFunction contMonConfigSetFunction(&contMonConfigSet, "BLDCContMonConfigSet(int motorId, int id, Float val)");
TraceFunction defaultConfigDumpFunction(&defaultConfigDump, "BLDCDefaultConfigDump(int motorId)");
TraceFunction defaultConfigSetFunction(&defaultConfigSet, "BLDCDefaultConfigSet(int motorId, int id, Float val)");
TraceFunction driveObjectNameFunction(&driveObjectName, "BLDCDriveObjectName(int motorId [, string ODFNameKey] )");
TraceFunction dynCtrlrPrmsDumpFunction(&dynCtrlrPrmsDump, "BLDCDynCtrlrPrmsDump(int motorId)");
TraceFunction dynCtrlrPrmsSetFunction(&dynCtrlrPrmsSet, "BLDCDynCtrlrPrmsSet(int motorId, int id, Float val)");
TraceFunction encoderErrorFunction(&encoderError, "BLDCEncoderError(int motorId)");
TraceFunction findIndexFunction(&findIndex,
                                "BLDCFindIndex(int motorId, [ int{80-500} time[, int{0|1} doForce ] ])");
TraceFunction motorAbortFunction(&motorAbort, "BLDCMotorAbort(int motorId)");
TraceFunction motorInitFunction(&motorInit, "BLDCMotorInit(int motorId)");
TraceFunction motorOffFunction(&motorOff, "BLDCMotorOff(int motorId)");
TraceFunction moveFunction(&move, "BLDCMove(int motorId, int relative{1|0}, int pos, int countsPerMs, int "
                                  "milliamperes, [int{0|1} expectBlock [, int{0|1} checkCtrlDecay ] ])");
TraceFunction readPosFunction(&readPos, "BLDCReadPos(int motorId)");
TraceFunction setActPosToRefFunction(&setActPosToRef, "BLDCSetActPosToRef(int motorId, int pos)");
TraceFunction setControlParamsFunction(&setControlParams, "BLDCSetControlParams(int motorId)");
TraceFunction setModeFunction(&setMode, "BLDCSetMode(int motorId, char mode, Int32 set1, Int32 set2, Int32 set3)");
TraceFunction setTypeFunction(&setType, "BLDCSetType(int motorId, Int32 type{-1 as query, 0, 1, .., 1000})");
TraceFunction thermSimConfigDumpFunction(&thermSimConfigDump, "BLDCThermSimConfigDump(int motorId)");
TraceFunction thermSimConfigSetFunction(&thermSimConfigSet, "BLDCThermSimConfigSet(int motorId, int id, Float val)");
TraceFunction transMonDefConfigDumpFunction(&transMonDefConfigDump, "BLDCTransMonDefConfigDump(int motorId)");
TraceFunction transMonDefConfigSetFunction(&transMonDefConfigSet,
                                           "BLDCTransMonDefConfigSet(int motorId, int id, Float val)");
}  // namespace
