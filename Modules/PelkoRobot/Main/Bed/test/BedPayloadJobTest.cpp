#include "ActionTestSupport.h"
#include "BedConfigMgrAct_Cmd.h"
#include "BedConfigMgrAct_ConfigPhysDrawer.h"
#include "BedConfigMgrAct_ConfigPhysPayLoad.h"
#include "BedConfigResult.h"
#include "ContainerTagDataBlock.h"
#include "DefaultRackDefinitions.h"
#include "DeviceAutoCalib.h"
#include "DeviceBedConfigMgr.h"
#include "DeviceRobotCalibration.h"
#include "EventController.h"
#include "ObjectDefinitionFactory.h"
#include "ODF_DBVolume.h"
#include "ODF_LocationAddress.h"
#include "ODF_ObjectIdentity.h"
#include "ODF_Signal_DBDelete.h"
#include "OSUtilProcessInfo.h"
#include "StoreCell.h"
#include "TransactionLog.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

// The manager's configuration jobs with the block's object device: the rack object of a payload stands in
// its drawer position's volume while the payload is on the bed, and each job that changes the bed sends
// the updates it queued by emission jobs of their own, run as its sub-actions before it ends.
namespace
{
constexpr char RACK[] = "P5120-60025";
constexpr char FC_EMISSION[] = "JOB_CONFIG_FC_EMISSION,RA 0,RA_DONE";
constexpr char CALIB_EMISSION[] = "JOB_CALIB_JOBS_EMISSION,RA 0,RA_DONE";

using Lines = std::vector<std::string>;

// The tag data of a tube rack at the position, or of the position without a rack.
ContainerTagDataBlock TubeRackTag(int32_t HWPI, bool present)
{
    ContainerTagDataBlock block(HWPI);
    if (!present)
    {
        block.setPresent(false);
        return block;
    }
    block.setPN(RACK);
    block.setSN("S" + std::to_string(HWPI));
    return block;
}

// The lines of the jobs logged.
Lines JobLines(const std::vector<TransactionLog::Job>& jobs)
{
    Lines lines;
    for (const TransactionLog::Job& job : jobs)
        lines.push_back(job.line);
    return lines;
}

// Each text matches its pattern, in order.
void ExpectMatching(const Lines& patterns, const Lines& texts)
{
    ASSERT_EQ(patterns.size(), texts.size()) << ::testing::PrintToString(texts);
    for (size_t index = 0; index < texts.size(); ++index)
        EXPECT_TRUE(std::regex_match(texts[index], std::regex(patterns[index]))) << texts[index];
}

// The robot's core with the calibration device and the default rack objects.
class BedPayloadJobTest : public ::testing::Test
{
protected:
    BedPayloadJobTest()
    {
        cell.InHost([] {
            // The robot's core sends its bed and calibration events to the groups of mask 6.
            EventController::registerGroupSender(OSUtil::GetCurrentBlock(), 6);
            buildDefaultRackDefinitions();
        });
    }

    // Executes the job and answers its reply; its lines and those of the jobs that ended before it (with
    // detailCount detail lines of its own) are in jobs.
    int32_t Run(BedConfigMgrAction* action, size_t detailCount, std::vector<TransactionLog::Job>& jobs)
    {
        const int32_t id = action->getActionId();
        const int32_t reply = ExecuteAndTakeBack(action);
        jobs = log.Until(id, detailCount);
        return reply;
    }

    // With the core's event controller, which takes the manager's change events.
    StoreCell cell{
        {DeviceRobotCalibration::getInstance(), DeviceBedConfigMgr::getInstance(), DeviceAutoCalib::getInstance()},
        true};
    TransactionLog log{cell};
};

// The object device no longer holds the rack's object when the rack's tag goes: the rack leaves the bed
// all the same, its updates are sent, and the job reports the failed removal instead of success.
TEST_F(BedPayloadJobTest, ARackWhoseObjectCannotBeRemovedLeavesTheBedAndTheJobFails)
{
    constexpr int32_t HWPI = 1;
    std::vector<TransactionLog::Job> jobs;
    EXPECT_EQ(0, Run(new BedConfigMgrAct_ConfigPhysPayLoad(TubeRackTag(HWPI, true)), 2, jobs));
    // The calibration learns of the new rack by the calibration's emission, not by the payload job.
    ASSERT_EQ((Lines{FC_EMISSION, CALIB_EMISSION, "JOB_CONFIG_PHYSPAYLOAD,RA 0,RA_DONE"}), JobLines(jobs));
    EXPECT_TRUE(jobs[0].details.empty());
    ExpectMatching({"CJDB: CalCmd=\\(Config job,Configure domain,.*,HWN=Bed_HW_D1F\\[P5120-60025\\],DT=2",
                    "CJDB: CalCmd=\\(Query calib CQL,.*"}, jobs[1].details);
    ExpectMatching({"HWPI=1", "HWPI=1='PTB_D1C1',S=[0-9]+,PN='P5120-60025',SN='S1',US='\\[n/a\\]',GD=\\[n/a\\],FISS=[01]"},
                   jobs[2].details);

    // Taken out of the position's volume behind the manager's back; the manager's own removal comes after it.
    cell.InHost([] {
        ObjectDefinitionFactory::SendToHostingDevice(
            new ODF_Signal_DBDelete(ODF_ObjectIdentity(ContainerTagDataBlock::tagNameOf(HWPI), RACK), 0, false));
    });
    EXPECT_EQ(ODF_DBVolume::ERROR_NOT_FOUND, Run(new BedConfigMgrAct_ConfigPhysPayLoad(TubeRackTag(HWPI, false)), 2, jobs));
    ASSERT_EQ((Lines{FC_EMISSION, CALIB_EMISSION, "JOB_CONFIG_PHYSPAYLOAD,RE 30522,RE 30522"}), JobLines(jobs));
    ExpectMatching({"CJDB: CalCmd=\\(Config job,Remove domain,.*"}, jobs[1].details);
    EXPECT_EQ(RE_HWPOS_EMPTY, ExecuteAndTakeBack(new BedConfigMgrAct_ConfigPhysPayLoad(HWPI)));
}

// A drawer's job runs the payload job of each position as a job of its own and ends with 0 whatever they
// answered. A system abort meanwhile stops none of them: the manager takes no part in it.
TEST_F(BedPayloadJobTest, ADrawerConfiguresEachPositionByAJobOfItsOwnEvenDuringASystemAbort)
{
    DeviceBedConfigMgr& manager = *DeviceBedConfigMgr::getInstance();
    cell.InHost([&] { static_cast<OpSeqDeviceGeneric&>(manager).abortStart(); });
    auto* drawer = new BedConfigMgrAct_ConfigPhysDrawer(2, 1);
    drawer->front = TubeRackTag(3, true);
    drawer->back = TubeRackTag(4, false);
    std::vector<TransactionLog::Job> jobs;
    EXPECT_EQ(0, Run(drawer, 3, jobs));
    cell.InHost([&] { static_cast<OpSeqDeviceGeneric&>(manager).abortDone(); });
    // The empty back position has nothing to take away, and sends nothing.
    EXPECT_EQ((Lines{FC_EMISSION, CALIB_EMISSION, "JOB_CONFIG_PHYSPAYLOAD,RA 0,RA_DONE",
                     "JOB_CONFIG_PHYSPAYLOAD,RE 99012,RE_HWPOS_EMPTY", "JOB_CONFIG_PHYSDRAWER,RA 0,RA_DONE"}),
              JobLines(jobs));
    EXPECT_EQ(0, ExecuteAndTakeBack(new BedConfigMgrAct_ConfigPhysPayLoad(3)));
    // The drawer goes out again: the bed is empty for the jobs after.
    auto* out = new BedConfigMgrAct_ConfigPhysDrawer(2, 0);
    out->front = TubeRackTag(3, false);
    out->back = TubeRackTag(4, false);
    EXPECT_EQ(0, ExecuteAndTakeBack(out));
    EXPECT_EQ(RE_HWPOS_EMPTY, ExecuteAndTakeBack(new BedConfigMgrAct_ConfigPhysPayLoad(3)));
}

// A plate set or a built-in rack set sends its updates by the two emissions once it has changed the bed,
// a plate set also when the plate cannot be loaded; one refused before anything changes, or a rack set
// that falls back to the object it had, sends none.
TEST_F(BedPayloadJobTest, ACommandSendsItsUpdatesOnceItHasChangedTheBed)
{
    const struct
    {
        int32_t job;
        int32_t drawer;
        const char* name;
        int32_t rotation;
        Lines jobs;
    } cases[] = {
        {BedConfigMgrAction::JOB_CMD_SET_PLATE, 3, "", 2, {FC_EMISSION, CALIB_EMISSION, "JOB_CMD_SET_PLATE,RA 0,RA_DONE"}},
        {BedConfigMgrAction::JOB_CMD_SET_PLATE, 3, "NoSuchPlate", 4,
         {FC_EMISSION, CALIB_EMISSION, "JOB_CMD_SET_PLATE,RE 99023,RE_ODF_LOAD_FAILURE"}},
        {BedConfigMgrAction::JOB_CMD_SET_PLATE, 3, "", 3, {"JOB_CMD_SET_PLATE,RE 99025,RE_INVALID_ROTATION"}},
        {BedConfigMgrAction::JOB_CMD_SET_PLATE, 0, "", 2, {"JOB_CMD_SET_PLATE,RE 99003,RE_INVALID_DRAWER"}},
        {BedConfigMgrAction::JOB_CMD_SET_WASHPORT, 0, "P5120-60415", 0,
         {FC_EMISSION, CALIB_EMISSION, "JOB_CMD_SET_WASHPORT,RA 0,RA_DONE"}},
        {BedConfigMgrAction::JOB_CMD_SET_WASHPORT, 0, "P5120-00000", 0,
         {"JOB_CMD_SET_WASHPORT,RE 99024,RE_ODF_LOAD_FAIL_WITH_FALLBACK"}},
        // A command job past the commands' numbers fails with the action base's code, which has no text here.
        {BedConfigMgrAction::JOB_QUERY_VESSELSTATE, 3, "", 0, {"JOB_QUERY_VESSELSTATE,RE 3,RE 3"}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(std::to_string(each.job) + ":" + std::to_string(each.drawer) + ",'" + each.name + "'," +
                     std::to_string(each.rotation));
        ODF_LocationAddress grid;
        grid.Set(each.drawer, 3, 0, 0, 0);
        std::vector<TransactionLog::Job> jobs;
        Run(new BedConfigMgrAct_Cmd(each.job, grid, each.name, each.rotation), 2, jobs);
        EXPECT_EQ(each.jobs, JobLines(jobs));
    }
}
}  // namespace
