// The debug-shell commands of the stepper drives, found by the name of the motor id's device. The id
// comes from a shell user: an unknown one answers 1 and changes nothing.
#include "OLStepperEncDrive.h"
#include "OLStepperMotorOpSeqDev.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"

#include <string>

namespace
{
// The drive of the motor id read next; null when the id is missing or names no drive.
OLStepperEncDrive* nextDrive(StringTokenizer& arguments, int& motorId)
{
    if (!arguments.NextInt(motorId))
        return nullptr;
    return OLStepperEncDrive::findByName(OLStepperMotorOpSeqDev::motorName(motorId).c_str());
}

int settingsChange(StringTokenizer& arguments)
{
    int motorId = 0;
    int paraNumber = 0;
    int newValue = 0;
    OLStepperEncDrive* drive = nextDrive(arguments, motorId);
    if (drive == nullptr || !arguments.NextInt(paraNumber) || !arguments.NextInt(newValue))
        return TraceFunction::PARAMETER_ERROR;
    TRACE_FORCE_STREAM("EXEC: Settings Change OLStepper(" << drive->getName() << ")");
    switch (paraNumber)
    {
    case 1:
        TRACE_FORCE_STREAM("\t1. mMinSpeedCnts:  \t" << drive->getMinSpeedCnts() << " -> " << newValue);
        drive->setMinSpeedCnts(newValue);
        return TraceFunction::SUCCESS;
    case 2:
        TRACE_FORCE_STREAM("\t2. mMaxSpeedCnts:  \t" << drive->getMaxSpeedCnts() << " -> " << newValue);
        drive->setMaxSpeedCnts(newValue);
        return TraceFunction::SUCCESS;
    case 3:
        TRACE_FORCE_STREAM("\t3. mAccelSpeedDiv:  \t" << drive->getAccelSpeedDiv() << " -> " << newValue);
        drive->setAccelSpeedDiv(newValue);
        return TraceFunction::SUCCESS;
    default:
        return TraceFunction::PARAMETER_ERROR;
    }
}

int settingsDump(StringTokenizer& arguments)
{
    int motorId = 0;
    OLStepperEncDrive* drive = nextDrive(arguments, motorId);
    if (drive == nullptr)
        return TraceFunction::PARAMETER_ERROR;
    TRACE_FORCE_STREAM("EXEC: Dump OLStepper(" << drive->getName() << ")"
                                               << "\n\t1. mMinSpeedCnts:  \t" << drive->getMinSpeedCnts()
                                               << "\n\t2. mMaxSpeedCnts:  \t" << drive->getMaxSpeedCnts()
                                               << "\n\t3. mAccelSpeedDiv: \t" << drive->getAccelSpeedDiv());
    return TraceFunction::SUCCESS;
}

int stop(StringTokenizer& arguments)
{
    int motorId = 0;
    OLStepperEncDrive* drive = nextDrive(arguments, motorId);
    if (drive == nullptr)
        return TraceFunction::PARAMETER_ERROR;
    TRACE_FORCE_STREAM("EXEC: STOP OLStepper(" << motorId << ":" << drive->getName() << ")");
    drive->testMove(0, 0, 0, 0);
    return TraceFunction::SUCCESS;
}

TraceFunction settingsChangeFunction(&settingsChange,
                                     "OLStepperSettingsChange(int motorId{0...}, int paraNumber, int newValue)");
TraceFunction settingsDumpFunction(&settingsDump, "OLStepperSettingsDump(int motorId{0...})");
TraceFunction stopFunction(&stop, "OLStepperStop( int motorId{0...})");
}  // namespace
