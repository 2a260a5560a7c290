/*
 * Holds one calibration job and prints it. Each constructor fills the fields its kind of job
 * needs, and two of them also fix the command type, which is what the switch in toString goes by
 * when it picks the fields to print. All of them start SO equal to SI.
 */
#include "CalibJob.h"

#include "DefaultFloatText.h"

CalibJob::CalibJob(const CalibCmd& command, const ChangeId& SI) : command(command), SI(SI), SO(SI) {}

CalibJob::CalibJob(const CalibCmd& command, const DrawerContainerRef& location, double AD, const ChangeId& SI)
    : command(command), SI(SI), location(location), AD(AD), SO(SI)
{
    // Overwrites whatever type the caller passed; this-> is needed because the parameter of the
    // same name hides the member and is const.
    this->command.command = CalibCmd::QUERY_CALIB_CQL;
}

// The caller's command type is kept here; toString shows the location and levels only for query,
// request and execute jobs.
CalibJob::CalibJob(const CalibCmd& command, const DrawerContainerRef& location, const CQL& requirement,
                   const ChangeId& SI)
    : command(command), SI(SI), location(location), required(requirement), SO(SI)
{
}

CalibJob::CalibJob(const CalibCmd& command, int32_t DT, const std::string& HWN, const CMRC& points,
                   const CRESR& range, const ChangeId& SI)
    : command(command), SI(SI), DT(DT), HWN(HWN), points(points), range(range), SO(SI)
{
    this->command.command = CalibCmd::CONFIG_JOB;
}

std::string CalibJob::toString() const
{
    std::string text = "CJDB: " + command.toString() + ",SI=" + SI.toString();
    switch (command.command)
    {
    case CalibCmd::CONFIG_JOB:
        text += ",HWN=" + HWN + ",DT=" + std::to_string(DT);
        break;
    case CalibCmd::QUERY_CALIB_CQL:
        text += "," + location.toString() + ",AD=" + DefaultFloatText(AD) + "," + required.toString() +
                ",SO=" + SO.toString();
        break;
    case CalibCmd::REQUEST_CALIB_DOMAIN:
    case CalibCmd::EXECUTE_CALIB_DOMAIN:
        text += "," + location.toString() + "," + required.toString() + "," + reached.toString() +
                ",SO=" + SO.toString();
        break;
    default:
        break;
    }
    return text;
}

std::string CalibJob::toFullString() const
{
    std::string text = toString();
    // Variant 1 configures a domain; a configuration with another variant, such as 2 for removal,
    // gets the short text even if it holds points.
    if (command.command != CalibCmd::CONFIG_JOB || command.variant != 1)
    {
        return text;
    }
    for (size_t i = 0; i < points.NormPose.size(); ++i)
    {
        text += "\nCMR[" + std::to_string(i) + "]=" + points.NormPose[i].toString();
    }
    for (size_t i = 0; i < points.AltPose.size(); ++i)
    {
        text += "\nCMR_AP[" + std::to_string(i) + "]=" + points.AltPose[i].toString();
    }
    const auto [lo, hi] = range.corners();
    return text + "\n  CRESR[lo]=" + lo.ToString() + ", CRESR[hi]=" + hi.ToString();
}
