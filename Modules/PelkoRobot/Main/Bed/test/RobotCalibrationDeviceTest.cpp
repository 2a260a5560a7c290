#include "ActionTestSupport.h"
#include "CalibJob.h"
#include "CalibJobNotification.h"
#include "CalibScope.h"
#include "CommandClient.h"
#include "DeviceAutoCalib.h"
#include "DeviceBedConfigMgr.h"
#include "DeviceRobotCalibration.h"
#include "CARegistry.h"
#include "RCSDDB.h"
#include "ReferenceMarkCircleFit.h"
#include "RegistryFiles.h"
#include "RobotCalibrationAct_Command.h"
#include "RobotCalibrationAct_MeasureCalibPos.h"
#include "RobotCalibrationAct_ProcessCalibJob.h"
#include "RobotCalibrationEngine.h"
#include "StoreCell.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The calibration device on the robot's core with the store, the bed configuration manager and the
// queue beside it: the bed's jobs build and remove the scopes of the engine, the commands run their step
// machines, and measurements are written into the store's origins by the command's rules.
namespace
{
class CalibrationCell : public StoreCell
{
public:
    CalibrationCell()
        : StoreCell({DeviceRobotCalibration::getInstance(), DeviceBedConfigMgr::getInstance(),
                     DeviceAutoCalib::getInstance()})
    {
    }
    ~CalibrationCell()
    {
        // The engine lives on: every test leaves the bed with only its root.
        InHost([] {
            for (int32_t key : RobotCalibrationEngine::instance().childKeys())
                RobotCalibrationEngine::instance().removeChild(key);
        });
    }
    DeviceRobotCalibration& device = *DeviceRobotCalibration::getInstance();
};

CMRC Points(int32_t count)
{
    CMRC points("Physical");
    for (int32_t i = 0; i < count; ++i)
        EXPECT_TRUE(points.addPoint(CMR(i + 1, Vector3(20.0 + 30.0 * i, 100.0 + 20.0 * i, -28.6), 1.5, 100)));
    return points;
}

int32_t Configure(int32_t KB, int32_t KD, int32_t DT, const std::string& HWN, int32_t points)
{
    CRESR range;
    range.extend(Vector3(0.0, 0.0, 0.0));
    range.extend(Vector3(100.0, 200.0, 0.0));
    auto job = std::make_unique<CalibJob>(CalibCmd(0, 1, 0, 2, KB, KD, 0, 0), DT, HWN, Points(points), range,
                                          ChangeId::fresh());
    return ExecuteAndTakeBack(
        new RobotCalibrationAct_ProcessCalibJob(std::move(job), RobotCalibrationAction::DRC_DEVICE_DATA_MANAGER));
}

int32_t Remove(int32_t KB, int32_t KD)
{
    auto job = std::make_unique<CalibJob>(CalibCmd(CalibCmd::CONFIG_JOB, 2, 0, 2, KB, KD, 0, 0), ChangeId::fresh());
    return ExecuteAndTakeBack(
        new RobotCalibrationAct_ProcessCalibJob(std::move(job), RobotCalibrationAction::DRC_DEVICE_DATA_MANAGER));
}

// "<kind> '<name>' <physical count>" of every scope below the root, in tree order.
std::vector<std::string> Tree(CalibrationCell& cell)
{
    std::vector<std::string> lines;
    cell.InHost([&] {
        std::vector<CalibScope*> scopes;
        RobotCalibrationEngine::instance().listAll(scopes);
        for (const CalibScope* scope : scopes)
            if (scope->level > 0)
                lines.push_back(scope->kindName() + " '" + scope->name + "' " +
                                std::to_string(scope->Physical.NormPose.size()));
    });
    return lines;
}

TEST(RobotCalibrationTest, ConfigureJobsMakeBasesAndDomainsAndRemoveJobsDropThem)
{
    CalibrationCell cell;
    EXPECT_EQ(0, Configure(1, 1, 2, "PTB_D1C1", 3));
    EXPECT_EQ(0, Configure(0, 1, 1, "WASH", 2));
    EXPECT_EQ(0, Configure(4, 1, 5, "VIRT", 1));
    EXPECT_EQ((std::vector<std::string>{"Base_Static 'StaticBase0' 0", "Domain_Static 'WashPort[WASH]' 2",
                                        "Base_Drawer 'Drawer1' 0", "Domain_PhysRack 'Container[PTB_D1C1]' 3",
                                        "Base_Static 'StaticBase4' 0", "Domain_Static 'VirtualPosition[VIRT]' 1"}),
              Tree(cell));
    // A configure job of an existing domain replaces it; a remove job takes the base with its last domain.
    EXPECT_EQ(0, Configure(1, 1, 2, "PTB_D1C1", 4));
    EXPECT_EQ(0, Configure(1, 2, 2, "PTB_D1C2", 2));
    EXPECT_EQ(0, Remove(0, 1));
    EXPECT_EQ(0, Remove(1, 1));
    EXPECT_EQ((std::vector<std::string>{"Base_Drawer 'Drawer1' 0", "Domain_PhysRack 'Container[PTB_D1C2]' 2",
                                        "Base_Static 'StaticBase4' 0", "Domain_Static 'VirtualPosition[VIRT]' 1"}),
              Tree(cell));
    EXPECT_EQ(0, Remove(1, 2));
    EXPECT_EQ(0, Remove(4, 1));
    EXPECT_TRUE(Tree(cell).empty());
    // The points of a configured domain carry its scope.
    EXPECT_EQ(0, Configure(2, 1, 2, "PTB_D2C1", 2));
    cell.InHost([] {
        const CalibScope* domain = RobotCalibrationEngine::instance().findByKeys({2, 1});
        ASSERT_NE(nullptr, domain);
        EXPECT_EQ(2, domain->Physical.NormPose[1].SL);
        EXPECT_EQ((std::vector<int32_t>{2, 1}), domain->Physical.NormPose[1].SK);
    });
}

// The bed manager's jobs as it sends them, in one turn of the robot's process: a query waits on channel 0
// for the manager's answer while the configuration jobs behind it arrive; they wait for their turn.
TEST(RobotCalibrationTest, JobsThatArriveWhileAQueryWaitsForTheManagerRunAfterIt)
{
    CalibrationCell cell;
    CRESR range;
    range.extend(Vector3(0.0, 0.0, 0.0));
    range.extend(Vector3(100.0, 200.0, 0.0));
    cell.InHost([&] {
        cell.device.handleCalibJobNotification(new CalibJobNotification(std::make_unique<CalibJob>(
            CalibCmd(0, 1, 0, 2, 2, 1, 0, 0), 2, "PTB_D2C1", Points(2), range, ChangeId::fresh())));
        cell.device.handleCalibJobNotification(new CalibJobNotification(std::make_unique<CalibJob>(
            CalibCmd(CalibCmd::QUERY_CALIB_CQL, 0, 0, 2, 2, 1, 0, 0), DrawerContainerRef(2, 1), 10.0, ChangeId::fresh())));
        cell.device.handleCalibJobNotification(new CalibJobNotification(
            std::make_unique<CalibJob>(CalibCmd(0, 1, 0, 2, 3, 1, 0, 0), 2, "PTB_D3C1", Points(3), range, ChangeId::fresh())));
        cell.device.handleCalibJobNotification(new CalibJobNotification(
            std::make_unique<CalibJob>(CalibCmd(0, 1, 0, 2, -1, 1, 0, 0), 0, "VIRT", Points(1), range, ChangeId::fresh())));
    });
    const std::vector<std::string> expected{"Base_Static 'StaticBase-1' 0", "Domain_Static 'VirtualPosition[VIRT]' 1",
                                            "Base_Drawer 'Drawer2' 0",     "Domain_PhysRack 'Container[PTB_D2C1]' 2",
                                            "Base_Drawer 'Drawer3' 0",     "Domain_PhysRack 'Container[PTB_D3C1]' 3"};
    std::vector<std::string> tree;
    EXPECT_TRUE(WaitUntil([&] {
        tree = Tree(cell);
        return tree.size() == expected.size();
    }));
    EXPECT_EQ(expected, tree);
}

int32_t ScanAlgorithm(CalibrationCell& cell)
{
    int32_t value = -1;
    cell.InHost([&] { value = cell.device.getScanAlgorithm(); });
    return value;
}

TEST(RobotCalibrationTest, CommandsAnswerByTheirStepMachines)
{
    CalibrationCell cell;
    EXPECT_EQ(0, Configure(2, 1, 2, "PTB_D2C1", 2));
    EXPECT_EQ(0, Configure(2, 2, 2, "PTB_D2C2", 1));
    const struct
    {
        CalibCmd command;
        int32_t reply;
    } cases[] = {
        // A drawer whose second container has one point only: nothing is measured.
        {CalibCmd(CalibCmd::SERVICE_CALIB_DRAWER, 0, 0, 1, 2, 0, 0, 0), DeviceRobotCalibration::RE_TOO_FEW_POINTS},
        {CalibCmd(CalibCmd::SERVICE_CALIB_DRAWER, 0, 0, 1, 3, 0, 0, 0), DeviceRobotCalibration::RE_NO_SCOPE},
        {CalibCmd(CalibCmd::RESET_DOMAIN, 3, 1, 2, 2, 1, 0, 0), 0},
        {CalibCmd(CalibCmd::RESET_DOMAIN, 3, 1, 2, 3, 1, 0, 0), DeviceRobotCalibration::RE_NO_SCOPE},
        // A base is not a domain.
        {CalibCmd(CalibCmd::CALIBRATE_DOMAIN, 3, 1, 1, 2, 0, 0, 0), DeviceRobotCalibration::RE_NO_SCOPE},
        {CalibCmd(CalibCmd::POINT_SCAN, 7, 3, 2, 2, 1, 9, 0), DeviceRobotCalibration::RE_POINT_NOT_FOUND},
        {CalibCmd(CalibCmd::POINT_SCAN, 7, 3, 2, 3, 1, 1, 0), DeviceRobotCalibration::RE_POINT_NOT_FOUND},
        // The robot's scan goes to a transport that is not there: its reply comes back unchanged.
        {CalibCmd(CalibCmd::POINT_SCAN, 7, 3, 2, 2, 1, 1, 0), OpSeqAction::RE_ABORTED},
        {CalibCmd(CalibCmd::CHECK_STATUS, 3, 1, 2, 2, 1, 0, 0), 0},
        {CalibCmd(CalibCmd::RCC_SET_SCANALGORITHM, 0, 0, 0, 0, 0, 0, 0), 0},
        {CalibCmd(CalibCmd::RCC_SET_SCANALGORITHM, 0, 0, 0, 0, 0, 0, 2), DeviceRobotCalibration::RE_BAD_PARAMETER},
        {CalibCmd(CalibCmd::RCC_SET_SCANALGORITHM, 0, 0, 0, 0, 0, 0, -1), DeviceRobotCalibration::RE_BAD_PARAMETER},
        {CalibCmd(4, 0, 0, 0, 0, 0, 0, 0), 0},
        {CalibCmd(21, 0, 0, 0, 0, 0, 0, 0), 0},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.command.toString());
        EXPECT_EQ(each.reply, ExecuteAndTakeBack(new RobotCalibrationAct_Command(each.command)));
    }
    // The refused values kept the accepted one.
    EXPECT_EQ(0, ScanAlgorithm(cell));
    auto* query = new RobotCalibrationAct_Command(CalibCmd(CalibCmd::RCC_GET_SCANALGORITHM, 0, 0, 0, 0, 0, 0, 7));
    int32_t answered = -1;
    {
        FunctionProcess requester("QueryRequester", [&] {
            query->execute();
            if (OSUtil::Receive(nullptr, 10000) == query && query->getReply() == 0)
                answered = query->command.Prm1;
        });
        EXPECT_TRUE(WaitUntil([&] { return requester.Finished(); }));
    }
    query->free();
    EXPECT_EQ(0, answered);
    EXPECT_EQ(0, ExecuteAndTakeBack(new RobotCalibrationAct_Command(CalibCmd(19, 0, 0, 0, 0, 0, 0, 1))));
    EXPECT_EQ(1, ScanAlgorithm(cell));
}

// Executes the measurement from a process of its own and waits (bounded) for it to come back; null when
// it does not.
ActionHandle<RobotCalibrationAct_MeasureCalibPos> Measure(const CalibCmd& command, const CMR& point, bool simulated)
{
    auto* action = new RobotCalibrationAct_MeasureCalibPos(command, point, false, simulated);
    bool back = false;
    {
        FunctionProcess requester("MeasureRequester", [&] {
            action->execute();
            back = OSUtil::Receive(nullptr, 10000) == action;
        });
        EXPECT_TRUE(WaitUntil([&] { return requester.Finished(); }));
    }
    EXPECT_TRUE(back);
    return HoldAction(action);
}

TEST(RobotCalibrationTest, TheSimulatedScanMeasuresTheMarkWhereTheSimulationPutsIt)
{
    CalibrationCell cell;
    EXPECT_EQ(0, Configure(2, 1, 2, "PTB_D2C1", 2));
    const CMR point = Points(1).NormPose[0];
    const CalibCmd scan(CalibCmd::POINT_SCAN, 7, 4, 2, 2, 1, 1, 0);
    auto measured = Measure(scan, point, true);
    EXPECT_EQ(0, measured->getReply());
    EXPECT_EQ(CS_OK, measured->cmr.CS);
    EXPECT_EQ(ReferenceMarkCircleFit::Fit_Converg_Ok, measured->RMEEvalStatus);
    EXPECT_NEAR(point.XYZ_Nom.X, measured->cmr.XYZ_Act.X, 1e-6);
    EXPECT_NEAR(point.XYZ_Nom.Y, measured->cmr.XYZ_Act.Y, 1e-6);
    // A measured point is not scanned again, unless forced.
    auto again = Measure(scan, measured->cmr, false);
    EXPECT_EQ(0, again->getReply());
    EXPECT_EQ(measured->cmr, again->cmr);

    // A domain in simulation mode moves the simulated mark by its simulated misplacement.
    cell.InHost([] {
        CalibScope* domain = RobotCalibrationEngine::instance().findByKeys({2, 1});
        domain->RobotSimulationMode = true;
        domain->RobotSimul.set(0.0, 0.5, -0.25);
    });
    auto moved = Measure(scan, point, true);
    EXPECT_EQ(0, moved->getReply());
    EXPECT_NEAR(point.XYZ_Nom.X + 0.5, moved->cmr.XYZ_Act.X, 1e-6);
    EXPECT_NEAR(point.XYZ_Nom.Y - 0.25, moved->cmr.XYZ_Act.Y, 1e-6);

    CMR unknown = point;
    unknown.CS = CS_UNKNOWN;
    EXPECT_EQ(DeviceRobotCalibration::RE_POINT_NOT_FOUND, Measure(scan, unknown, true)->getReply());
    EXPECT_EQ(0, Measure(CalibCmd(CalibCmd::POINT_CHECK_STATUS, 0, 0, 2, 2, 1, 1, 0), point, true)->getReply());
    EXPECT_EQ(DeviceRobotCalibration::RE_BAD_PARAMETER,
              Measure(CalibCmd(CalibCmd::RESET_DOMAIN, 0, 0, 2, 2, 1, 1, 0), point, true)->getReply());
}

TEST(RobotCalibrationTest, ADomainCalibrationWithTheScanSimulationMeasuresEveryPointAndStoresThem)
{
    CalibrationCell cell;
    EXPECT_EQ(0, Configure(3, 2, 2, "PTB_D3C2", 3));
    CommandClient client(cell.block);
    client.Send(CommandWithInts(17421, {1}), cell.device.getHostPid());
    EXPECT_EQ(0, client.reply);
    auto* calibrate = new RobotCalibrationAct_Command(CalibCmd(CalibCmd::CALIBRATE_DOMAIN, 3, 2, 2, 3, 2, 0, 0));
    int32_t reply = -1;
    {
        FunctionProcess requester("CalibrateRequester", [&] {
            calibrate->execute();
            if (OSUtil::Receive(nullptr, 10000) == calibrate)
                reply = calibrate->getReply();
        });
        EXPECT_TRUE(WaitUntil([&] { return requester.Finished(); }));
    }
    // The stored data sets no levels of the domain's data, so that its fit has no points.
    EXPECT_EQ(DeviceRobotCalibration::RE_NOT_CALIBRATED, reply);
    EXPECT_EQ(CS_NONE, calibrate->CalibState);
    calibrate->free();
    cell.InHost([&] {
        const CalibScope* domain = RobotCalibrationEngine::instance().findByKeys({3, 2});
        ASSERT_NE(nullptr, domain);
        EXPECT_EQ(3, domain->Physical.countOk(false));
        RCSDDB present;
        EXPECT_TRUE(cell.store.getRCSDDB(3, 2, CDO_PRESENT, present));
        EXPECT_EQ(3, present.CMRS_COH);
        RCSDDB runtime;
        EXPECT_TRUE(cell.store.getRCSDDB(3, 2, CDO_RUNTIME_KEPT_LAST_BEST, runtime));
    });
    client.Send(CommandWithInts(17421, {0}), cell.device.getHostPid());
}

TEST(RobotCalibrationTest, AHitTestAimsByItsPositionSource)
{
    CalibrationCell cell;
    CMR measured = Points(1).NormPose[0];
    measured.setMeasured(measured.XYZ_Nom, measured.XYZ_Nom, RCP::zero(), 0.0);
    const CMR never = Points(1).NormPose[0];
    const struct
    {
        int32_t Prm1;
        const CMR& point;
        int32_t source;
    } cases[] = {
        {1, never, 0}, {1, measured, 1}, {2, measured, 2}, {2, never, 0},
        // No domain calibrates the position.
        {3, measured, 0}, {4, measured, 4}, {5, measured, 5}, {5, never, 0}, {7, measured, 0},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.Prm1);
        auto test = Measure(CalibCmd(CalibCmd::POINT_HIT_TEST, 0, 0, 2, 2, 1, 1, each.Prm1), each.point, false);
        // The transport is not there: the hit test comes back aborted, the position source chosen.
        EXPECT_EQ(OpSeqAction::RE_ABORTED, test->getReply());
        EXPECT_EQ(each.source, test->command.Prm1);
    }
}

// A record of the domain with the housing open: measured normal poses out of three.
RCSDDB Measured(int32_t measured)
{
    RCSDDB record;
    record.Def = true;
    record.setTime(1700000000u);
    record.points = Points(3);
    for (int32_t i = 0; i < measured; ++i)
        record.points.NormPose[static_cast<size_t>(i)].CS = CS_OK;
    record.recount();
    return record;
}

TEST(RobotCalibrationTest, MeasurementsAreWrittenIntoTheOriginsByTheCommandsRules)
{
    CalibrationCell cell;
    const struct
    {
        int32_t command;
        int32_t KB;
        int32_t KD;
        int32_t measured;
        int32_t answer;
        // Whether origins 0 to 3 hold data afterwards.
        std::vector<bool> held;
    } cases[] = {
        {CalibCmd::SERVICE_CALIB_STORE, 1, 1, 3, 0, {true, true, false, true}},
        {CalibCmd::CONTINUE_EXECUTE_COMPUTE, 1, 2, 3, 0, {false, true, true, true}},
        // Unmeasured usable points: the Present origin only.
        {CalibCmd::CONTINUE_EXECUTE_COMPUTE, 2, 1, 2, DeviceRobotCalibration::RE_MEASUREMENT_INCOMPLETE,
         {false, false, false, true}},
        // The zeroing writes the record it is given into the on-the-fly origin, empty ones elsewhere.
        {CalibCmd::SERVICE_CALIB_ZERO, 2, 2, 3, 0, {false, true, false, false}},
    };
    // The service zeroing empties every origin of every domain, the kept ones of earlier starts too.
    EXPECT_EQ(0, ExecuteAndTakeBack(new RobotCalibrationAct_Command(CalibCmd(CalibCmd::SERVICE_CALIB_ZERO, 0, 0, 0, 0, 0, 0, 0))));
    cell.InHost([&] {
        for (const auto& [KB, KD] : cell.store.domainKeys())
            for (int32_t origin = 0; origin < 4; ++origin)
            {
                RCSDDB out;
                EXPECT_FALSE(cell.store.getRCSDDB(KB, KD, origin, out) && out.Def) << KB << KD << origin;
            }
    });
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.command);
        const CalibCmd command(each.command, 3, 2, 2, each.KB, each.KD, 0, 0);
        std::vector<bool> held;
        cell.InHost([&] {
            EXPECT_EQ(each.answer, cell.device.updateRCSDDBToCalibStore(command, Measured(each.measured)));
            for (int32_t origin = 0; origin < 4; ++origin)
            {
                RCSDDB out;
                held.push_back(cell.store.getRCSDDB(each.KB, each.KD, origin, out) && out.Def);
            }
        });
        EXPECT_EQ(each.held, held);
    }
    // The service zeroing writes empty records over kept ones.
    std::vector<bool> held;
    cell.InHost([&] {
        cell.device.updateRCSDDBToCalibStore(CalibCmd(CalibCmd::SERVICE_CALIB_ZERO, 3, 2, 2, 1, 1, 0, 0), RCSDDB());
        for (int32_t origin = 0; origin < 4; ++origin)
        {
            RCSDDB out;
            held.push_back(cell.store.getRCSDDB(1, 1, origin, out) && out.Def);
        }
    });
    EXPECT_EQ((std::vector<bool>{false, false, false, false}), held);
}

// The service zeroing fails with the write error when a persistent origin's registry file cannot take the
// empty record; that origin keeps its record.
TEST(RobotCalibrationTest, TheServiceZeroingAnswersWhetherTheRegistryTookIt)
{
    RegistryFiles files;
    CalibrationCell cell;
    std::string core;
    cell.Run([&] { core = CARegistry::CallerCoreName(); });
    const struct
    {
        bool writable;
        int32_t answer;
        bool kept;
    } cases[] = {
        {false, DeviceRobotCalibration::RE_WRITE_FAILED, true},
        {true, 0, false},
    };
    bool stored = false;
    cell.InHost([&] { stored = cell.store.updateRCSDDB(1, 1, CDO_PERM_SERVICE, 4, Measured(3)); });
    ASSERT_TRUE(stored);
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.writable ? "writable" : "full");
        files.SetWritable(core, "Robot", each.writable);
        EXPECT_EQ(each.answer, ExecuteAndTakeBack(new RobotCalibrationAct_Command(
                                   CalibCmd(CalibCmd::SERVICE_CALIB_ZERO, 0, 0, 0, 0, 0, 0, 0))));
        files.SetWritable(core, "Robot", true);
        bool held = false;
        cell.InHost([&] {
            RCSDDB out;
            held = cell.store.getRCSDDB(1, 1, CDO_PERM_SERVICE, out) && out.Def;
        });
        EXPECT_EQ(each.kept, held);
    }
}

TEST(RobotCalibrationTest, TheMeasurementCheckCountsTheUsablePointsOfTheVariant)
{
    CalibrationCell cell;
    CMRC points = Points(2);
    points.NormPose[0].CS = CS_OK;
    points.NormPose[1].CS = CS_OK;
    CMRC oneMissing = points;
    oneMissing.NormPose[1].CS = CS_NONE;
    const bool altUsable = points.countUsableAlt(false) > 0;
    const struct
    {
        int32_t variant;
        const CMRC& points;
        int32_t answer;
    } cases[] = {
        {3, points, 0},
        {3, oneMissing, DeviceRobotCalibration::RE_MEASUREMENT_INCOMPLETE},
        {4, points, altUsable ? DeviceRobotCalibration::RE_MEASUREMENT_INCOMPLETE : 0},
        {5, points, altUsable ? DeviceRobotCalibration::RE_MEASUREMENT_INCOMPLETE : 0},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.variant);
        EXPECT_EQ(each.answer, cell.device.checkMeasurement(CalibCmd(12, each.variant, 2, 2, 1, 1, 0, 0), each.points));
    }
}
}  // namespace
