/*
 * Checks the actions of the bed configuration manager without the manager itself: their job names,
 * result texts and reply codes, the text each one prints for its request and answer, and who owns
 * the objects they carry. Most tests make an action and read it directly. The last one executes an
 * action, through the helper that waits for it in a process of its own, to see how it comes back
 * when no manager is there.
 */
#include "BedConfigMgrAct_CalibJobsEmission.h"
#include "BedConfigMgrAct_Cmd.h"
#include "BedConfigMgrAct_ConfigFCEmission.h"
#include "BedConfigMgrAct_ConfigPhysDrawer.h"
#include "BedConfigMgrAct_ConfigPhysPayLoad.h"
#include "BedConfigMgrAct_LockPhysDrawer.h"
#include "BedConfigMgrAct_ProcessCalibJobReply.h"
#include "BedConfigMgrAct_QueryVesselState.h"
#include "BedConfigMgrAct_QueryVesselStateWithLock.h"
#include "BedConfigMgrAct_UnlockVesselStateWithLock.h"
#include "BedConfigMgrAct_UpdateVesselState.h"
#include "ActionTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using A = BedConfigMgrAction;

// All five fields are set and mostly differ, so that a swapped field shows in the printed lines as
// something other than T=1,R=2,U=1,R=3,C=4.
ODF_LocationAddress Address()
{
    ODF_LocationAddress address;
    address.Set(1, 2, 1, 3, 4);
    return address;
}

TEST(BedConfigMgrActionTest, JobNames)
{
    // Covers the range and one number beyond each end; 6 lies inside the range but has no name.
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {-1, "???"},
        {0, "JOB_CMD_SET_PLATE"},
        {1, "JOB_CMD_QUERY_PLATE"},
        {2, "JOB_CMD_QUERY_PLATE_ACT"},
        {3, "JOB_CMD_QUERY_BEDLOC"},
        {4, "JOB_CMD_QUERY_BEDLOCUNIT"},
        {5, "JOB_CMD_LIST_BEDLOCS"},
        {6, "???"},
        {7, "JOB_CMD_LIST_BEDLOCUNITS"},
        {8, "JOB_CMD_LIST_BEDLOCCALIBSTATE"},
        {9, "JOB_CMD_SET_WASHPORT"},
        {10, "JOB_CMD_QUERY_WASHPORT"},
        {11, "JOB_CMD_SET_VIRTPOSRACK"},
        {12, "JOB_CMD_QUERY_VIRTPOSRACK"},
        {13, "JOB_QUERY_VESSELSTATE"},
        {14, "JOB_QUERY_VESSELSTATE_WITHLOCK"},
        {15, "JOB_UPDATE_VESSELSTATE"},
        {16, "JOB_UNLOCK_VESSELSTATE_WITHLOCK"},
        {17, "JOB_LOCKPHYSDRAWER"},
        {18, "JOB_CONFIG_PHYSDRAWER"},
        {19, "JOB_CONFIG_PHYSPAYLOAD"},
        {20, "JOB_CONFIG_FC_EMISSION"},
        {21, "JOB_CALIB_JOBS_EMISSION"},
        {22, "JOB_CALIB_JOB_REPLY_PROCESSING"},
        {23, "???"},
    };
    for (const auto& [job, name] : cases)
        EXPECT_EQ(name, A::jobName(job)) << job;
}

TEST(BedConfigMgrActionTest, ResultTextsAndReplyCodes)
{
    // One result code with its text and the reply code that it is turned into.
    struct Case
    {
        int32_t code;
        std::string text;
        int32_t reply;
    };
    // Codes 99000 to 99029 have texts; other failures print as "RE " and the number and reply
    // 29901. The neighbours 98999 and 99030 check both ends of the range. Besides 0, code 99017
    // also replies 0, so redundant tag data is not reported as a failure, although it has an RE_
    // text.
    const std::vector<Case> cases = {
        {0, "RA_DONE", 0},
        // The action base's failures have no texts of this device.
        {1, "RE 1", 29901},
        {2, "RE 2", 29901},
        {3, "RE 3", 29901},
        {4, "RE 4", 29901},
        {5, "RE 5", 29901},
        {-7, "RE -7", 29901},
        {98999, "RE 98999", 29901},
        {99000, "RE_DRAWER_LOCKED", 29910},
        {99001, "RE_DRAWER_NOTLOCKED", 29910},
        {99002, "RE_DRAWER_NOTCONFIGURED", 29910},
        {99003, "RE_INVALID_DRAWER", 29901},
        {99004, "RE_INVALID_USRACCGRID_LOC", 29901},
        {99005, "RE_INVALID_USRACCGRID_UNIT", 29902},
        {99006, "RE_INVALID_HWPOSIDX", 29910},
        {99007, "RE_INVALID_HWLOCATION", 29910},
        {99008, "RE_INVALID_LOCATION_UNITRCPOS", 29902},
        {99009, "RE_INVALID_USRACCGRID_LOC_FORLOCK", 29902},
        {99010, "RE_INVALID_LOCKHANDLE", 29910},
        {99011, "RE_NOT_CALIBRATED", 29905},
        {99012, "RE_HWPOS_EMPTY", 29910},
        {99013, "RE_HWPOS_NOTEMPTY", 29910},
        {99014, "RE_HWPOSSHADOW_NOTFOUNDBYKEY", 29910},
        {99015, "RE_HWPOSSHADOW_NOTFOUNDBYIDX", 29910},
        {99016, "RE_INVALID_RFID_DATA", 29909},
        {99017, "RE_REDUNDANT_RFID_DATA", 0},
        {99018, "RE_INVALID_CONTAINER_BEDSPAN", 29910},
        {99019, "RE_INVALID_CONTAINER_LOCATIONS", 29910},
        {99020, "RE_USRACCGRID_LOC_NOTASSOC", 29903},
        {99021, "RE_USRACCGRID_LOC_ALREADYASSOC", 29910},
        {99022, "RE_ODF_DEF_FAILURE", 30522},
        {99023, "RE_ODF_LOAD_FAILURE", 30522},
        {99024, "RE_ODF_LOAD_FAIL_WITH_FALLBACK", 30522},
        {99025, "RE_INVALID_ROTATION", 29904},
        {99026, "RE_LOCATION_NOTEMPTY", 29910},
        {99027, "RE_LOCATION_EMPTY", 29910},
        {99028, "RE_LOCATION_NOTPLATELOADLOC", 29910},
        {99029, "RE_REGISTRY_WRITE_FAILED", 104},
        {99030, "RE 99030", 29901},
    };
    // One action serves for all codes, since setReply() replaces the previous one.
    BedConfigMgrAct_ConfigFCEmission action;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.text, A::resultText(c.code));
        EXPECT_EQ(c.reply, A::replyCode(c.code));
        action.setReply(c.code);
        // The action's own text must agree with the static lookup for the reply it holds.
        EXPECT_EQ(c.text, action.getResultText());
    }
}

// Every type with its job and its request line; the parameter text carries the action's own number.
TEST(BedConfigMgrActionTest, RegisteredTypesWithJobsAndRequestLines)
{
    // make creates the action only when its case is run, and the caller has to free it. request is
    // the expected request line with its leading line break, or empty for a type that prints none.
    struct Case
    {
        std::string type;
        std::function<A*()> make;
        int32_t job;
        std::string request;
    };
    // Captured by reference in the last case, which copies it into a new job. The id 17 shows up
    // twice in that job's text, as SI and as SO.
    CalibJob calibJob(CalibCmd(CalibCmd::EXECUTE_CALIB_DOMAIN, 3, 1, 2, 1, 2, 0, 0), ChangeId(17));
    // Types with two constructors appear once for each. A vessel query made with a name prints the
    // handle as -1, one made with a handle prints an empty name; an update without a first number
    // prints FCMT=1; a payload action made from a bare position prints "qry". A volume of 1000000
    // comes out as 1e+06, and a reply action without a job has no request line.
    const std::vector<Case> cases = {
        {"BedConfigMgrAct_Cmd", [] { return new BedConfigMgrAct_Cmd(3, Address(), "abc"); }, 3,
         "\n T=1,R=2,U=1,R=3,C=4,PI1=0,AI='abc'"},
        {"BedConfigMgrAct_Cmd", [] { return new BedConfigMgrAct_Cmd(6, Address(), ""); }, 6,
         "\n T=1,R=2,U=1,R=3,C=4,PI1=0,AI=''"},
        {"BedConfigMgrAct_QueryVesselState", [] { return new BedConfigMgrAct_QueryVesselState(Address()); }, 13,
         "\n T=1,R=2,U=1,R=3,C=4"},
        {"BedConfigMgrAct_QueryVesselStateWithLock",
         [] { return new BedConfigMgrAct_QueryVesselStateWithLock(Address(), std::string("Needle")); }, 14,
         "\n T=1,R=2,U=1,R=3,C=4,CC=Needle,LH=-1"},
        {"BedConfigMgrAct_QueryVesselStateWithLock",
         [] { return new BedConfigMgrAct_QueryVesselStateWithLock(Address(), 7); }, 14,
         "\n T=1,R=2,U=1,R=3,C=4,CC=,LH=7"},
        {"BedConfigMgrAct_UpdateVesselState", [] { return new BedConfigMgrAct_UpdateVesselState(Address(), 2.5); }, 15,
         "\n FCMT=1,T=1,R=2,U=1,R=3,C=4,V=2.5"},
        {"BedConfigMgrAct_UpdateVesselState",
         [] { return new BedConfigMgrAct_UpdateVesselState(3, Address(), 1000000.0); }, 15,
         "\n FCMT=3,T=1,R=2,U=1,R=3,C=4,V=1e+06"},
        {"BedConfigMgrAct_UnlockVesselStateWithLock",
         [] { return new BedConfigMgrAct_UnlockVesselStateWithLock(Address(), 12); }, 16,
         "\n T=1,R=2,U=1,R=3,C=4,LH= 12"},
        {"BedConfigMgrAct_LockPhysDrawer", [] { return new BedConfigMgrAct_LockPhysDrawer(2, 1); }, 17, "\n T=2,L=1"},
        {"BedConfigMgrAct_ConfigPhysDrawer", [] { return new BedConfigMgrAct_ConfigPhysDrawer(1, 0); }, 18,
         "\n D=1,DP=0"},
        {"BedConfigMgrAct_ConfigPhysPayLoad",
         [] { return new BedConfigMgrAct_ConfigPhysPayLoad(ContainerTagDataBlock(5)); }, 19, "\n HWPI=5"},
        {"BedConfigMgrAct_ConfigPhysPayLoad", [] { return new BedConfigMgrAct_ConfigPhysPayLoad(9); }, 19,
         "\n qry,HWPI=9"},
        {"BedConfigMgrAct_ConfigFCEmission", [] { return new BedConfigMgrAct_ConfigFCEmission(); }, 20, ""},
        {"BedConfigMgrAct_CalibJobsEmission", [] { return new BedConfigMgrAct_CalibJobsEmission(); }, 21, ""},
        {"BedConfigMgrAct_ProcessCalibJobReply", [] { return new BedConfigMgrAct_ProcessCalibJobReply(nullptr); }, 22,
         ""},
        {"BedConfigMgrAct_ProcessCalibJobReply",
         [&] { return new BedConfigMgrAct_ProcessCalibJobReply(std::make_unique<CalibJob>(calibJob)); }, 22,
         "\n CJDB: CalCmd=(Execute calib domain,Normal poses,Housing closed,SL=Domain,KB=1,KD=2,PIdx=0,Prm1=0),SI=17"
         ",(D: 0, C: 0),CQLMR=-1([INVALID]),CQLHC=-1([INVALID]),CQLRCPE=-1([INVALID]),CQLMR=-1([INVALID]),"
         "CQLHC=-1([INVALID]),CQLRCPE=-1([INVALID]),SO=17"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type + c.request);
        // Given back through free() at the end of each round, as signals are, not through delete.
        ActionHandle<A> action = HoldAction(c.make());
        ExpectRegisteredAction(*action, c.type);
        EXPECT_EQ(c.job, action->getActionCode());
        // The number is read from the action because it depends on how many were made before. With
        // number 7 the drawer lock gives "JOB_LOCKPHYSDRAWER, JobID=7," followed by the line
        // "T=2,L=1".
        const std::string params =
            std::string(A::jobName(c.job)) + ", JobID=" + std::to_string(action->getActionId()) + "," + c.request;
        EXPECT_EQ(params, action->printParams(""));
        EXPECT_EQ(c.type + ": " + params, action->describe());
        // The request is kept as a single detail line, or as none when it is empty.
        EXPECT_EQ(c.request.empty() ? 0u : 1u, action->getDetailLines().size());
    }
}

// The manager appends the answer after the job; only the queries have a reply line.
TEST(BedConfigMgrActionTest, ReplyDetailsFollowTheRequestLine)
{
    // The fields are filled in by hand here. The request line still shows LH=-1 after LHN is set
    // to 4: the answer is added as a second line and does not rewrite the first.
    BedConfigMgrAct_QueryVesselStateWithLock locked(Address(), std::string("Needle"));
    locked.answer.name = "Plate A";
    locked.LHN = 4;
    locked.appendReplyDetails();
    EXPECT_EQ("\n T=1,R=2,U=1,R=3,C=4,CC=Needle,LH=-1\n " + locked.answer.toString() + ",LHN= 4",
              locked.detailLinesText());

    // The stored lines are bare; the line break and the blank before each are added when
    // detailLinesText() joins them.
    BedConfigMgrAct_QueryVesselState query(Address());
    query.appendReplyDetails();
    ASSERT_EQ(2u, query.getDetailLines().size());
    EXPECT_EQ(query.answer.toString(), query.getDetailLines()[1]);

    // A type without a reply line keeps its request line alone, so the call may be made on it
    // without harm to the text.
    BedConfigMgrAct_LockPhysDrawer lock(2, 0);
    lock.appendReplyDetails();
    EXPECT_EQ("\n T=2,L=0", lock.detailLinesText());
}

// Taking an object moves it out of the action, so a second take gives null and the object cannot
// be freed twice.
TEST(BedConfigMgrActionTest, HandedOverObjectsChangeOwnerOnce)
{
    BedConfigMgrAct_ProcessCalibJobReply reply(std::make_unique<CalibJob>(CalibCmd(), ChangeId(3)));
    std::unique_ptr<CalibJob> job = reply.takeCalibJob();
    ASSERT_NE(nullptr, job);
    // The job that comes out is the one that went in, recognized by its id.
    EXPECT_EQ(ChangeId(3), job->SI);
    EXPECT_EQ(nullptr, reply.takeCalibJob());

    // Any action will do as a result object here; the holder takes it over as a raw pointer.
    auto* result = new BedConfigMgrAct_ConfigFCEmission();
    BedConfigMgrAct_CalibJobsEmission holder;
    holder.attachResultObject(result);
    EXPECT_EQ(result, holder.takeResultObject());
    EXPECT_EQ(nullptr, holder.takeResultObject());
    // Once taken, the object belongs to the taker, so the test has to free it.
    result->free();
    // One that is not taken goes with the action (the leak check sees it).
    BedConfigMgrAct_CalibJobsEmission{}.attachResultObject(new BedConfigMgrAct_ConfigFCEmission());
}

// Without a host of the manager the action comes back at once to the process that executed it, failed.
TEST(BedConfigMgrActionTest, ExecutedWithoutTheManagersHostComesBackAborted)
{
    // The helper frees the action after reading its reply, so no pointer is kept here. It would
    // answer -1 if nothing came back within its wait, which keeps a lost action apart from an
    // aborted one.
    EXPECT_EQ(OpSeqAction::RE_ABORTED, ExecuteAndTakeBack(new BedConfigMgrAct_QueryVesselState(Address())));
}
} // namespace
