// The debug-shell command that switches a valve by hand. Its arguments come from a shell user: a valve
// device the valve device does not have, or a job it does not know, answers 1 and sends nothing, where the
// device itself would end the program.
#include "SolenoidValveActionNotAborting.h"
#include "SolenoidValveDeviceNotAborting.h"
#include "StringTokenizer.h"
#include "TraceFunction.h"

namespace
{
// The next argument when one is given; true without one (the default stays).
bool optionalInt(StringTokenizer& arguments, int& value) { return arguments.AtEnd() || arguments.NextInt(value); }

int solenoidValveTest(StringTokenizer& arguments)
{
    int device = 0;
    int job = SolenoidValveActionNotAborting::JOB_CLOSE;
    int valveNo = 0;
    if (!optionalInt(arguments, device) || !optionalInt(arguments, job) || !optionalInt(arguments, valveNo))
        return TraceFunction::PARAMETER_ERROR;
    if (!SolenoidValveDeviceNotAborting::exists() || device < 0 ||
        !SolenoidValveDeviceNotAborting::getInstance()->hasValve(static_cast<uint32_t>(device)) || job < 0 ||
        job > SolenoidValveActionNotAborting::LAST_JOB || valveNo < 0 || valveNo > UINT8_MAX)
        return TraceFunction::PARAMETER_ERROR;
    (new SolenoidValveActionNotAborting(device, job, static_cast<uint8_t>(valveNo)))->execute();
    return TraceFunction::SUCCESS;
}

TraceFunction solenoidValveTestFunction(&solenoidValveTest, "SolenoidValveTest(device = 0, job = 2, valveNo = 0)");
}  // namespace
