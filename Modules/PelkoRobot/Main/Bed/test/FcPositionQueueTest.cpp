#include "ActionTestSupport.h"
#include "BedConfigMgrAct_ConfigFCEmission.h"
#include "BedConfigMgrAct_ProcessCalibJobReply.h"
#include "BedConfigResult.h"
#include "BedUnit.h"
#include "CalibJob.h"
#include "DefaultRackObject.h"
#include "DeviceBedConfigMgr.h"
#include "EventController.h"
#include "FcPositionQueue.h"
#include "FractionBedConfigurationSig.h"
#include "FractionConfigFeedBack.h"
#include "FunctionProcess.h"
#include "HwPayloadContainer.h"
#include "HwPayloadLocation.h"
#include "OSUtilProcessInfo.h"
#include "SignalHandle.h"
#include "StoreCell.h"
#include "TransactionLog.h"
#include "WashPortRack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What the fraction collector is told of the bed: how it may use a unit, the queued units and removals
// as they reach it and as the transaction log shows them, and the bed's limits at its announcement.
namespace
{
// What a collector took of one configuration signal.
struct Taken
{
    int32_t kind = 0;
    int32_t T = 0;
    int32_t R = 0;
    int32_t U = 0;
    std::string name;
    int32_t usedAs = 0;
    int32_t requestId = 0;
    double firstVolume = 0.0;
    size_t volumes = 0;
};

// A collector that takes count configuration signals, each within a bound, in the order they come.
class Collector
{
public:
    explicit Collector(size_t count)
        : process("FakeCollector", [this, count] {
              while (taken.size() < count)
              {
                  SignalHandle<FractionBedConfigurationSig> signal = ReceiveSignal<FractionBedConfigurationSig>(10000);
                  if (signal == nullptr)
                      return;
                  Taken one;
                  signal->getConfig(one.kind, one.T, one.R, one.U);
                  one.name = signal->name;
                  one.usedAs = signal->usedAs;
                  one.requestId = signal->requestId;
                  one.volumes = signal->volumes.size();
                  one.firstVolume = signal->volumes.empty() ? 0.0 : signal->volumes.front();
                  taken.push_back(one);
              }
          })
    {
    }
    int32_t Pid() const { return process.Pid(); }
    // What it took, once it took all or gave up.
    const std::vector<Taken>& Signals()
    {
        EXPECT_TRUE(WaitUntil([&] { return process.Finished(); }));
        return taken;
    }

private:
    std::vector<Taken> taken;
    FunctionProcess process;
};

TEST(FcPositionQueueTest, AUnitIsUsedAtAUserGridAlwaysAndOnABuiltInRackByItsFunctionalBits)
{
    const struct
    {
        int32_t T;
        int32_t gridType;
        int32_t usage;
    } cases[] = {
        {1, 0x00000003, 1},  {3, 0x00020000, 1},  {0, 0x00010000, 11}, {-1, 0x00010000, 11}, {0, 0x00020000, 12},
        {0, 0x00050000, 13}, {0, 0x00060000, 14}, {0, 0x00070000, 15}, {0, 0x01030000, 0},   {0, 0x00030000, 0},
        {0, 0x01000002, 0},  {-1, 0x01F00000, 0}, {-1, 0x00E00000, 0}, {0, 0x00000000, 0},   {4, 0x00000003, 0},
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.usage, FcPositionQueue::positionUsage(each.T, each.gridType))
            << "T=" << each.T << ", grid type " << std::hex << each.gridType;
}

TEST(FcPositionQueueTest, QueuedUnitsAndRemovalsReachTheCollectorInOrderWithTheirVolumes)
{
    WashPortRack washPort;
    ASSERT_EQ(0, washPort.configure(*DefaultRack("P5120-60415"), "P5120-60415"));
    washPort.commit();
    HwPayloadLocation* vessels = washPort.published()->findLocation(10);
    ASSERT_NE(nullptr, vessels);
    BedUnit& unit = *vessels->findUnit(1);
    unit.vessel(1, 1)->volume_ul = 12.5;
    ODF_PlateGrid single;
    single.grid_idx = -1;
    single.grid_num_points = ODF_Vector2I{1, 1};

    FcPositionQueue queue;
    queue.addUnit(0, 10, unit, 12);
    queue.removeContainer(2, 1);
    queue.removeDrawer(-1);
    queue.addUnit(-1, -1, "Invalid HW-State", single, 0);
    Collector collector(4);
    std::vector<std::string> texts;
    {
        FunctionProcess manager("FakeManager", [&] { texts = queue.sendTo(collector.Pid()); });
        EXPECT_TRUE(WaitUntil([&] { return manager.Finished(); }));
    }
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ((std::vector<std::string>{"add,unit,T=0,R=10,U=1,PUA=12,GT=16777218,NR=1,NC=4,V=2000", "del,cont,T=2,R=1,U=0",
                                        "del,draw,T=-1,R=0,U=0", "add,unit,T=-1,R=-1,U=-1,PUA=0,GT=1,NR=1,NC=1,V=0"}),
              texts);
    const std::vector<Taken>& taken = collector.Signals();
    ASSERT_EQ(4u, taken.size());
    EXPECT_EQ(FcPositionQueue::KIND_ADD_UNIT, taken[0].kind);
    EXPECT_EQ(unit.name, taken[0].name);
    EXPECT_EQ(12, taken[0].usedAs);
    EXPECT_EQ(4u, taken[0].volumes);
    EXPECT_DOUBLE_EQ(12.5, taken[0].firstVolume);
    EXPECT_EQ(-1, taken[0].requestId);
    EXPECT_EQ(FcPositionQueue::KIND_REMOVE_CONTAINER, taken[1].kind);
    EXPECT_EQ(2, taken[1].T);
    EXPECT_EQ(1, taken[1].R);
    EXPECT_EQ(FcPositionQueue::KIND_REMOVE_DRAWER, taken[2].kind);
    EXPECT_EQ(-1, taken[2].T);
    EXPECT_EQ("Invalid HW-State", taken[3].name);
    EXPECT_EQ(-1, taken[3].U);
    EXPECT_EQ(1u, taken[3].volumes);

    // What no collector can take is dropped with its texts.
    queue.removeDrawer(3);
    EXPECT_EQ(std::vector<std::string>{"del,draw,T=3,R=0,U=0"}, queue.drop());
    EXPECT_TRUE(queue.empty());
}

// The announced process, not the announcement's sender, is the collector: it is sent the empty
// configuration with the manager's host and the bed's limits at once.
TEST(FcPositionQueueTest, AnAnnouncedCollectorGetsTheHostAndTheBedsLimitsAtOnce)
{
    StoreCell cell({DeviceBedConfigMgr::getInstance()});
    DeviceBedConfigMgr& manager = *DeviceBedConfigMgr::getInstance();
    Collector collector(2);
    cell.InHost([&] { manager.sigHandler(new FractionConfigFeedBack(collector.Pid())); });
    const std::vector<Taken>& taken = collector.Signals();
    ASSERT_EQ(2u, taken.size());
    EXPECT_EQ(0, taken[0].kind);
    EXPECT_EQ(manager.getHostPid(), taken[0].requestId);
    EXPECT_EQ(FcPositionQueue::KIND_LIMITS, taken[1].kind);
    EXPECT_EQ(3, taken[1].T);
    EXPECT_EQ(3, taken[1].R);
}
// The wash port's places are offered once their calibration is known: a domain job carries the stamp of
// the location that asked for it, so its reply counts, unless the location was asked again since. The
// reply's job sends what it queued by an emission job of its own, the collector's or the calibration's.
TEST(FcPositionQueueTest, ALocationIsOfferedOnceTheReplyToItsOwnDomainRequestMeetsItsLevels)
{
    // With the core's event controller, which takes the manager's change events.
    StoreCell cell({DeviceBedConfigMgr::getInstance()}, true);
    TransactionLog log(cell);
    DeviceBedConfigMgr& manager = *DeviceBedConfigMgr::getInstance();
    // The announcement's two, the virtual positions' Home and the no-location unit, the waste.
    Collector collector(5);
    cell.InHost([&] {
        // The robot's core sends its bed and calibration events to the groups of mask 6.
        EventController::registerGroupSender(OSUtil::GetCurrentBlock(), 6);
        manager.sigHandler(new FractionConfigFeedBack(collector.Pid()));
        // The built-in racks from the default objects, as the program's start gives them.
        buildDefaultRackDefinitions();
        static_cast<OpSeqDeviceGeneric&>(manager).initPhase3(nullptr);
    });
    // The virtual positions' Home and the no-location unit, as INIT phase 6 sends them.
    auto* emission = new BedConfigMgrAct_ConfigFCEmission();
    const int32_t emissionId = emission->getActionId();
    EXPECT_EQ(0, ExecuteAndTakeBack(emission));
    EXPECT_EQ(1u, log.Until(emissionId, 2).size());
    CQL required;
    required.CQLMR = 3;
    required.CQLHC = 0;
    CQL reached;
    reached.CQLMR = reached.CQLHC = reached.CQLRCPE = 3;
    // The reply; each job logged with it, its own last, by its line and the head of its last detail line.
    std::vector<std::string> logged;
    const auto process = [&](std::unique_ptr<CalibJob> job) {
        auto* action = new BedConfigMgrAct_ProcessCalibJobReply(std::move(job));
        const int32_t id = action->getActionId();
        const int32_t reply = ExecuteAndTakeBack(action);
        logged.clear();
        for (const TransactionLog::Job& each : log.Until(id, 1))
            logged.push_back(each.line + (each.details.empty() ? "" : ":" + each.details.back().substr(0, 35)));
        return reply;
    };
    const auto query = [&](int32_t R, const ChangeId& stamp) {
        auto job = std::make_unique<CalibJob>(CalibCmd(CalibCmd::QUERY_CALIB_CQL, 0, 0, 2, 0, 1, 0, 0),
                                              DrawerContainerRef(0, R), 10.0, stamp);
        job->required = required;
        return process(std::move(job));
    };
    const auto domainReply = [&](int32_t R, const ChangeId& stamp) {
        auto job = std::make_unique<CalibJob>(CalibCmd(CalibCmd::REQUEST_CALIB_DOMAIN, 0, 0, -1, 0, 1, 0, 0),
                                              DrawerContainerRef(0, R), required, stamp);
        job->reached = reached;
        return process(std::move(job));
    };
    const std::string request = "CJDB: CalCmd=(Request calib domain,";
    const std::string requestEmission = "JOB_CALIB_JOBS_EMISSION,RA 0,RA_DONE:" + request;
    const std::string queryJob = "JOB_CALIB_JOB_REPLY_PROCESSING,RA 0,RA_DONE:CJDB: CalCmd=(Query calib CQL,SL=Do";
    // Needle-Wash: asked again after its request, the older reply does not count.
    const ChangeId first = ChangeId::fresh();
    EXPECT_EQ(0, query(2, first));
    EXPECT_EQ((std::vector<std::string>{requestEmission, queryJob}), logged);
    EXPECT_EQ(0, query(2, ChangeId::fresh()));
    EXPECT_EQ((std::vector<std::string>{requestEmission, queryJob}), logged);
    EXPECT_EQ(RE_NOT_CALIBRATED, domainReply(2, first));
    EXPECT_EQ((std::vector<std::string>{"JOB_CALIB_JOB_REPLY_PROCESSING,RE 99011,RE_NOT_CALIBRATED:" + request}), logged);
    // Waste: the reply to its own request makes it accessible and a position of the collector.
    const ChangeId asked = ChangeId::fresh();
    EXPECT_EQ(0, query(1, asked));
    EXPECT_EQ(0, domainReply(1, asked));
    EXPECT_EQ((std::vector<std::string>{"JOB_CONFIG_FC_EMISSION,RA 0,RA_DONE:add,unit,T=0,R=1,U=1,PUA=12,GT=1310",
                                        "JOB_CALIB_JOB_REPLY_PROCESSING,RA 0,RA_DONE:" + request}),
              logged);

    const std::vector<Taken>& taken = collector.Signals();
    ASSERT_EQ(5u, taken.size());
    EXPECT_EQ("Bed_HW_VirtualPositions[P5120-HomePos]_L1_U1", taken[2].name);
    EXPECT_EQ(11, taken[2].usedAs);
    EXPECT_EQ("Invalid HW-State", taken[3].name);
    EXPECT_EQ(FcPositionQueue::KIND_ADD_UNIT, taken[4].kind);
    EXPECT_EQ(0, taken[4].T);
    EXPECT_EQ(1, taken[4].R);
    EXPECT_EQ(12, taken[4].usedAs);
}
}  // namespace
