/*
 * Checks the calibration actions and job notifications by themselves, with no calibration device
 * running. Actions are made and their registered type, kind, selector and parameter text compared,
 * and the answers a device would fill in are set by hand to see them in the text. The ownership
 * tests follow a job, a handed-over object and a value from being given to being taken, where a
 * second take yields nothing. The last test executes an action for real and gets it back aborted.
 */
#include "ActionTestSupport.h"
#include "CalibJobAutoCalibNotification.h"
#include "CalibJobNotification.h"
#include "RobotCalibrationAct_CalibrateBase.h"
#include "RobotCalibrationAct_CalibrateDomain.h"
#include "RobotCalibrationAct_Command.h"
#include "RobotCalibrationAct_MeasureCalibPos.h"
#include "RobotCalibrationAct_ProcessCalibJob.h"
#include "RobotCalibrationAct_TranslatePosition.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using A = RobotCalibrationAction;

// At namespace scope, so that the captureless lambdas in the table of types can use it. The text
// that follows spells it out: the 3 prints as Normal poses, the 1 as Housing closed, and the first
// 0 as Global.
const CalibCmd CHECK(CalibCmd::CHECK_STATUS, 3, 1, 0, 0, 0, 0, 0);
const std::string CHECK_TEXT =
    ", CalibCmd=(CalCmd=(CheckStatus,Normal poses,Housing closed,SL=Global,KB=0,KD=0,PIdx=0,Prm1=0))";

CMR Mark()
{
    CMR mark;
    mark.PID = 12;
    mark.XYZ_Nom.X = 5.0;
    return mark;
}

TEST(RobotCalibrationActionTest, SelectorNames)
{
    // Of the numbers tried, 1 alone has a name of its own; 0 and the numbers outside the two
    // selectors, 2 and -1, give the data manager.
    EXPECT_EQ(std::string("DRC_DEVICE_CALIB_ACTIONS"), A::selectorName(1));
    for (int32_t other : {0, 2, -1})
        EXPECT_EQ(std::string("DRC_DEVICE_DATA_MANAGER"), A::selectorName(other)) << other;
}

// Every type with its kind, its selector and the details of its parameter text as made.
TEST(RobotCalibrationActionTest, RegisteredTypesWithKindsSelectorsAndTexts)
{
    struct Case
    {
        std::string type;
        std::function<A*()> make;
        int32_t kind;
        int32_t selector;
        std::string details;
    };
    const std::string rcpZero = "RCP(Theta_corr=0deg,Radius_corr=0um)";
    const std::vector<Case> cases = {
        {"RobotCalibrationAct_ProcessCalibJob", [] { return new RobotCalibrationAct_ProcessCalibJob(nullptr, 0); }, 1,
         0, ", CJDB=(Empty])"},
        {"RobotCalibrationAct_ProcessCalibJob",
         [] {
             // The job is made inside the lambda because std::function needs a callable that can
             // be copied, which a captured unique_ptr would prevent.
             return new RobotCalibrationAct_ProcessCalibJob(std::make_unique<CalibJob>(CalibCmd(), ChangeId(8)), 1);
         },
         1, 1, ", CJDB=(CJDB: CalCmd=(Config job,SL=Global,KB=0,KD=0,PIdx=0,Prm1=0),SI=8)"},
        {"RobotCalibrationAct_Command", [] { return new RobotCalibrationAct_Command(CHECK); }, 2, 1,
         CHECK_TEXT + ", CalibTranslationUpdateResult=UNKNOWN, CalibState=UNKNOWN, CMR=(" + CMR().toString() +
             "), Hit=0"},
        {"RobotCalibrationAct_CalibrateBase", [] { return new RobotCalibrationAct_CalibrateBase(CHECK, true); }, 4, 1,
         CHECK_TEXT + ", ContinueOnFailures=1, VecDomainKeys_CurrIdx=0"},
        {"RobotCalibrationAct_CalibrateDomain", [] { return new RobotCalibrationAct_CalibrateDomain(CHECK, false); }, 5,
         1, CHECK_TEXT + ", ContinueOnFailures=0, CalibTranslationUpdateResult=UNKNOWN, CalibState=NONE"},
        {"RobotCalibrationAct_MeasureCalibPos",
         [] { return new RobotCalibrationAct_MeasureCalibPos(CHECK, Mark(), true, false); }, 6, 1,
         CHECK_TEXT + ", CMR=(" + Mark().toString() +
             "), PathControl_AllowOpenHousing=1, RobotScanSimulation=0, ScanTrialIdx=0, CalibPoint_XYZ_Act_curr=" +
             Vector3().ToString() + ", IsCalibrated=0, RCP_curr=" + rcpZero + "\nHit=0, RMEEvalStatus=0"},
        {"RobotCalibrationAct_TranslatePosition",
         [] { return new RobotCalibrationAct_TranslatePosition(CalibTrnsl(1, Vector3(1.0, 2.0, 3.0))); }, 8, 0,
         ", CTT_Query=( RangeNotScopeMode=1, ScopeKeys=(), CalibTrnsl.Scope=Base, XYZ_Nom=(X=1, Y=2, Z=3), "
         "AllowScopeLevelFallB.=0, UseRobotSimul.=0, ScopeKeysAct=(), CalibTrnsl.ScopeAct=Unknown, IsCalib=0, "
         "XYZ_Calib=(X=1, Y=2, Z=3) ), RCP=" +
             rcpZero},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type + c.details);
        ActionHandle<A> action = HoldAction(c.make());
        ExpectRegisteredAction(*action, c.type);
        EXPECT_EQ(c.kind, action->getActionCode());
        EXPECT_EQ(c.selector, action->getChannel());
        // JobID is the id of this very object, known only once it is made, so the expected text is
        // put together here and the table holds just the details after it.
        const std::string params = std::string(A::selectorName(c.selector)) + "," + c.type +
                                   ", JobID=" + std::to_string(action->getActionId()) + c.details;
        EXPECT_EQ(params, action->printParams(""));
        EXPECT_EQ(c.type + ": " + params, action->describe());
    }
}

// The answers the device fills in show in the text; the result text is the one of every action.
TEST(RobotCalibrationActionTest, AnswersInTheTextAndCommonResultTexts)
{
    RobotCalibrationAct_Command command(CHECK);
    // These members stand for a device's answers: 6 prints as DEVIATIONTOOLARGE and 2 as ok, where
    // a fresh command shows UNKNOWN for both.
    command.CalibTranslationUpdateResult = 6;
    command.CalibState = 2;
    command.Hit = true;
    const std::string text = command.printParams("");
    EXPECT_NE(std::string::npos, text.find(", CalibTranslationUpdateResult=DEVIATIONTOOLARGE, CalibState=ok, CMR=("));
    EXPECT_EQ(", Hit=1", text.substr(text.size() - 7));

    const std::vector<std::pair<int32_t, std::string>> results = {
        {0, "RA_DONE"}, {1, "RE_INTERRUPTED"}, {2, "RE_ABORTED"}, {3, "RE_DEPENDENT_ACTION_FAILED"},
        {29542, "NO_TEXT_DEFINED"},
    };
    for (const auto& [code, result] : results)
    {
        command.setReply(code);
        EXPECT_EQ(result, command.getResultText()) << code;
    }
}

// A job notification owns its job until the receiver takes it out; it deletes one that is left.
TEST(RobotCalibrationActionTest, JobNotificationsOwnTheirJob)
{
    CalibJobNotification notification(std::make_unique<CalibJob>(CalibCmd(), ChangeId(6)));
    ASSERT_NE(nullptr, notification.getCalibJob());
    // takeCalibJob hands the job over as a temporary unique_ptr, which deletes it at the end of
    // this statement, after the comparison. The notification is left with null.
    EXPECT_EQ(ChangeId(6), notification.takeCalibJob()->SI);
    EXPECT_EQ(nullptr, notification.getCalibJob());
    EXPECT_EQ(nullptr, CalibJobAutoCalibNotification().getCalibJob());
    CalibJobAutoCalibNotification queued(std::make_unique<CalibJob>(CalibCmd(), ChangeId(7)));
    EXPECT_EQ(ChangeId(7), queued.getCalibJob()->SO);
    EXPECT_STREQ("CalibJobAutoCalibNotification", queued.getType().getName());
    EXPECT_STREQ("CalibJobNotification", notification.getType().getName());
}

TEST(RobotCalibrationActionTest, HandedOverJobObjectAndValueChangeOwnerOnce)
{
    RobotCalibrationAct_ProcessCalibJob process(std::make_unique<CalibJob>(CalibCmd(), ChangeId(5)), 0);
    std::unique_ptr<CalibJob> job = process.takeCalibJob();
    ASSERT_NE(nullptr, job);
    EXPECT_EQ(ChangeId(5), job->SI);
    EXPECT_EQ(nullptr, process.takeCalibJob());
    // The text depends on the job still held, so after the take it reads like that of an action
    // made with null.
    EXPECT_EQ(", CJDB=(Empty])", process.printParams("").substr(process.printParams("").find(", CJDB")));

    auto* object = new RobotCalibrationAct_Command(CHECK);
    // From here the action owns the object until it is taken; then it belongs to the test again,
    // which is why the test frees it further down.
    process.attachHandOverObject(object);
    process.attachHandOverValue(77);
    EXPECT_EQ(object, process.takeHandOverObject());
    EXPECT_EQ(nullptr, process.takeHandOverObject());
    EXPECT_EQ(77, process.takeHandOverValue());
    // Taking resets the value to 0, so a 0 does not tell a taken value from an attached 0.
    EXPECT_EQ(0, process.takeHandOverValue());
    object->free();
    // One that is not taken goes with the action (the leak check sees it).
    RobotCalibrationAct_Command(CHECK).attachHandOverObject(new RobotCalibrationAct_Command(CHECK));
}

// Without a host of the calibration device the action comes back at once to the process that executed
// it, failed, on either channel.
TEST(RobotCalibrationActionTest, ExecutedWithoutTheDevicesHostComesBackAborted)
{
    for (int32_t selector : {0, 1})
    {
        SCOPED_TRACE(selector);
        // No cell is made in this test, so there is no host to take the action. The null job does
        // not matter, as no device gets to look at it.
        EXPECT_EQ(OpSeqAction::RE_ABORTED, ExecuteAndTakeBack(new RobotCalibrationAct_ProcessCalibJob(nullptr, selector)));
    }
}
} // namespace
