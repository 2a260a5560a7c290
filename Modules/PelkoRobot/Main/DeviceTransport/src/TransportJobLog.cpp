/*
 * Formats a transport job and its result as text, either as one comma-separated log line or as a
 * description over several lines. Both read the job, tag, destination and reply from the action,
 * while the last position comes from the caller.
 */
#include "TransportJobLog.h"

#include "ActionDeviceTransport.h"
#include "RobotCoordinateTranslation_Base.h"

#include <sstream>

namespace
{
// Reply 0 becomes "RA 0"; any other value, such as 29514, becomes "RE 29514".
std::string ReplyText(int32_t reply) { return (reply == 0 ? "RA " : "RE ") + std::to_string(reply); }

void DescribeDestination(std::ostringstream& text, const char* heading, const RobotCoordinateTranslation_Base& destination)
{
    text << heading << destination.tool().Name << "\n  " << destination.xyz().toString() << "\n  "
         << destination.ytz().toString() << "\n  " << destination.rcp().toString() << "\n";
}
}  // namespace

std::string transportJobLogLine(ActionDeviceTransport& action, bool withCorrection, const PhysPosYTZ& lastJobPosition)
{
    std::ostringstream line;
    line << transportJobName(action.job) << "," << action.MoveCookie.toString() << ","
         << transportJobIdText(action.JobID);
    if (action.hasDestination)
    {
        const RobotCoordinateTranslation_Base& destination = action.loggedDestination();
        // Lengths are divided by 1000, so y = 200000 is logged as 200; the angle is written
        // unscaled.
        line << ",[D:" << destination.tool().Name << ",X:" << destination.xyz().x / 1000.0
             << ",Y:" << destination.xyz().y / 1000.0 << ",YR:" << destination.ytz().y / 1000.0
             << ",T:" << destination.ytz().theta;
        if (withCorrection)
            line << ",CT:" << destination.rcp().Theta_corr;
    }
    else
    {
        // The commas stand in for the empty D, X, Y, YR and T, plus one more for CT, so that the
        // columns behind the bracket keep their place.
        line << ",[,,,," << (withCorrection ? "," : "");
    }
    line << "],YRA:" << lastJobPosition.y / 1000.0 << ",TA:" << lastJobPosition.theta << ","
         << ReplyText(action.getReply());
    return line.str();
}

std::string transportJobDescription(ActionDeviceTransport& action, const PhysPosYTZ& lastJobPosition)
{
    std::ostringstream text;
    text << transportJobName(action.job) << ", JobID=" << transportJobIdText(action.JobID) << "\n"
         << " UserMsg: " << action.MoveCookie.toString() << "'\n";
    if (action.hasDestination)
    {
        DescribeDestination(text, " Dest: ", action.loggedDestination());
        // RCT_Destination is printed as a second block only when the destination was adjusted.
        if (action.destinationAdjusted)
            DescribeDestination(text, " Dest orig.: ", *action.RCT_Destination);
    }
    text << " Start: " << action.PPYTZ_Job_Start.toString() << "\n End:   " << lastJobPosition.toString()
         << "\n Reply: " << action.getResultText() << " = " << ReplyText(action.getReply());
    return text.str();
}
