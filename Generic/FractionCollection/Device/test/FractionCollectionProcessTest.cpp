#include "AbortSignal.h"
#include "ActingAsProcess.h"
#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "DeviceFractionCollection.h"
#include "DiagTestReceiver.h"
#include "DisconnectSig.h"
#include "EventSignal.h"
#include "FileSystemTestRoot.h"
#include "FractionTrigger.h"
#include "FractionTriggerSignal.h"
#include "ManualTimers.h"
#include "TimeBaseInterrupt.h"
#include "TimeOverSignal.h"
#include "TimerServer.h"
#include "FractionBedConfigurationSig.h"
#include "FractionCollectionHWActivitySig.h"
#include "FractionCollectionHWReadySig.h"
#include "FractionCollectionPosition.h"
#include "FractionCollectionProcess.h"
#include "FractionCollectionTextSig.h"
#include "FractionDataConfigSig.h"
#include "FractionDelaySensorConfigSig.h"
#include "NVRAMHandler.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "ParElemKinds.h"
#include "ProcessTestSupport.h"
#include "CanSlaveValveSig.h"
#include "FCClusterBroadcastSig.h"
#include "FCClusterIncrementFractionCounterSig.h"
#include "FCClusterValveSetPositionSig.h"
#include "FCClusterRemoteSig.h"
#include "RawDataInfo.h"
#include "RawDataPointInfoSignal.h"
#include "RawDataPointSignal.h"
#include "RawDataTimeStamp.h"
#include "RawDataTimeStampSignal.h"
#include "RegisterForRemoteServiceSig.h"
#include "RemoteBrokerHarness.h"
#include "RemoteClientClosedSig.h"
#include "RemoteClientOpenSig.h"
#include "TimePatternSig.h"
#include "OSUtilClock.h"
#include "SyncSignal.h"
#include "FractionCollectionPurgeSig.h"
#include "PeakDet_2DataSig.h"
#include "PeakDet_2EventSig.h"
#include "RemoteActFlowCmdWrapperSig.h"
#include "RemoteActFlowEventSig.h"
#include "RepetitiveNotificationSignals.h"
#include "TotabSignal.h"
#include "RegisterNotReadyBitSig.h"
#include "RegisterStartFilterSig.h"
#include "RequestConnectSig.h"
#include "VersionInfo.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <tuple>

#include <algorithm>
#include <initializer_list>
#include <cstdio>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace
{
// A hosted core's block with its event controller, a diagnosis stand-in, a non-volatile-memory handler
// and the fraction-collection process, made under the block's init signal; and a hardware side that
// keeps what it is sent. The test plays the hardware side's sends.
class CollectionBlock
{
public:
    static constexpr int32_t HOSTED_CORE_TYPE = 7;

    CollectionBlock()
        : controller("FractionCollectionBlock",
                     [this](InitSignal& init) {
                         init.setPid("RemoteClientAdminProcess", admin.pid());
                         init.setPid("Remote", broker.pid());
                         init.setPid("RawDataManagerProcess", rawDataManager.pid());
                         init.setPid("RawDataTimerProcess", rawDataTimer.pid());
                         init.setPid("RepetitiveNotificationAdminProcess", repetitiveAdmin.pid());
                         configuration = std::make_unique<CoreConfiguration>("FractionCollectionCore");
                         configuration->SetType(HOSTED_CORE_TYPE);
                         VersionInfo::Init(VersionInfo::CORE_MAIN);
                         VersionInfo::SetRevision("01.00");
                         VersionInfo::SetBuildNo("0042");
                         NVRAMHandler::create();
                         process = std::make_unique<FractionCollectionProcess>();
                         process->Start();
                     }),
          diag(controller.id())
    {
        hardware.onSignal = [this](SigBase* signal) {
            std::lock_guard<std::mutex> guard(mutex);
            received.push_back(signal);
        };
        hardwareProcess = std::make_unique<ScopedProcess>(hardware, "FractionHardware", controller.id());
    }
    ~CollectionBlock()
    {
        hardwareProcess.reset();
        for (SigBase* left : received)
            left->free();
        controller.run([&] {
            process.reset();
            if (NVRAMHandler::exists())
                NVRAMHandler::destroy();
            VersionInfo::Deinit();
            configuration.reset();
        });
    }

    // Sends the signal to the collection process as the process pid of the block.
    void SendAs(int32_t pid, SigBase* signal)
    {
        controller.run([&] {
            ActingAsProcess acting(pid);
            OSUtil::Send(signal, process->GetPid());
        });
    }
    int32_t HardwarePid() const { return hardwareProcess->pid; }
    int32_t ProcessPid() const { return process->GetPid(); }
    size_t ReceivedCount()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return received.size();
    }
    // The device's text, asked for as the shell asks.
    std::string Text(FractionCollectionTextSig::Text text)
    {
        std::string answer = "no answer";
        controller.run([&] {
            SigBase* request = new FractionCollectionTextSig(text);
            if (OSUtil::SendSynchronousSignal(request, process->GetPid(), nullptr, 5000) == OSUtil::SYNC_RETURNED)
            {
                answer = static_cast<FractionCollectionTextSig*>(request)->getAnswer();
                request->free();
            }
        });
        return answer;
    }
    // The rows of the request log without the clock-time column and the header.
    std::vector<std::string> SigRows()
    {
        std::vector<std::string> rows;
        for (const std::string& row : diag.entries("FC_HWIF_Sigs"))
            if (row.rfind("SecsSince1970", 0) != 0)
                rows.push_back(row.substr(row.find(',') + 1));
        return rows;
    }
    // Waits until the process has handled everything sent to it before, and the stand-ins have taken
    // what it sent them meanwhile.
    void Settle()
    {
        (void)Text(FractionCollectionTextSig::CLUSTER);
        for (KeepingPeer* peer : {&admin, &broker, &rawDataManager, &rawDataTimer, &repetitiveAdmin})
            EXPECT_TRUE(peer->drain());
    }

    // The non-volatile memory's files.
    FileSystemTestRoot root;
    // The block's remote-client administration and remote broker, which keep what they are sent.
    KeepingPeer admin{"RemoteClientAdminProcess"};
    KeepingPeer broker{"Remote"};
    // The raw-data manager and timer.
    KeepingPeer rawDataManager{"RawDataManagerProcess"};
    KeepingPeer rawDataTimer{"RawDataTimerProcess"};
    // The repetitive-notification administration, which takes the flow in effect.
    KeepingPeer repetitiveAdmin{"RepetitiveNotificationAdminProcess"};
    // Made by the controller block's construction, so declared before it.
    std::unique_ptr<CoreConfiguration> configuration;
    std::unique_ptr<FractionCollectionProcess> process;
    ControllerBlock controller;
    DiagTestReceiver diag;

private:
    RecordingProcess hardware;
    std::unique_ptr<ScopedProcess> hardwareProcess;
    std::mutex mutex;
    std::vector<SigBase*> received;
};

// The recorded events once each wanted one has come: the recorder takes them on its own thread, after
// the process that sent them may have answered.
std::vector<std::string> EventsOnceCome(CollectionBlock& block, std::initializer_list<const char*> wanted)
{
    std::vector<std::string> events;
    EXPECT_TRUE(WaitUntil([&] {
        events = block.controller.events().Entries();
        return std::all_of(wanted.begin(), wanted.end(), [&](const char* event) {
            return std::find(events.begin(), events.end(), event) != events.end();
        });
    })) << ::testing::PrintToString(events);
    return events;
}

std::string Row(int32_t type, int32_t action, int32_t pid, int32_t sigId, const std::string& reply)
{
    return std::to_string(type) + "," + std::to_string(action) + "," + std::to_string(pid) + "," +
           std::to_string(sigId) + "," + reply;
}

// The hardware side takes the unclustered collector's start-up report of its activity and answers it.
void AnswerStartUpActivity(CollectionBlock& block)
{
    ASSERT_TRUE(WaitUntil([&] { return block.ReceivedCount() == 1; }));
    block.SendAs(block.HardwarePid(), new FractionCollectionHWActivitySig(2, 0.0));
    block.Settle();
}

TEST(FractionCollectionProcessTest, TheHardwaresConfigurationWaitsForPhaseSixAndIsThenTakenInArrivalOrder)
{
    CollectionBlock block;
    block.controller.runPhases(5);
    auto* delay = new FractionDelaySensorConfigSig(12.5, 40.0, 0.8, 3);
    // A report's reply 1 is logged by its number.
    delay->setReply(1);
    auto* data = new FractionDataConfigSig(200);
    auto* ready = new FractionCollectionHWReadySig(1);
    const std::vector<std::string> expected = {Row(9, 3, block.HardwarePid(), delay->getSigId(), "RE 1"),
                                               Row(10, 3, block.HardwarePid(), data->getSigId(), "DONE"),
                                               Row(11, 3, block.HardwarePid(), ready->getSigId(), "DONE")};
    for (SigBase* signal : std::vector<SigBase*>{delay, data, ready})
        block.SendAs(block.HardwarePid(), signal);
    // Another signal overtakes them: the held classes wait in the queue.
    block.Settle();
    // Only the start-up report of the collector's activity, queued until the hardware side is known.
    const std::vector<std::string> before = block.SigRows();
    ASSERT_EQ(1u, before.size());
    EXPECT_TRUE(before[0].starts_with("5,1,-1,")) << before[0];
    block.controller.runPhase(6);
    block.Settle();
    std::vector<std::string> rows = block.SigRows();
    ASSERT_EQ(5u, rows.size());
    EXPECT_EQ(expected, std::vector<std::string>(rows.begin() + 1, rows.begin() + 4));
    EXPECT_TRUE(rows[4].starts_with("5,2," + std::to_string(block.HardwarePid()) + ",")) << rows[4];
    DeviceFractionCollection& device = *block.process->getDevice();
    EXPECT_DOUBLE_EQ(12.5, device.getDeadVolumeSensorToValve());
    EXPECT_DOUBLE_EQ(40.0, device.getDeadVolumeValveToTip());
    EXPECT_DOUBLE_EQ(0.8, device.getCancelAdvance());
    EXPECT_TRUE(device.isRinsingPossible());
    EXPECT_TRUE(device.isPurgePossible());
    EXPECT_EQ(200, device.getRawDataSource(0));
    EXPECT_EQ(202, device.getRawDataSource(2));
    EXPECT_EQ(block.HardwarePid(), device.getHWInterface().getHWPid());
    EXPECT_TRUE(device.isStarted());
    // The hardware side and the bed-configuration partner are learnt from their first reports only.
    const int32_t stranger = block.ProcessPid() + 1000;
    block.SendAs(stranger, new FractionDataConfigSig(300));
    block.SendAs(block.HardwarePid(), new FractionBedConfigurationSig(1));
    block.SendAs(stranger, new FractionBedConfigurationSig(2));
    block.Settle();
    EXPECT_EQ(block.HardwarePid(), device.getHWInterface().getHWPid());
    EXPECT_EQ(block.HardwarePid(), device.getHWInterface().getConfigPartnerPid());
    EXPECT_EQ(300, device.getRawDataSource(0));
    // A hosted core keeps one reserved and one forbidden list block.
    EXPECT_EQ(1u, device.getReservedBlocks().size());
    EXPECT_EQ(1u, device.getForbiddenBlocks().size());
}

TEST(FractionCollectionProcessTest, AnActivitySignalOfTheProcessIsARequestAndOneOfTheHardwareIsItsAnswer)
{
    CollectionBlock block;
    block.controller.runPhases(6);
    block.SendAs(block.HardwarePid(), new FractionCollectionHWReadySig(1));
    AnswerStartUpActivity(block);
    const size_t first = block.SigRows().size();
    auto* request = new FractionCollectionHWActivitySig(1, 0.0);
    const int32_t requestId = request->getSigId();
    block.SendAs(block.ProcessPid(), request);
    EXPECT_TRUE(WaitUntil([&] { return block.ReceivedCount() == 2; }));
    auto* answer = new FractionCollectionHWActivitySig(2, 0.0);
    const int32_t answerId = answer->getSigId();
    block.SendAs(block.HardwarePid(), answer);
    block.Settle();
    std::vector<std::string> rows = block.SigRows();
    ASSERT_EQ(first + 3, rows.size());
    EXPECT_EQ(Row(5, 1, -1, requestId, ""), rows[first]);
    EXPECT_EQ(Row(5, 2, block.HardwarePid(), requestId, ""), rows[first + 1]);
    EXPECT_EQ(Row(5, 3, block.HardwarePid(), answerId, "DONE"), rows[first + 2]);
    EXPECT_EQ(0, block.process->getDevice()->getHWInterface().getOutstandingSigId());
}

TEST(FractionCollectionProcessTest, AnAbortPushesItsTriggersAndHoldsTheRequestsUntilItIsDone)
{
    CollectionBlock block;
    block.controller.runPhases(6);
    block.SendAs(block.HardwarePid(), new FractionCollectionHWReadySig(1));
    AnswerStartUpActivity(block);
    // The triggers go into the list, for the device's next tick.
    const auto pushed = [&](const std::string& type) {
        const std::vector<std::string> rows = block.diag.entries("FC_PushPopTriggers");
        return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) {
            return std::regex_search(row, std::regex("^1,[0-9]+," + type + ","));
        });
    };
    block.SendAs(block.HardwarePid(), new AbortBegin());
    block.SendAs(block.ProcessPid(), new FractionCollectionHWActivitySig(2, 0.0));
    block.Settle();
    EXPECT_EQ(1u, block.ReceivedCount());
    EXPECT_TRUE(pushed("TRIG_TYPE_ON_ABORT_BEGIN"));
    block.SendAs(block.HardwarePid(), new AbortDone());
    EXPECT_TRUE(WaitUntil([&] { return block.ReceivedCount() == 2; }));
    EXPECT_TRUE(pushed("TRIG_TYPE_ON_ABORT_DONE"));
}

TEST(FractionCollectionProcessTest, AMasterConnectingToFCClusterMakesTheCollectorItsSlaveUntilItsConnectionCloses)
{
    CollectionBlock block;
    block.controller.runPhases(6);
    const int32_t broker = block.HardwarePid();
    block.SendAs(broker, new RequestConnectSig(0x8042, "P5160K:DEAAB00001", "PeakDetection"));
    block.SendAs(broker, new RequestConnectSig(0x8043, "P5160K:DEAAB00001", "FC_Cluster"));
    block.SendAs(broker, new RequestConnectSig(0x8044, "P5160K:DEAAB00003", "FC_Cluster"));
    block.Settle();
    const std::string joined = block.Text(FractionCollectionTextSig::CLUSTER);
    EXPECT_NE(std::string::npos, joined.find("FC-Cluster: being SLAVE  #0, in-active\n(mMyClusterMemberNumber: 0, "
                                             "mActiveClusterMember: -2)\n   P5160K:DEAAB00001\n"))
        << joined;
    // Another connection closing leaves the slave in the cluster; its master's ends it.
    block.SendAs(broker, new DisconnectSig(0x8044));
    block.Settle();
    EXPECT_NE(std::string::npos, block.Text(FractionCollectionTextSig::CLUSTER).find("being SLAVE"));
    block.SendAs(broker, new DisconnectSig(0x8043));
    block.Settle();
    EXPECT_NE(std::string::npos, block.Text(FractionCollectionTextSig::CLUSTER).find("FC-Cluster: un-clustered"));
}

TEST(FractionCollectionProcessTest, TheTextsBeginWithTheIdentificationAndAFreshListIsEmpty)
{
    CollectionBlock block;
    const std::string before = block.Text(FractionCollectionTextSig::TRIGGER_LIST);
    EXPECT_EQ("; PID: 0xffffffff\nFractionTriggerMap( ExecuteTriggers ): is empty!", before);
    block.controller.runPhases(1);
    const std::string after = block.Text(FractionCollectionTextSig::TRIGGER_LIST);
    char pid[16];
    snprintf(pid, sizeof pid, "%08x", static_cast<uint32_t>(block.ProcessPid()));
    EXPECT_NE(std::string::npos, after.find(std::string("; PID: 0x") + pid + "\n")) << after;
    EXPECT_EQ("ReservedPositions\nForbiddenPositions", block.Text(FractionCollectionTextSig::FORBIDDEN_POSITIONS));
}

TEST(FractionCollectionProcessTest, ASecondRegistrationWithAnotherBitAndASecondInstanceAreReported)
{
    PanicRecorder panics;
    {
        CollectionBlock block;
        block.controller.runPhases(2);
        for (int32_t bit : {9, 9, 10})
            block.SendAs(block.HardwarePid(), new RegisterNotReadyBitSig(bit));
        for (int32_t bit : {9, 9, 11})
            block.SendAs(block.HardwarePid(), new RegisterStartFilterSig(38002, 38002, bit));
        // Event 102 reaches the process and changes nothing.
        block.SendAs(block.HardwarePid(), new EventSignal('x', 102, 0, 0, false));
        block.Settle();
        block.controller.run([] { FractionCollectionProcess second; });
    }
    const std::vector<std::string> texts = panics.Texts();
    for (const char* text :
         {"FractionCollectionProcess::sigHandler( RegisterNotReadyBitSig * ): second call with differnt NotReadyBit: 9 "
          "(1 <--> 2) 10",
          "FractionCollectionProcess::sigHandler( RegisterStartFilterSig * ): second call with differnt StartFilterBit: "
          "9 (1 <--> 2) 11",
          "FractionCollectionProcess(): second instance within this block!",
          "~FractionCollectionProcess(): NO instance within this block!"})
        EXPECT_EQ(1, std::count(texts.begin(), texts.end(), text)) << text;
}

TEST(FractionCollectionProcessTest, PhaseTwoMakesTheDevicesBuffersWithTheirFormatsAndHeaderLines)
{
    CollectionBlock block;
    block.controller.runPhases(2);
    block.Settle();
    struct Case
    {
        const char* name;
        int32_t lines;
        const char* format;
        const char* header;
    };
    const char* dataFormat = "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%s,%2.3f,%2.3f,%2.3f,%2.3f,%2.3f,%2.3f,%2.3f,%2.3f,%2.3f,"
                             "%2.3f%s";
    const char* dataHeader = "SecsSince1970,RecNum,AnaId,RunId,EventNo,FracNum,Pos(5),Reason,TrigSrcType,TrigSrc,Vol,"
                             "Begin(3),End(3),TrueEnd(3),extTrigSrc";
    const Case cases[] = {
        {"FC_ExecutedTriggers", 100, "%d,%s,%6.3f,%6.3f,%6.3f,%6.3f",
         "SecsSince1970, trigNum, trigType, runTime, dueTime, dueVol, duePow"},
        {"FC_RemotePeakDetTrigger", 100, "%s,%s,%d,%d,%d,%d",
         "SecsSince1970, detector, type, signalId, event, ev_time, run_time"},
        {"FC_RemoteGPIOTrigger", 100, "%d,%d,%d", "SecsSince1970, source, event, run_time"},
        {"FC_CollectionState", 300, "%d", "SecsSince1970, collState"},
        {"FC_CombineExtTrigSrcs", 300, "%s", "SecsSince1970, mode flags result (prev state)"},
        {"FC_Positions", 200, "%d,%s,%s,%d,%d,%d,%d,%d,%d,%d",
         "SecsSince1970, AnaId, calcFirst/calcNext/set, trigType, error, tray, rack, unit, row, col, usedAs"},
        {"FC_FractionDataFile", 100, dataFormat, dataHeader},
        {"FC_FractionEvents", 100, dataFormat, dataHeader},
        {"FC_PushPopTriggers", 300, "%d,%d,%s,%d,%.3f", "SecsSince1970,pushPop,trigNum,trigType,delayMode,delay"},
        {"FC_ParkedTriggers", 100, "%d,%d,%s,%d,%.3f", "SecsSince1970,pushPop,trigNum,trigType,delayMode,delay"},
        {"FC_RinseProgram", 100, "%d,%d,%.3f,%.3f", "SecsSince1970,reason,repititions,open-time,close-time"},
        {"FC_RinseNeedleDataFile", 100, "%d,%d,%d,%2.3f,%2.3f,%d,%d,%d,%2.3f,%2.3f,%2.3f",
         "SecsSince1970,RecNum,AnaId,RunId,Begin,End,Mode,Aborted,Repetitions,OpenTime,CloseTime,Flow"},
        {"FC_BoF_EoF", 100, "%d,%6.3f", "SecsSince1970, BoF/EoF, runTime"},
        {"FC_HWIF_Sigs", 200, "%6.3f,%d,%d,%d,%d,%s", "SecsSince1970, runTime, sigType, action, Pid, SigId[, reply]"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.name);
        const DiagTestReceiver::BufferRegistration registration = block.diag.registration(each.name);
        EXPECT_EQ(each.format, registration.format);
        EXPECT_EQ(each.lines, registration.lines);
        EXPECT_EQ(each.header, registration.header);
        const std::vector<std::string> rows = block.diag.entries(each.name);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(each.header, rows.front());
    }

    // The list of triggers to execute writes its rows into its buffer.
    block.SendAs(block.HardwarePid(), new AbortBegin());
    block.Settle();
    const std::vector<std::string> rows = block.diag.entries("FC_PushPopTriggers");
    ASSERT_EQ(2u, rows.size());
    EXPECT_TRUE(std::regex_match(rows[1], std::regex("1,[0-9]+,TRIG_TYPE_ON_ABORT_BEGIN,0,0\\.000"))) << rows[1];
}
}  // namespace

TEST(FractionCollectionProcessTest, ABedConfigurationBuildsTheTableAndTheHomePositionMakesTheCollectorReady)
{
    CollectionBlock block;
    block.controller.runPhases(6);
    block.Settle();
    const auto readyEvents = [&] {
        const std::vector<std::string> entries = block.controller.events().Entries();
        return std::count_if(entries.begin(), entries.end(),
                             [](const std::string& entry) { return entry.find("4872,") != std::string::npos; });
    };
    ODF_PlateGrid grid;
    grid.grid_idx = 2;
    grid.grid_num_points = ODF_Vector2I{3, 2};
    grid.volume = 500.0;
    auto* unit = new FractionBedConfigurationSig(15, grid, "Rack A", 1, 1, FractionCollectionPosition::NORMAL_POS);
    unit->setVolumeAt(2, 3, 75.0);
    block.SendAs(block.HardwarePid(), unit);
    block.Settle();
    const std::string tray = block.Text(FractionCollectionTextSig::TRAY_CONFIGURATION);
    EXPECT_NE(std::string::npos,
              tray.find("DeviceFractionCollection: print Tray configuration:\ntray #1\nrack #1 on tray #1\nRack A --> "
                        "tray #1, rack #1, unit #2: rows 2  cols 3  maxFillVolumeUnitDef 500.000ul, isWellPlate\n"))
        << tray;
    EXPECT_EQ(0, readyEvents());

    ODF_PlateGrid home;
    home.grid_idx = 1;
    home.grid_num_points = ODF_Vector2I{1, 1};
    block.SendAs(block.HardwarePid(),
                 new FractionBedConfigurationSig(15, home, "Home", 9, 1, FractionCollectionPosition::HOME_POS));
    EXPECT_TRUE(WaitUntil([&] { return readyEvents() == 1; })) << ::testing::PrintToString(block.controller.events().Entries());
    const std::string positions = block.Text(FractionCollectionTextSig::INTERNAL_POSITIONS);
    EXPECT_NE(std::string::npos,
              positions.find("HOME pos:         T=9,R=1,U=1,R=1,C=1, CurrentFillVolume: 0.000ul, used as HOME_POS\n"))
        << positions;
    EXPECT_DOUBLE_EQ(75.0, block.process->getDevice()->getVolumePosition(
                               FractionCollectionPosition(1, 1, 2, 2, 3, FractionCollectionPosition::NORMAL_POS)));
}

// The bed takes a rack away before it brings it back with its fill states: the tray change is seen on
// the unit as it comes in, so a unit that holds liquid is reported and an empty one is not.
TEST(FractionCollectionProcessTest, AUnitThatComesInHoldingLiquidIsReportedAsATrayChange)
{
    CollectionBlock block;
    block.controller.runPhases(6);
    block.Settle();
    const auto unit = [&](int32_t index, double volume) {
        ODF_PlateGrid grid;
        grid.grid_idx = index;
        grid.grid_num_points = ODF_Vector2I{3, 2};
        grid.volume = 500.0;
        auto* signal = new FractionBedConfigurationSig(15, grid, "Rack A", 1, 1, FractionCollectionPosition::NORMAL_POS);
        if (volume != 0.0)
            signal->setVolumeAt(2, 3, volume);
        block.SendAs(block.HardwarePid(), signal);
    };
    unit(1, 0.0);
    unit(2, 75.0);
    const std::vector<std::string> events = EventsOnceCome(block, {"V4767,101020000"});
    EXPECT_EQ(events.end(), std::find(events.begin(), events.end(), "V4767,101010000"))
        << ::testing::PrintToString(events);
}

namespace
{
// The administration's set-up request of a client: service, server and index.
TotabSignal* SetupRequest(const std::string& service, const std::string& server, int32_t index)
{
    auto* command = new TotabSignal(17000);
    auto head = std::make_unique<ParElemStr>(service.c_str(), ParElem::DIR_INOUT, false, 1, false);
    auto second = std::make_unique<ParElemStr>(server.c_str(), ParElem::DIR_INOUT, false, 1, false);
    second->setNext(std::make_unique<ParElemInt>(index, ParElem::DIR_INOUT, true, 1, false));
    head->setNext(std::move(second));
    command->setArgList(std::move(head));
    return command;
}

// The cluster events the broker was given for one socket, as "event:param1".
std::vector<std::string> EventsTo(KeepingPeer& broker, uint16_t rsid)
{
    std::vector<std::string> events;
    for (FCClusterRemoteSig* signal : broker.all<FCClusterRemoteSig>())
    {
        if (signal->rsid != rsid)
            continue;
        int32_t event = 0;
        int32_t param1 = 0;
        signal->getEvent(event, param1);
        events.push_back(std::to_string(event) + ":" + std::to_string(param1));
    }
    return events;
}
}  // namespace

TEST(FractionCollectionProcessTest, TheAdministrationsSetUpOfAnFCClusterClientMakesAMasterOfItsOpenedServers)
{
    CollectionBlock block;
    block.controller.runPhases(6);
    // One registration of the seven services, each kept in non-volatile memory (the signal gives them
    // back in name order): change event and the number of servers.
    RegisterForRemoteServiceSig* registration = block.admin.waitFor<RegisterForRemoteServiceSig>();
    ASSERT_NE(nullptr, registration);
    const std::vector<std::tuple<std::string, int32_t, int32_t>> services = {
        {"ActualFlow", 3518, 1},    {"CanSlaveValve", 3515, 1},   {"DqnValvePos", 3529, 1}, {"FC_Cluster", 3513, 5},
        {"PeakDetection", 3511, 4}, {"PeakDetection_2", 3511, 4}, {"ValvePath", 3516, 1},
    };
    for (const auto& [name, changeEvent, maxServers] : services)
    {
        const RegisterForRemoteServiceSig::Service service = registration->takeNextService();
        EXPECT_EQ(name, service.name);
        EXPECT_EQ(changeEvent, service.registration.changeEvent) << name;
        EXPECT_TRUE(service.registration.useNVRam) << name;
        EXPECT_EQ(maxServers, service.registration.maxServers) << name;
        EXPECT_FALSE(service.registration.autoConnectAllowed) << name;
    }
    EXPECT_TRUE(registration->takeNextService().name.empty());

    // The answers come back to the administration in the order of the requests; the service name in
    // any letter case.
    const int32_t admin = block.admin.pid();
    block.SendAs(admin, SetupRequest("FC_Cluster", "P5160K:DEAAB00002", 6));
    block.SendAs(admin, SetupRequest("fc_cluster", "P5160K:DEAAB00002", 2));
    block.SendAs(admin, SetupRequest("FC_Cluster", "P5160K:DEAAB00003", 3));
    for (const auto& [index, reply] : std::vector<std::pair<size_t, int32_t>>{{0, 3635}, {1, 0}, {2, 0}})
    {
        TotabSignal* answer = block.admin.waitFor<TotabSignal>(index);
        ASSERT_NE(nullptr, answer) << index;
        EXPECT_EQ(reply, answer->getReplyCode()) << index;
    }
    const int32_t broker = block.broker.pid();
    block.SendAs(admin, new RemoteClientOpenSig("FC_Cluster", "P5160K:DEAAB00002", 2, 0x8051, broker));
    block.SendAs(admin, new RemoteClientOpenSig("FC_Cluster", "P5160K:DEAAB00003", 3, 0x8052, broker));
    block.Settle();
    const std::string master = block.Text(FractionCollectionTextSig::CLUSTER);
    EXPECT_NE(std::string::npos,
              master.find("FC-Cluster: being MASTER #1, active is ME\n(mMyClusterMemberNumber: 1, mActiveClusterMember: "
                          "1)\n"))
        << master;
    EXPECT_NE(std::string::npos, master.find("P5160K:DEAAB00002\n      used as slave of FC_Cluster,  #2  in-active"))
        << master;
    EXPECT_NE(std::string::npos, master.find("P5160K:DEAAB00003\n      used as slave of FC_Cluster,  #3  in-active"))
        << master;
    // Each new member learns its number, the activity and the master's recovery state; the first one
    // hears the recovery state again when the second joins. The broker takes them on its own thread.
    EXPECT_TRUE(WaitUntil(
        [&] { return EventsTo(block.broker, 0x8051).size() >= 5 && EventsTo(block.broker, 0x8052).size() >= 3; }));
    EXPECT_EQ((std::vector<std::string>{"2:2", "0:1", "8:0", "0:1", "8:0"}), EventsTo(block.broker, 0x8051));
    EXPECT_EQ((std::vector<std::string>{"2:3", "0:1", "8:0"}), EventsTo(block.broker, 0x8052));

    // A member's connection closing removes that member; an unknown one changes nothing; no server left
    // ends the cluster.
    block.SendAs(admin, new RemoteClientClosedSig("FC_Cluster", 0x8051));
    block.SendAs(admin, new RemoteClientClosedSig("FC_Cluster", 0x9999));
    block.Settle();
    const std::string left = block.Text(FractionCollectionTextSig::CLUSTER);
    EXPECT_EQ(std::string::npos, left.find("DEAAB00002")) << left;
    EXPECT_NE(std::string::npos, left.find("#3  in-active")) << left;
    block.SendAs(admin, new RemoteClientClosedSig("FC_Cluster", 0x8052));
    block.SendAs(admin, new RemoteClientClosedSig("FC_Cluster", 0));
    block.Settle();
    EXPECT_NE(std::string::npos, block.Text(FractionCollectionTextSig::CLUSTER).find("FC-Cluster: un-clustered"));
}

TEST(FractionCollectionProcessTest, BroadcastsSetTheCounterAndInARunAskAnActiveRecoveryCollectorForItsTriggers)
{
    CollectionBlock block;
    block.controller.runPhases(6);
    // A slave that its master made the active recovery collector.
    const int32_t broker = block.broker.pid();
    block.SendAs(broker, new RequestConnectSig(0x8043, "P5160K:DEAAB00001", "FC_Cluster"));
    for (const auto& [event, param1] : std::vector<std::pair<int32_t, int32_t>>{{2, 2}, {7, 0}, {1, 2}})
    {
        auto* signal = new FCClusterRemoteSig();
        signal->setEvent(event, param1);
        block.SendAs(broker, signal);
    }
    block.Settle();
    DeviceFractionCollection& device = *block.process->getDevice();
    ASSERT_TRUE(device.getCluster().isRecoveryFractionCollector());
    ASSERT_TRUE(device.getCluster().isActive());
    const auto triggers = [&] { return block.Text(FractionCollectionTextSig::TRIGGER_LIST); };
    const auto count = [](const std::string& text, const std::string& part) {
        size_t found = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            ++found;
        return found;
    };

    // Out of a run the triggers are not kept; the counter travels as unsigned 16 bits.
    block.SendAs(broker, new FCClusterBroadcastSig(2, 1));
    block.SendAs(broker, new FCClusterBroadcastSig(1, 40000));
    block.Settle();
    EXPECT_EQ(40000, device.getFractionCounter());
    EXPECT_EQ(0u, count(triggers(), "TRIG_TYPE_RECOVER_"));

    device.setInRun(true);
    struct Case
    {
        int16_t event;
        uint16_t value;
        const char* trigger;
    };
    const Case cases[] = {
        {2, 1, "TRIG_TYPE_RECOVER_BEGIN"},
        // An end that does not begin recovery, and an unknown event, make none.
        {2, 0, nullptr},
        {3, 1, nullptr},
        {1, 7, "TRIG_TYPE_RECOVER_END"},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.event);
        const std::string before = triggers();
        block.SendAs(broker, new FCClusterBroadcastSig(each.event, each.value));
        block.Settle();
        const std::string after = triggers();
        if (each.trigger == nullptr)
            EXPECT_EQ(count(before, "TRIG_TYPE_RECOVER_"), count(after, "TRIG_TYPE_RECOVER_")) << after;
        else
            EXPECT_EQ(count(before, each.trigger) + 1, count(after, each.trigger)) << after;
    }
    EXPECT_EQ(7, device.getFractionCounter());
}

// The cluster's local signals: a counter taken over as it is, and a valve position that goes to the first
// "CanSlaveValve" server only, and nowhere while none is connected.
TEST(FractionCollectionProcessTest, TheClusterSetsTheCounterAndSwitchesTheFirstCanSlaveValveServer)
{
    CollectionBlock block;
    block.controller.runPhases(6);
    const int32_t admin = block.admin.pid();
    const int32_t broker = block.broker.pid();
    DeviceFractionCollection& device = *block.process->getDevice();
    const auto positions = [&] {
        std::vector<std::pair<uint16_t, int32_t>> sent;
        for (CanSlaveValveCommandSig* command : block.broker.all<CanSlaveValveCommandSig>())
            if (command->getCode() == CanSlaveValveCommandSig::RS_CS_VALVE_POS)
                sent.emplace_back(command->rsid, command->getParameter());
        return sent;
    };

    for (int32_t counter : {12, 0, 70000})
    {
        block.SendAs(admin, new FCClusterIncrementFractionCounterSig(counter));
        block.Settle();
        EXPECT_EQ(counter, device.getFractionCounter());
    }

    block.SendAs(admin, new FCClusterValveSetPositionSig(4));
    block.Settle();
    EXPECT_TRUE(positions().empty());
    // A path valve is no "CanSlaveValve" server; the connection opened after it is the one switched.
    block.SendAs(admin, new RemoteClientOpenSig("ValvePath", "P5160K:DEAAB00007", 1, 0x8062, broker));
    block.SendAs(admin, new RemoteClientOpenSig("CanSlaveValve", "P5160K:DEAAB00008", 1, 0x8063, broker));
    block.Settle();
    const size_t before = positions().size();
    block.SendAs(admin, new FCClusterValveSetPositionSig(4));
    ASSERT_TRUE(WaitUntil([&] { return positions().size() == before + 1; }));
    EXPECT_EQ((std::pair<uint16_t, int32_t>{0x8063, 4}), positions().back());
}

TEST(FractionCollectionProcessTest, TheTestRecordWaitsForItsStampAndIsThenWrittenToTheFractionDataSource)
{
    CollectionBlock block;
    block.controller.runPhases(6);
    block.SendAs(block.HardwarePid(), new FractionDataConfigSig(200));
    EXPECT_EQ(" ... done!", block.Text(FractionCollectionTextSig::FRACTION_DATA_POINT));
    EXPECT_EQ(1, block.process->getDevice()->incompleteFractionRecords());
    RawDataTimeStampSignal* request = block.rawDataTimer.waitFor<RawDataTimeStampSignal>();
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(block.ProcessPid(), request->GetForwardPid());
    auto* stamped = static_cast<RawDataTimeStampSignal*>(block.rawDataTimer.take(request));
    auto stamp = std::make_unique<RawDataTimeStamp>();
    stamp->SetTicks(4242);
    stamped->SetTimeStamp(std::move(stamp));
    block.SendAs(block.rawDataTimer.pid(), stamped);
    // The three sources by name as the configuration gave their numbers, the source's structure before
    // its first point, then the point.
    RawDataPointSignal* points = block.rawDataManager.waitFor<RawDataPointSignal>();
    ASSERT_NE(nullptr, points);
    std::vector<std::string> described;
    for (RawDataPointInfoSignal* info : block.rawDataManager.all<RawDataPointInfoSignal>())
    {
        std::unique_ptr<RawDataItem> item = info->TakeInfo();
        const auto* description = dynamic_cast<const RawDataInfo*>(item.get());
        ASSERT_NE(nullptr, description);
        described.push_back(std::to_string(description->GetSourceNumber()) + " " +
                            (description->IsNameSet() ? description->GetName() : std::string("-")));
    }
    EXPECT_EQ((std::vector<std::string>{"200 FractionData", "201 FractionEvents", "202 RinseNeedleData", "200 -"}),
              described);
    EXPECT_EQ(200, points->TakeFirstItem()->GetSourceNumber());
    block.Settle();
    EXPECT_EQ(0, block.process->getDevice()->incompleteFractionRecords());
    const std::vector<std::string> lines = block.diag.entries("FC_FractionDataFile");
    ASSERT_EQ(2u, lines.size());
    EXPECT_NE(std::string::npos,
              lines[1].find(",23,23,0,42,1,2,3,4,5,0,99,,43.567,12.345,12.345,0.000,15.123,15.123,0.000,0.000,0.000,"
                            "0.000,extTrigSrcDummy1,2,1234.000,ext_Trig_Src_Dummy_2,3,1345.000"))
        << lines[1];
}

TEST(FractionCollectionProcessTest, EachTickOfTheDeviceExecutesTheDueTriggersAndARunStartCombinesTheSources)
{
    ManualTimers timers;
    CollectionBlock block;
    block.controller.runPhases(6);
    block.Settle();
    std::vector<ManualTimers::Timer> set = timers.Timers();
    const auto tick = std::find_if(set.begin(), set.end(), [](const ManualTimers::Timer& timer) {
        return timer.timeMs == DeviceFractionCollection::TIMER_PERIOD_MS && timer.consumer != nullptr;
    });
    ASSERT_NE(set.end(), tick);
    block.SendAs(block.HardwarePid(), new FractionTriggerSignal(new FractionTrigger(36, 0.0, 0.0, 0.0, 0, 0.0, false)));
    block.SendAs(block.HardwarePid(),
                 new FractionTriggerSignal(new FractionTrigger(FractionTrigger::TRIG_TYPE_TIME_NEXT, 1.0e6, 0.0, 0.0, 0,
                                                               0.0, false)));
    block.Settle();
    auto* expiry = new TimeOverSignal(0, tick->handle, tick->timeMs, 1);
    expiry->setConsumer(tick->consumer);
    block.SendAs(block.ProcessPid(), expiry);
    block.Settle();
    const std::vector<std::string> executed = block.diag.entries("FC_ExecutedTriggers");
    ASSERT_EQ(2u, executed.size());
    EXPECT_NE(std::string::npos, executed[1].find(",TRIG_TYPE_START_RUN,")) << executed[1];
    // With no source on the combined state is 0.
    const std::vector<std::string> combined = block.diag.entries("FC_CombineExtTrigSrcs");
    ASSERT_EQ(2u, combined.size());
    EXPECT_NE(std::string::npos, combined[1].find("OR     - - - - x x x x inPeak: 0 outPeak: 0 >> newState 0 currState 0"))
        << combined[1];
    // The slice far ahead waits.
    EXPECT_NE(std::string::npos, block.Text(FractionCollectionTextSig::TRIGGER_LIST).find("TRIG_TYPE_TIME_NEXT"));
}

namespace
{
// A command of the device with a text and an integer argument (FRACCOL:PEAKDETn).
TotabSignal* TextAndNumber(int32_t token, const std::string& text, int32_t value)
{
    auto* command = new TotabSignal(token);
    auto head = std::make_unique<ParElemStr>(text.c_str(), ParElem::DIR_INOUT, false, 1, false);
    head->setNext(std::make_unique<ParElemInt>(value, ParElem::DIR_INOUT, false, 1, false));
    command->setArgList(std::move(head));
    return command;
}

std::vector<int32_t> SetupReplies(CollectionBlock& block, size_t from, size_t count)
{
    std::vector<int32_t> replies;
    for (size_t index = from; index < from + count; ++index)
    {
        TotabSignal* answer = block.admin.waitFor<TotabSignal>(index);
        replies.push_back(answer != nullptr ? answer->getReplyCode() : -1);
    }
    return replies;
}
}  // namespace

// One actual-flow server and one cluster valve at a time; a closed one, whether its connection closed or
// the administration reports no server at all, may be replaced. The connections get their parameters.
TEST(FractionCollectionProcessTest, SetUpRepliesFollowTheServersInUseAndAClosedFlowOrValveServerMayBeReplaced)
{
    CollectionBlock block;
    block.controller.runPhases(6);
    const int32_t admin = block.admin.pid();
    const int32_t broker = block.broker.pid();
    const auto ask = [&](const char* service) { block.SendAs(admin, SetupRequest(service, "P5160K:DEAAB00007", 1)); };
    size_t asked = 0;
    const auto replies = [&](std::initializer_list<const char*> services) {
        for (const char* service : services)
            ask(service);
        const std::vector<int32_t> got = SetupReplies(block, asked, services.size());
        asked += services.size();
        return got;
    };
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0, 0, 0}),
              replies({"ActualFlow", "PeakDetection", "peakdetection_2", "CanSlaveValve", "ValvePath", "DqnValvePos"}));
    block.SendAs(admin, new RemoteClientOpenSig("ActualFlow", "P5160K:DEAAB00007", 1, 0x8061, broker));
    block.SendAs(admin, new RemoteClientOpenSig("ValvePath", "P5160K:DEAAB00007", 1, 0x8062, broker));
    block.Settle();
    EXPECT_EQ((std::vector<int32_t>{3633, 3633, 3633, 3633, 0}),
              replies({"ActualFlow", "CanSlaveValve", "ValvePath", "DQNVALVEPOS", "PeakDetection"}));
    // The flow server is asked to report.
    RemoteActFlowCmdWrapperSig* start = block.broker.waitFor<RemoteActFlowCmdWrapperSig>();
    ASSERT_NE(nullptr, start);
    EXPECT_EQ(0x8061, start->rsid);
    EXPECT_EQ(1, start->command);
    // The flow server's connection closes; the valve service has no server left.
    block.SendAs(admin, new RemoteClientClosedSig("ActualFlow", 0x8061));
    block.SendAs(admin, new RemoteClientClosedSig("ValvePath", 0));
    block.Settle();
    EXPECT_EQ((std::vector<int32_t>{0, 0}), replies({"ActualFlow", "CanSlaveValve"}));

    // A remote client may connect to "FC_Cluster" only.
    auto* other = new RequestConnectSig(0x0091, "P5160K:DEAAB00008", "ActualFlow");
    block.SendAs(broker, other);
    RequestConnectSig* answered = block.broker.waitFor<RequestConnectSig>();
    ASSERT_NE(nullptr, answered);
    EXPECT_EQ(1, answered->refused);
}

// The flow in effect: the configured one without a server, each new actual value while one is connected,
// and the configured one again when none is left.
TEST(FractionCollectionProcessTest, TheActualFlowBecomesTheFlowInEffectAndAnEqualValueSendsNothing)
{
    CollectionBlock block;
    block.controller.runPhases(6);
    const int32_t admin = block.admin.pid();
    const int32_t broker = block.broker.pid();
    const auto flows = [&] {
        std::vector<double> sent;
        for (auto* update : block.repetitiveAdmin.all<RepetitiveNotificationUpdateFlowSignal>())
            sent.push_back(update->getFlow());
        return sent;
    };
    block.SendAs(admin, new RemoteClientOpenSig("ActualFlow", "P5160K:DEAAB00007", 1, 0x8061, broker));
    for (uint32_t value : {1500u, 1500u, 2500u})
        block.SendAs(broker, new RemoteActFlowEventWrapperSig(0x8061, value, 3));
    block.SendAs(admin, new RemoteClientClosedSig("ActualFlow", 0));
    block.Settle();
    EXPECT_EQ((std::vector<double>{1500.0, 2500.0, 0.0}), flows());
    // Without a server an event changes nothing.
    block.SendAs(broker, new RemoteActFlowEventWrapperSig(0x8061, 4000, 3));
    block.Settle();
    EXPECT_EQ(3u, flows().size());
}

// A connected peak detector is sent the sets that name it, scaled; its begin event gives 'V' 4790 and a
// begin trigger at the event's time, delayed; every event leaves its row, and only a detector that a set
// names makes a trigger.
TEST(FractionCollectionProcessTest, APeakDetectorGetsItsSetsOnConnectAndItsEventsBecomeTriggers)
{
    CollectionBlock block;
    block.controller.runPhases(6);
    const int32_t admin = block.admin.pid();
    const int32_t broker = block.broker.pid();
    block.SendAs(block.HardwarePid(), TextAndNumber(19060, "p5160k:deaab00005", 2));
    block.SendAs(admin, new RemoteClientOpenSig("PeakDetection_2", "P5160K:DEAAB00005", 1, 0x8071, broker));
    block.SendAs(admin, new RemoteClientOpenSig("PeakDetection", "P5160K:DEAAB00006", 2, 0x8072, broker));
    block.Settle();
    std::vector<PeakDet_2DataSig*> sent = block.broker.all<PeakDet_2DataSig>();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0x8071, sent[0]->rsid);
    EXPECT_EQ(2u, sent[0]->signalId);
    EXPECT_EQ(1, sent[0]->mode);
    EXPECT_EQ(5000u, sent[0]->threshold);
    EXPECT_EQ(500, sent[0]->upslope);
    EXPECT_EQ(3000000u, sent[0]->upperThreshold);
    EXPECT_EQ(0, sent[0]->timeout);

    const auto event = [&](uint16_t rsid, uint16_t code, uint32_t time) {
        auto* signal = new PeakDet_2EventSig();
        signal->rsid = rsid;
        signal->event = code;
        signal->eventTime = time;
        signal->signalId = 2;
        block.SendAs(broker, signal);
    };
    event(0x8071, 6, 1500);
    event(0x8072, 6, 1600);
    event(0x9999, 6, 1700);
    event(0x8071, 7, 2500);
    block.Settle();
    block.Settle();
    const std::vector<std::string> rows = block.diag.entries("FC_RemotePeakDetTrigger");
    ASSERT_EQ(5u, rows.size());
    EXPECT_EQ("P5160K:DEAAB00005,PDet_2,32881,6,1500,0", rows[1]);
    EXPECT_EQ("P5160K:DEAAB00006,PDet_2,32882,6,1600,0", rows[2]);
    EXPECT_EQ(",PDet_2,39321,6,1700,0", rows[3]);
    const std::vector<std::string> events = EventsOnceCome(block, {"V4790,1500", "V4791,2500"});
    EXPECT_EQ(1, std::count(events.begin(), events.end(), "V4790,1500"));
    EXPECT_EQ(1, std::count(events.begin(), events.end(), "V4791,2500"));
    EXPECT_EQ(0, std::count(events.begin(), events.end(), "V4790,1600"));
    const std::string list = block.Text(FractionCollectionTextSig::TRIGGER_LIST);
    EXPECT_NE(std::string::npos, list.find("TRIG_TYPE_PDET_BOP")) << list;
    EXPECT_NE(std::string::npos, list.find("TRIG_TYPE_PDET_PRE_EOP")) << list;
}

namespace
{
// A command of the device with integer arguments, from the instrument itself unless fromHost.
TotabSignal* Numbers(int32_t token, std::vector<int32_t> values, bool fromHost = false, int32_t sync = 0)
{
    auto* command = new TotabSignal(token);
    std::unique_ptr<ParElem> head;
    for (auto value = values.rbegin(); value != values.rend(); ++value)
    {
        auto element = std::make_unique<ParElemInt>(*value, ParElem::DIR_INOUT, false, 1, false);
        element->setNext(std::move(head));
        head = std::move(element);
    }
    command->setArgList(std::move(head));
    if (fromHost)
        command->setOriginCommandUnit();
    if (sync != 0)
        command->setSyncSignal(new SyncSignal(true, sync, 0));
    return command;
}

// A block whose hardware side is known and has reported its rinse and purge capabilities; commands come
// from the broker's place, which takes their answers back.
class RinseBlock : public CollectionBlock
{
public:
    explicit RinseBlock(int32_t capabilities)
    {
        controller.runPhases(6);
        SendAs(HardwarePid(), new FractionCollectionHWReadySig(1));
        AnswerStartUpActivity(*this);
        SendAs(HardwarePid(), new FractionDelaySensorConfigSig(0.0, 10.0, 0.0, capabilities));
        // The syncs go to a sync manager of the test, which keeps them; each is noted as it is sent.
        {
            std::lock_guard<std::mutex> guard(sentMutex());
            sent().clear();
        }
        syncManagerPid() = syncManager.pid();
        SyncSignal::setSyncResolver([](SyncSignal&) { return syncManagerPid(); });
        SyncSignal::setSyncNotifyHook([](int32_t, int32_t number) {
            std::lock_guard<std::mutex> guard(sentMutex());
            sent().push_back(number);
        });
    }
    ~RinseBlock()
    {
        SyncSignal::setSyncNotifyHook(nullptr);
        SyncSignal::setSyncResolver(nullptr);
    }
    static int32_t& syncManagerPid()
    {
        static int32_t pid = 0;
        return pid;
    }
    static std::mutex& sentMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static size_t SentCount(int32_t number)
    {
        std::lock_guard<std::mutex> guard(sentMutex());
        return static_cast<size_t>(std::count(sent().begin(), sent().end(), number));
    }
    KeepingPeer syncManager{"SyncManagerOfTheTest"};

    // One tick of the device's 20 ms timer, handled when it returns.
    void Tick(ManualTimers& timers)
    {
        std::vector<ManualTimers::Timer> set = timers.Timers();
        const auto cyclic = std::find_if(set.begin(), set.end(), [](const ManualTimers::Timer& timer) {
            return timer.timeMs == DeviceFractionCollection::TIMER_PERIOD_MS && timer.consumer != nullptr;
        });
        ASSERT_NE(set.end(), cyclic);
        auto* expiry = new TimeOverSignal(0, cyclic->handle, cyclic->timeMs, 1);
        expiry->setConsumer(cyclic->consumer);
        SendAs(ProcessPid(), expiry);
        Settle();
    }

    // The reply of the command, once it has come back.
    int32_t Reply(TotabSignal* command)
    {
        SendAs(broker.pid(), command);
        TotabSignal* answer = broker.waitFor<TotabSignal>(answers++);
        return answer != nullptr ? answer->getReplyCode() : -1;
    }
    // The syncs sent since the block was made.
    static std::vector<int32_t>& sent()
    {
        static std::vector<int32_t> numbers;
        return numbers;
    }
    bool SyncSent(int32_t number)
    {
        return WaitUntil([&] { return SentCount(number) != 0; });
    }

private:
    size_t answers = 0;
};

constexpr int32_t RINSE = 18902;
constexpr int32_t RINSE_PROGRAM = 18900;
constexpr int32_t RINSE_INC_LOOP_COUNTER = 18904;
constexpr int32_t RINSE_WAIT = 18905;
constexpr int32_t RINSE_ABORT = 18909;
}  // namespace

TEST(FractionCollectionProcessTest, ARinseIsRefusedByTheRulesInTheirOrderAndItsLoopCounterEndsTheLoop)
{
    RinseBlock block(0);
    EXPECT_EQ(752, block.Reply(Numbers(RINSE, {1})));
    block.SendAs(block.HardwarePid(), new FractionDelaySensorConfigSig(0.0, 10.0, 0.0, 1));
    EXPECT_EQ(0, block.Reply(Numbers(RINSE_PROGRAM, {3, 1})));
    EXPECT_EQ(502, block.Reply(Numbers(RINSE, {2})));
    EXPECT_EQ(0, block.Reply(Numbers(RINSE, {1})));
    EXPECT_EQ(101, block.Reply(Numbers(RINSE, {0})));
    // A step from a host's command unit is refused and counts nothing.
    EXPECT_EQ(101, block.Reply(Numbers(RINSE_INC_LOOP_COUNTER, {1}, true)));
    for (int call = 1; call <= 6; ++call)
    {
        EXPECT_EQ(0, block.Reply(Numbers(RINSE_INC_LOOP_COUNTER, {1})));
        // Sent on the third call, and after counting from 0 again on the sixth.
        EXPECT_EQ(static_cast<size_t>(call / 3), RinseBlock::SentCount(80145)) << call;
    }
    const std::vector<std::string> rows = block.diag.entries("FC_RinseProgram");
    ASSERT_EQ(5u, rows.size());
    EXPECT_EQ((std::vector<std::string>{"-1,1,1.000,1.000", "-1,3,1.000,1.000", "1,3,1.000,1.000", "-1,3,1.000,1.000"}),
              std::vector<std::string>(rows.begin() + 1, rows.end()));
}

TEST(FractionCollectionProcessTest, AWaitCompletesNoEarlierThanItsTimeAndAnAbortCompletesAPendingOneAtOnce)
{
    ManualTimers timers;
    RinseBlock block(1);
    EXPECT_EQ(0, block.Reply(Numbers(RINSE, {1})));
    const uint64_t start = OSUtil::GetMsTicks64();
    EXPECT_EQ(0, block.Reply(Numbers(RINSE_WAIT, {1}, false, 777)));
    ASSERT_TRUE(WaitUntil([&] {
        block.Tick(timers);
        return RinseBlock::SentCount(777) != 0;
    }));
    EXPECT_GE(OSUtil::GetMsTicks64() - start, 1000u);
    EXPECT_EQ(0, block.Reply(Numbers(RINSE_WAIT, {0}, false, 778)));
    EXPECT_EQ(0, block.Reply(Numbers(RINSE_ABORT, {})));
    ASSERT_TRUE(block.SyncSent(778));
    EXPECT_LT(OSUtil::GetMsTicks64() - start, 2000u);
    EXPECT_EQ(0, block.process->getDevice()->getRinseProgramActive());
    const std::vector<std::string> events = EventsOnceCome(block, {"V4773,0"});
    EXPECT_EQ(1, std::count(events.begin(), events.end(), "V4773,0"));
}

// On a real time base the device's timer rests while no trigger is listed and no rinse wait runs. A
// trigger and a wait that come meanwhile run it on: the trigger is executed and the wait completes on
// its ticks, which a timer left resting would never bring; then it rests again.
TEST(FractionCollectionProcessTest, TheTimerRestsWhileNothingIsPendingAndTicksForATriggerOrAWait)
{
    TimerServer server("TimerServer", 18, 3000);
    server.start();
    TimeBaseInterrupt beat;
    TimeBaseInterrupt::setTargetPid(server.getPid());
    OSUtil::StartProcess(TimeBaseInterrupt::getOwnPid());
    {
        RinseBlock block(1);
        const DeviceFractionCollection& device = *block.process->getDevice();
        ASSERT_TRUE(WaitUntil([&] { return device.cyclicTimerRests(); }));
        const size_t executed = block.diag.entries("FC_ExecutedTriggers").size();
        block.SendAs(block.HardwarePid(), new FractionTriggerSignal(new FractionTrigger(
                                              FractionTrigger::TRIG_TYPE_START_RUN, 0.0, 0.0, 0.0, 0, 0.0, false)));
        ASSERT_TRUE(WaitUntil([&] { return block.diag.entries("FC_ExecutedTriggers").size() == executed + 1; }));
        EXPECT_NE(std::string::npos, block.diag.entries("FC_ExecutedTriggers").back().find(",TRIG_TYPE_START_RUN,"));
        ASSERT_TRUE(WaitUntil([&] { return device.cyclicTimerRests(); }));
        EXPECT_EQ(0, block.Reply(Numbers(RINSE, {1})));
        const uint64_t start = OSUtil::GetMsTicks64();
        EXPECT_EQ(0, block.Reply(Numbers(RINSE_WAIT, {1}, false, 777)));
        ASSERT_TRUE(block.SyncSent(777));
        EXPECT_GE(OSUtil::GetMsTicks64() - start, 1000u);
        EXPECT_TRUE(WaitUntil([&] { return device.cyclicTimerRests(); }));
    }
    EXPECT_TRUE(OSUtil::KillProcess(TimeBaseInterrupt::getOwnPid(), OSUtil::WAIT_INFINITE));
    EXPECT_TRUE(OSUtil::KillProcess(server.getPid(), OSUtil::WAIT_INFINITE));
}

// A manual begin that comes while the needle is rinsed aborts the rinse (reason 22) before the manual
// fraction begins.
TEST(FractionCollectionProcessTest, AManualBeginAbortsARunningRinseBeforeItsFractionBegins)
{
    ManualTimers timers;
    RinseBlock block(1);
    EXPECT_EQ(0, block.Reply(Numbers(RINSE, {1})));
    ASSERT_NE(0, block.process->getDevice()->getRinseProgramActive());
    auto* begin = new FractionTrigger(FractionTrigger::TRIG_TYPE_MAN_BOF, 0.0, 0.0, 0.0, 0, 0.0, false);
    block.SendAs(block.ProcessPid(), new FractionTriggerSignal(begin));
    block.Settle();
    block.Tick(timers);
    EXPECT_EQ(0, block.process->getDevice()->getRinseProgramActive());
    const std::vector<std::string> rows = block.diag.entries("FC_RinseProgram");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(0u, rows.back().rfind("22,", 0)) << ::testing::PrintToString(rows);
    EXPECT_EQ(3, block.process->getDevice()->getCollectingState());
}

// A purge on a hardware side that can only purge: its start, its abort and its end; a start the hardware
// refuses ends the program.
TEST(FractionCollectionProcessTest, APurgeStartsAbortsAndEndsByTheHardwaresSignalsAndARefusedStartEndsIt)
{
    RinseBlock block(2);
    const auto purgeRequests = [&] {
        std::vector<std::string> rows;
        for (const std::string& row : block.SigRows())
            if (row.rfind("13,", 0) == 0)
                rows.push_back(row);
        return rows;
    };
    EXPECT_EQ(0, block.Reply(Numbers(RINSE, {1})));
    ASSERT_TRUE(WaitUntil([&] { return purgeRequests().size() == 2; }));
    auto* started = new FractionCollectionPurgeSig(1, 1);
    block.SendAs(block.HardwarePid(), started);
    EXPECT_EQ(0, block.Reply(Numbers(RINSE_ABORT, {})));
    ASSERT_TRUE(WaitUntil([&] { return purgeRequests().size() >= 4; })) << ::testing::PrintToString(purgeRequests());
    block.SendAs(block.HardwarePid(), new FractionCollectionPurgeSig(2, 1));
    block.SendAs(block.HardwarePid(), new FractionCollectionPurgeSig(0, 0));
    block.Settle();
    EXPECT_EQ(0, block.process->getDevice()->getRinseProgramActive());
    // Purge starts show as running: the state event of the active purge came.
    const auto stateEvents = [&](const char* event) {
        const std::vector<std::string> events = block.controller.events().Entries();
        return std::count_if(events.begin(), events.end(),
                             [&](const std::string& entry) { return entry.find(event) != std::string::npos; });
    };
    EXPECT_TRUE(WaitUntil([&] { return stateEvents("4877,") == 1; }));

    EXPECT_EQ(0, block.Reply(Numbers(RINSE, {1})));
    auto* refused = new FractionCollectionPurgeSig(1, 1);
    refused->setReply(99);
    block.SendAs(block.HardwarePid(), refused);
    block.Settle();
    EXPECT_EQ(0, block.process->getDevice()->getRinseProgramActive());
}

// A master with members 2 and 3 rinses them all: itself first, then each member in turn, and the member
// active before is active again at the end. An abort while a member rinses goes to that member only; the
// master moves on when the member reports back.
TEST(FractionCollectionProcessTest, AClusterRinseMovesFromMemberToMemberAndAnAbortGoesToTheRinsingMemberOnly)
{
    constexpr int32_t RINSE_END = 18906;
    RinseBlock block(1);
    const int32_t admin = block.admin.pid();
    const int32_t broker = block.broker.pid();
    block.SendAs(admin, SetupRequest("FC_Cluster", "P5160K:DEAAB00002", 2));
    block.SendAs(admin, SetupRequest("FC_Cluster", "P5160K:DEAAB00003", 3));
    block.SendAs(admin, new RemoteClientOpenSig("FC_Cluster", "P5160K:DEAAB00002", 2, 0x8051, broker));
    block.SendAs(admin, new RemoteClientOpenSig("FC_Cluster", "P5160K:DEAAB00003", 3, 0x8052, broker));
    block.Settle();
    DeviceFractionCollection& device = *block.process->getDevice();
    ASSERT_TRUE(device.getCluster().isMaster());
    const auto memberDone = [&](uint16_t rsid) {
        auto* signal = new FCClusterRemoteSig();
        signal->rsid = rsid;
        signal->setEvent(10, 0);
        block.SendAs(broker, signal);
        block.Settle();
    };
    const auto rinseEvents = [&](uint16_t rsid) {
        std::vector<std::string> found;
        for (const std::string& event : EventsTo(block.broker, rsid))
            if (event.rfind("9:", 0) == 0 || event.rfind("11:", 0) == 0)
                found.push_back(event);
        return found;
    };
    const auto active = [&] { return device.getCluster().getActiveClusterMemberCode(); };

    EXPECT_EQ(0, block.Reply(Numbers(RINSE, {0})));
    EXPECT_EQ(1, active());
    // The master's own rinse ends; member 2 is asked, then member 3.
    EXPECT_EQ(0, block.Reply(Numbers(RINSE_END, {})));
    EXPECT_EQ(2, active());
    EXPECT_EQ((std::vector<std::string>{"9:0"}), rinseEvents(0x8051));
    memberDone(0x8051);
    EXPECT_EQ(3, active());
    EXPECT_EQ((std::vector<std::string>{"9:0"}), rinseEvents(0x8052));
    memberDone(0x8052);
    EXPECT_EQ(1, active());
    EXPECT_EQ(0, device.getRinseProgramActive());

    // Again; member 2 rinses when the master is told to abort.
    EXPECT_EQ(0, block.Reply(Numbers(RINSE, {0})));
    EXPECT_EQ(0, block.Reply(Numbers(RINSE_END, {})));
    EXPECT_EQ(2, active());
    EXPECT_EQ(0, block.Reply(Numbers(RINSE_ABORT, {})));
    EXPECT_EQ((std::vector<std::string>{"9:0", "9:0", "11:0"}), rinseEvents(0x8051));
    EXPECT_EQ((std::vector<std::string>{"9:0"}), rinseEvents(0x8052));
    EXPECT_EQ(2, device.getRinseProgramActive());
    memberDone(0x8051);
    EXPECT_EQ(1, active());
    EXPECT_EQ(0, device.getRinseProgramActive());
    EXPECT_EQ((std::vector<std::string>{"9:0"}), rinseEvents(0x8052));
}

// A rinse leaves one record: its line at its end, and its point on the RinseNeedleData source once its
// raw-data time stamp has come.
TEST(FractionCollectionProcessTest, ARinseLeavesOneRecordWrittenOnceItsStampHasCome)
{
    constexpr int32_t RINSE_BEGIN = 18907;
    constexpr int32_t RINSE_END = 18906;
    RinseBlock block(1);
    block.SendAs(block.HardwarePid(), new FractionDataConfigSig(200));
    EXPECT_EQ(0, block.Reply(Numbers(RINSE, {1})));
    EXPECT_EQ(0, block.Reply(Numbers(RINSE_BEGIN, {})));
    EXPECT_EQ(0, block.Reply(Numbers(RINSE_END, {})));
    const std::vector<std::string> rows = block.diag.entries("FC_RinseNeedleDataFile");
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ("0,0,0,0.000,0.000,1,0,1,1.000,1.000,0.000", rows[1]);
    EXPECT_EQ(1u, block.process->getDevice()->incompleteRinseRecords());
    ASSERT_NE(nullptr, block.rawDataTimer.waitFor<RawDataTimeStampSignal>());
    auto* stamp = new RawDataTimeStampSignal();
    stamp->SetTimeStamp(std::make_unique<RawDataTimeStamp>());
    block.SendAs(block.rawDataTimer.pid(), stamp);
    RawDataPointSignal* point = block.rawDataManager.waitFor<RawDataPointSignal>();
    ASSERT_NE(nullptr, point);
    // The record goes once its point is sent: a text answered by the process comes after that.
    block.Settle();
    EXPECT_EQ(0u, block.process->getDevice()->incompleteRinseRecords());
}

// The remote lines' reports from the sequencer's lists: a line that is on gives 'V' 4792 or 4793 and a
// begin or pre-end trigger, undelayed out of a run; a line that is off only leaves its diagnostic row.
TEST(FractionCollectionProcessTest, ARemoteLineThatIsOnTriggersAndOneThatIsOffOnlyLeavesItsRow)
{
    constexpr int32_t QTN_PEAK_TRIGGER = 19068;
    constexpr int32_t LINE_2_ON = 19046;
    CollectionBlock block;
    block.controller.runPhases(6);
    auto* on = new TimePatternSig();
    on->add(0, Numbers(LINE_2_ON, {1}));
    block.SendAs(block.broker.pid(), on);
    for (const auto& [line, state] : std::vector<std::pair<int32_t, int32_t>>{{2, 1}, {3, 1}, {2, 0}})
        block.SendAs(block.broker.pid(), Numbers(QTN_PEAK_TRIGGER, {line, state}));
    block.Settle();
    EXPECT_EQ(1, block.process->getDevice()->getExternalSourceOn(3, 2));
    const std::vector<std::string> rows = block.diag.entries("FC_RemoteGPIOTrigger");
    ASSERT_EQ(4u, rows.size());
    EXPECT_EQ((std::vector<std::string>{"2,1,0", "3,1,0", "2,0,0"}), std::vector<std::string>(rows.begin() + 1, rows.end()));
    const std::vector<std::string> events = EventsOnceCome(block, {"V4792,0", "V4793,0"});
    EXPECT_EQ(1, std::count(events.begin(), events.end(), "V4792,0"));
    EXPECT_EQ(1, std::count(events.begin(), events.end(), "V4793,0"));
    const std::string list = block.Text(FractionCollectionTextSig::TRIGGER_LIST);
    EXPECT_NE(std::string::npos, list.find("TRIG_TYPE_GPIO_BOF")) << list;
    EXPECT_NE(std::string::npos, list.find("TRIG_TYPE_GPIO_PRE_EOF")) << list;
}
