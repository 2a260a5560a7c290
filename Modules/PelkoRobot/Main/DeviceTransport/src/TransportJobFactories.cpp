/*
 * Builds the serial actions for the transport: a factory creates one transport job, fills in a tag
 * and options where it has them, and lets Composite put a virtual Z axis job in front and set the
 * triggers and events. The move and mark factories also write a readable job text into the
 * caller's string. The result is a raw pointer that is only built here, not sent, so the caller
 * has to run or delete it.
 */
#include "TransportJobFactories.h"

#include "ActionDeviceTransport.h"
#include "CTALP.h"
#include "OpSeqActionSerial.h"
#include "ReferenceMarkScanData.h"
#include "RobotCoordTrans_FixedTool.h"

namespace
{
// Triggers and events are set separately: 546, 548 and 550 go to the trigger setters, the 295xx
// values to the event setters.
constexpr int32_t TRIGGER_FAILED = 546;
constexpr int32_t TRIGGER_INIT_DONE = 548;
constexpr int32_t TRIGGER_DONE = 550;
constexpr int32_t PELKO_ROBOT_CMD_DONE = 29520;
constexpr int32_t PELKO_ROBOT_CMD_FAILED = 29522;
constexpr int32_t FCVALVE_MOVE_DONE_EVENT = 29523;
constexpr int32_t NEEDLE_MOVE_DONE_EVENT = 29524;

// The Z axis job comes first and the given job second, an order that callers rely on when they
// fetch the dependants by index. Both get the same requester, while the closing triggers and
// events sit on the composite. The error event is 29522 for every composite; only the done event
// can differ, as with 29524 for a needle move.
OpSeqActionSerial* Composite(int32_t zJob, ActionDeviceTransport* job, SigConsumer* requester,
                             int32_t doneEvent = PELKO_ROBOT_CMD_DONE)
{
    auto* zAxis = new ActionDeviceTransport_Public(zJob);
    zAxis->requester = requester;
    job->requester = requester;
    auto* composite = new OpSeqActionSerial(zAxis, {job});
    composite->setErrorTrigger(TRIGGER_FAILED);
    composite->setDoneTrigger(TRIGGER_DONE);
    composite->setErrorEvent(PELKO_ROBOT_CMD_FAILED);
    composite->setDoneEvent(doneEvent);
    return composite;
}

// A move job to the destination with the tag and its text "Move <tool> <tag>".
ActionDeviceTransport_Public* MoveJob(int32_t job, const RobotCoordinateTranslation_Base& destination,
                                      const CTALP& tag, std::string& jobText)
{
    auto* move = new ActionDeviceTransport_Public(job, destination);
    move->MoveCookie = tag;
    jobText = "Move " + destination.tool().Name + " " + tag.toString();
    return move;
}

// The job on the mark with its text "<verb> <detector tool> <tag>".
OpSeqActionSerial* MarkJob(ActionDeviceTransport_ScanRefMark* mark, const char* verb, bool allowOpenHousing,
                           const CTALP& tag, SigConsumer* requester, std::string& jobText)
{
    // The text below takes the tool name through RefMarkScanData, so that pointer must be set by
    // whichever constructor built the mark job, also by the one that gets only a beam position.
    mark->MoveCookie = tag;
    mark->PathControl_AllowOpenHousing = allowOpenHousing;
    jobText = std::string(verb) + " " + mark->RefMarkScanData->center().tool().Name + " " + tag.toString();
    return Composite(JOB_ZAXIS_HOME_VIRTUAL, mark, requester);
}

OpSeqActionSerial* MarkJob(int32_t job, const char* verb, ReferenceMarkScanData& scanData, bool allowOpenHousing,
                           const CTALP& tag, SigConsumer* requester, std::string& jobText)
{
    return MarkJob(new ActionDeviceTransport_ScanRefMark(job, scanData), verb, allowOpenHousing, tag, requester,
                   jobText);
}
}  // namespace

// With a null requester no subscriber is left out when the job's end is notified.
OpSeqActionSerial* basicHomeJob()
{
    return Composite(JOB_ZAXIS_HOME_VIRTUAL, new ActionDeviceTransport_Public(JOB_BASICHOME), nullptr);
}

OpSeqActionSerial* initJob(const CTALP& tag, SigConsumer* requester)
{
    auto* init = new ActionDeviceTransport_Public(JOB_INITIALIZE_FULL);
    init->MoveCookie = tag;
    // Only an empty UM gets the default; a text given by the caller stays.
    if (init->MoveCookie.UM.empty())
        init->MoveCookie.UM = "Init";
    // The inner action has triggers of its own: 548 reports the finished initialisation apart from
    // the composite's 550, and an abort counts as a failure with 546.
    init->setDoneTrigger(TRIGGER_INIT_DONE);
    init->setAbortTrigger(TRIGGER_FAILED);
    init->setErrorTrigger(TRIGGER_FAILED);
    return Composite(JOB_ZAXIS_INIT_VIRTUAL, init, requester);
}

OpSeqActionSerial* offJob() { return Composite(JOB_ZAXIS_HOME_VIRTUAL, new ActionDeviceTransport_Public(JOB_OFF), nullptr); }

OpSeqActionSerial* resetJob()
{
    return Composite(JOB_ZAXIS_HOME_VIRTUAL, new ActionDeviceTransport_Public(JOB_RESET), nullptr);
}

// Done event 29523 replaces the default 29520, so a listener can tell a finished valve move from
// other jobs; a failure still gives the common 29522.
OpSeqActionSerial* moveFcValveJob(const PhysPosXYZ& position, const RCP& rcp, const CTALP& tag, SigConsumer* requester,
                                  std::string& jobText)
{
    return Composite(JOB_ZAXIS_HOME_VIRTUAL,
                     MoveJob(JOB_MOVE_FCVALVE_XY, RobotCoordTrans_FCValve(position, rcp), tag, jobText), requester,
                     FCVALVE_MOVE_DONE_EVENT);
}

OpSeqActionSerial* moveNeedleJob(const PhysPosXYZ& position, const RCP& rcp, const CTALP& tag, SigConsumer* requester,
                                 std::string& jobText)
{
    return Composite(JOB_ZAXIS_HOME_VIRTUAL,
                     MoveJob(JOB_MOVE_SAMPLE_XY, RobotCoordTrans_Needle(position, rcp), tag, jobText), requester,
                     NEEDLE_MOVE_DONE_EVENT);
}

OpSeqActionSerial* moveYTVirtualJob(const PhysPosYTZ& position, const RCP& rcp, const CTALP& tag,
                                    SigConsumer* requester, bool allowOpenHousing, std::string& jobText)
{
    ActionDeviceTransport_Public* move =
        MoveJob(JOB_MOVE_YTVIRTUALTOOL, RobotCoordTrans_YTVirtualTool(position, rcp), tag, jobText);
    move->PathControl_AllowOpenHousing = allowOpenHousing;
    return Composite(JOB_ZAXIS_HOME_VIRTUAL, move, requester);
}

OpSeqActionSerial* hitTestJob(ReferenceMarkScanData& scanData, const CTALP& tag, SigConsumer* requester,
                              std::string& jobText)
{
    // Hit test and beam indication always pass false for the open housing; among the mark jobs
    // only the scan takes that choice from its caller.
    return MarkJob(JOB_REFMARK_HITTEST, "HitTest", scanData, false, tag, requester, jobText);
}

OpSeqActionSerial* indicateBeamJob(ReferenceMarkScanData& scanData, const CTALP& tag, SigConsumer* requester,
                                   std::string& jobText)
{
    return MarkJob(JOB_REFMARK_INDICATEBEAM, "IndicateBeam", scanData, false, tag, requester, jobText);
}

OpSeqActionSerial* indicateBeamJob(const RobotCoordinateTranslation_Base& beam, const CTALP& tag,
                                   SigConsumer* requester, std::string& jobText)
{
    return MarkJob(new ActionDeviceTransport_ScanRefMark(JOB_REFMARK_INDICATEBEAM, beam), "IndicateBeam", false, tag,
                   requester, jobText);
}

OpSeqActionSerial* scanJob(ReferenceMarkScanData& scanData, bool allowOpenHousing, const CTALP& tag,
                           SigConsumer* requester, std::string& jobText)
{
    return MarkJob(JOB_REFMARK_SCAN, "Scan", scanData, allowOpenHousing, tag, requester, jobText);
}
