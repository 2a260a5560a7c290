#include "RobotAutoCalibTransportJobs.h"

#include "CTALP.h"
#include "CalibJob.h"
#include "ConcurrTrnspAct_CalibCmd.h"
#include "ConcurrTrnspAct_MoveToPos.h"
#include "ServiceSlot.h"
#include "TransportPosState.h"

namespace
{
// The handle of a job that the transport allocates the robot for by itself.
constexpr int32_t CLIENT_0 = 0;

}  // namespace

void RobotAutoCalibTransportJobs::install()
{
    static RobotAutoCalibTransportJobs jobs;
    ServiceSlot<AutoCalibTransportJobs>::Install(&jobs);
}

OpSeqAction* RobotAutoCalibTransportJobs::calibJob(std::unique_ptr<CalibJob> job)
{
    return new ConcurrTrnspAct_CalibCmd(CLIENT_0, std::move(job));
}

OpSeqAction* RobotAutoCalibTransportJobs::calibCommand(const CalibCmd& command)
{
    return new ConcurrTrnspAct_CalibCmd(CLIENT_0, command);
}

OpSeqAction* RobotAutoCalibTransportJobs::home(SigConsumer* requester)
{
    return new ConcurrTrnspAct_MoveToPos(CLIENT_0, true, TransportPosState(TransportPosState::HOME, 0, "", ODF_LocationAddress()),
                                         CTALP("Home", 0), requester);
}
