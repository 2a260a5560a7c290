#include "CollectorCluster.h"
#include "ControllerShell.h"
#include "CoreEventController.h"
#include "DiagController.h"
#include "HostListings.h"
#include "RunningHost.h"
#include "TestFolder.h"
#include "TextOccurrences.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The fraction collection in the running program, seen from outside: its process in the
// fraction-collector core (block 4, whose command protocol listens on port 9100), the shell commands
// there and elsewhere, the device's state machines and conditions as the event controller shows them and
// as triggers move them, its sequencer lists and its non-volatile list blocks.
namespace
{
constexpr int FRACTION_COLLECTOR_BLOCK = 4;
constexpr int OTHER_CORE_BLOCK = 5;

TEST(PelkoHostFractionCollectionTest, TheCoreRunsTheProcessAndItsShellCommandsAnswerInItsBlockOnly)
{
    TestFolder root("PelkoHostFractionCollection");
    RunningHost host(root, 221);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    EXPECT_EQ(1, host.ProcessCounts()["FractionCollectionProcess"]);

    program.Type("bshell " + std::to_string(FRACTION_COLLECTOR_BLOCK));
    program.Type("ton");
    const std::string heading = std::string(RunningHost::FIRST_CORE_TYPE) + ":" + RunningHost::SERIAL + "; PID: 0x";
    struct Case
    {
        const char* command;
        const char* rest;
        bool identified;
    };
    const Case cases[] = {
        {"FracCol_TriggerList()", "FractionTriggerMap( ExecuteTriggers ): is empty!", true},
        {"FracCol_Cluster()", "FC-Cluster: un-clustered\n(mMyClusterMemberNumber: 0, mActiveClusterMember: 0)", true},
        {"FracCol_DeadVolumes()", "FracCol_DeadVolumes:", true},
        {"FracCol_PrintInternalPositions()", "DeviceFractionCollection: print INTERNAL positions:", true},
        {"FracCol_PrintTrayConfiguration()", "DeviceFractionCollection: print Tray configuration:", true},
        {"FracCol_ForbiddenPositions()", "", false},
        {"FracCol_SendFractionDataPoint()", " ... done!", false},
    };
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.command);
        const std::string text = ShellText(program, std::string("call ") + each.command);
        EXPECT_NE(std::string::npos, text.find(std::string("Successfully executed '") + each.command)) << text;
        const size_t identified = text.find(heading);
        EXPECT_EQ(each.identified, identified != std::string::npos) << text;
        EXPECT_NE(std::string::npos, text.find(each.rest)) << text;
        // The heading, the pid in eight hexadecimal digits, a line end, then the command's own text.
        if (each.identified)
        {
            EXPECT_TRUE(
                std::regex_match(text.substr(identified, heading.size() + 9), std::regex(".*0x[0-9a-f]{8}\n")) &&
                text.compare(identified + heading.size() + 9, std::string(each.rest).size(), each.rest) == 0)
                << text;
        }
    }

    program.Type("bshell " + std::to_string(OTHER_CORE_BLOCK));
    program.Type("ton");
    const std::string elsewhere = ShellText(program, "call FracCol_TriggerList()");
    EXPECT_NE(std::string::npos, elsewhere.find("  --> no FractionCollectionProcess within this block!")) << elsewhere;
    EXPECT_EQ(std::string::npos, elsewhere.find(heading)) << elsewhere;

    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program.ErrorOutput();
}

TEST(PelkoHostFractionCollectionTest, TheDevicesMachinesFollowTheirTriggersAndTellTheProcess)
{
    TestFolder root("PelkoHostFractionCollectionStates");
    RunningHost host(root, 222);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    program.Type("bshell " + std::to_string(FRACTION_COLLECTOR_BLOCK));
    program.Type("ton");
    program.Type("set FractionCollectionProcess stream");
    program.Type("set DeviceFractionCollection stream");

    // The robot's bed configuration and the module main's ready report make the collection ready during
    // the start.
    EXPECT_TRUE(WaitUntil([&] { return StateOf(program, "FC_Ready_STM") == "FC_Ready"; }));
    const std::map<std::string, std::string> initial = {
        {"FC_Activity_STM", "FC_ActivityState_Active"},
        {"FC_Calibration_STM", "FC_No_Calibration"},
        {"FC_Prepare_STM", "FC_No_Prepare"},
        {"FC_Rinse_Program_STM", "FC_Rinse_Program_Inactive"},
        {"FC_Purge_STM", "FC_Purge_Inactive"},
        {"FC_Cluster_STM", "FC_Cluster_Unclustered"},
        {"FC_RecoveryFC_STM", "FC_RecoveryFC_In-Active"},
    };
    for (const auto& [machine, state] : initial)
        EXPECT_EQ(state, StateOf(program, machine)) << machine;
    // Active since the registration; the tray configuration has come.
    EXPECT_TRUE(ConditionTrue(program, 211));
    EXPECT_FALSE(ConditionTrue(program, 233));
    EXPECT_FALSE(ConditionTrue(program, 232));

    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    const std::string beginLine = "FractionCollectionProcess::onPrepareBeginEvent()";
    const std::string endLine = "FractionCollectionProcess::onPrepareEndEvent()";
    const size_t from = program.ErrorOutput().size();
    EXPECT_EQ("RA 00000 ~TRIG 406", controller.Ask(unit, "~TRIG 406"));
    EXPECT_TRUE(program.WaitForErrorText(beginLine)) << program.ErrorOutput().substr(from);
    EXPECT_TRUE(program.WaitForErrorTextAfter("DeviceFractionCollection::handleBeginPrepareSignal()", from))
        << program.ErrorOutput().substr(from);
    EXPECT_EQ("FC_Prepare", StateOf(program, "FC_Prepare_STM"));
    EXPECT_TRUE(ConditionTrue(program, 208));
    // Preparing already: the rule's state check lets nothing through.
    EXPECT_EQ("RA 00000 ~TRIG 406", controller.Ask(unit, "~TRIG 406"));
    EXPECT_EQ("FC_Prepare", StateOf(program, "FC_Prepare_STM"));
    EXPECT_EQ("RA 00000 ~TRIG 407", controller.Ask(unit, "~TRIG 407"));
    EXPECT_TRUE(program.WaitForErrorText(endLine)) << program.ErrorOutput().substr(from);
    EXPECT_TRUE(program.WaitForErrorTextAfter("DeviceFractionCollection::handleEndPrepareSignal()", from))
        << program.ErrorOutput().substr(from);
    EXPECT_EQ("FC_No_Prepare", StateOf(program, "FC_Prepare_STM"));
    EXPECT_EQ(1u, Occurrences(program.ErrorOutput().substr(from), beginLine));
    EXPECT_FALSE(ConditionTrue(program, 208));

    // A calibration, ended by trigger 7, which also aborts the rinse-needle program (event 105).
    EXPECT_EQ("RA 00000 ~TRIG 413", controller.Ask(unit, "~TRIG 413"));
    EXPECT_EQ("FC_Calibration", StateOf(program, "FC_Calibration_STM"));
    EXPECT_TRUE(ConditionTrue(program, 212));
    EXPECT_EQ("RA 00000 ~TRIG 7", controller.Ask(unit, "~TRIG 7"));
    EXPECT_TRUE(program.WaitForErrorText("abort the rinse-needle program, reason 14")) << program.ErrorOutput();
    EXPECT_EQ("FC_No_Calibration", StateOf(program, "FC_Calibration_STM"));
    EXPECT_FALSE(ConditionTrue(program, 212));
    EXPECT_EQ("FC_Ready", StateOf(program, "FC_Ready_STM"));

    const int status = host.Stop();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program.ErrorOutput();
}

TEST(PelkoHostFractionCollectionTest, TheSequencerListsAreDefinedAndThePeakInputsListWaitsOnItsSyncs)
{
    TestFolder root("PelkoHostFractionCollectionLists");
    RunningHost host(root, 223);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    Listings listings(controller);
    ASSERT_TRUE(listings.Opened()) << host.Program().ErrorOutput();
    // The lists' elements, the instructions they send to the fraction collection among them.
    const std::map<std::string, std::string> lists = {
        {"-42", "cosy:trc -42,'>> G_FRACCOL_PREPARE';"},
        {"-43", "cosy:trc -43,'>> G_FRACCOL_POST_RUN';cosy:trc -43,'<< G_FRACCOL_POST_RUN';"},
        {"-44", "cosy:trc -44,'>> G_FRACCOL_END_OF_RUN';"},
        {"-45", "cosy:call -45,-145;"},
        {"-145", "cosy:clr -145,80145;"},
        {"-52", "cosy:clr -52,43000;cosy:clr -52,43001;cosy:clr -52,43002;cosy:clr -52,43003;cosy:clr -52,43004;"
                "cosy:clr -52,43005;cosy:clr -52,43006;cosy:clr -52,43007;cosy:call -52,-152;"},
        {"-152", "cosy:sync -152,43000,43001,43002,43003,43004,43005,43006,43007,0;cosy:if -152,43000;"
                 "cosy:iseq -152,'fraccol:qtn:peaktrigger 1,0';cosy:clr -152,43000;cosy:else -152;cosy:if -152,43001;"
                 "cosy:iseq -152,'fraccol:qtn:peaktrigger 1,1';cosy:clr -152,43001;"},
    };
    for (const auto& [number, part] : lists)
    {
        const std::string text = listings.List("COSY:" + number);
        EXPECT_NE(std::string::npos, text.find(" COSY:" + number + ", T\n")) << number << "\n" << text;
        EXPECT_NE(std::string::npos, text.find(part)) << number << "\n" << text;
    }
    std::string active;
    EXPECT_TRUE(WaitUntil([&] {
        active = controller.Ask(listings.Input(), "COSY:ACT? -152");
        return active == "RA 00000 COSY:ACT -152,\"cosy:sync -152,43000,43001,43002,43003,43004,43005,43006,43007,0\"";
    })) << active;
    // The peak-inputs list runs as long as the core does.
    EXPECT_EQ(RunningHost::FirstCoreSequencerStat(0), controller.Ask(listings.Input(), "COSY:STAT?"));
    EXPECT_TRUE(WIFEXITED(host.Stop()));
}

TEST(PelkoHostFractionCollectionTest, TheModuleCoreHoldsThreeReservedAndThreeForbiddenBlocks)
{
    TestFolder root("PelkoHostFractionCollectionNv");
    RunningHost host(root, 224);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    const std::string dump = ShellText(program, "call NV_DumpAlloc(" + std::to_string(FRACTION_COLLECTOR_BLOCK) + ")");
    for (const char* kind : {"Resv", "Forb"})
        for (int number = 1; number <= 3; ++number)
        {
            const std::string name =
                std::string(RunningHost::FIRST_CORE_TYPE) + "_Local_" + kind + std::to_string(number);
            EXPECT_TRUE(std::regex_search(dump, std::regex(name + " +120 "))) << name;
        }
    EXPECT_EQ(std::string::npos, dump.find("_Resv4"));
    EXPECT_TRUE(WIFEXITED(host.Stop()));
}

TEST(PelkoHostFractionCollectionTest, TheDeviceAndItsQueueListTheirBuffersWithTheirHeaderLines)
{
    TestFolder root("PelkoHostFractionCollectionDiag");
    RunningHost host(root, 225);
    ASSERT_TRUE(host.Ready());
    DiagController diag(host);
    ASSERT_TRUE(diag.Opened()) << host.Program().ErrorOutput();
    const std::vector<std::string> names = {"FC_BoF_EoF", "FC_HWIF_Sigs", "FC_PushPopTriggers", "FC_CollectionState"};
    std::string list;
    for (const std::string& name : names)
        list += (list.empty() ? "" : ", ") + name;
    EXPECT_EQ("RA 00004 DIAG:LIST \"" + list + "\"", diag.Ask("DIAG:LIST \"" + list + "\""));
    const std::vector<std::string> pages = diag.Pages();
    EXPECT_EQ(names, CompletedBuffers(pages));
    std::string text;
    for (const std::string& page : pages)
        text += page;
    for (const char* header :
         {"SecsSince1970, BoF/EoF, runTime", "SecsSince1970, runTime, sigType, action, Pid, SigId[, reply]",
          "SecsSince1970,pushPop,trigNum,trigType,delayMode,delay", "SecsSince1970, collState"})
        EXPECT_NE(std::string::npos, text.find(header)) << header << "\n" << text;
    EXPECT_TRUE(WIFEXITED(host.Stop()));
}

// Two programs on one hub: a controller of A sets up A's fraction collector as a client of B's
// "FC_Cluster"; A becomes the master, active, and B its in-active slave number 2. The master's request
// moves the activity to the slave and back, and each side's query follows.
TEST(PelkoHostFractionCollectionTest, TwoProgramsOnOneHubFormACollectorClusterWhenOneSetsUpTheOther)
{
    using namespace CollectorClusterMembers;
    CollectorCluster cluster("PelkoHostFractionCluster", 226);
    ASSERT_TRUE(cluster.Opened());
    ASSERT_TRUE(cluster.KnowEachOther());
    std::string master;
    std::string slave;
    EXPECT_TRUE(cluster.Form(master, slave)) << master << slave;
    EXPECT_NE(std::string::npos, master.find("FC-Cluster: being MASTER #1, active is ME\n")) << master;
    EXPECT_NE(std::string::npos, master.find(cluster.Slave().id + "\n      used as slave of FC_Cluster,  #2  in-active"))
        << master;
    EXPECT_NE(std::string::npos, slave.find(cluster.Master().id + "\n      used as master of FC_Cluster, #1")) << slave;
    // A setup for a member number outside 2 to 5 is refused by the collector.
    const std::string wrong = "REMOTECLIENT:SETUP \"FC_Cluster\",\"P5162K:DEAAB00228\",6";
    EXPECT_EQ(0u, cluster.Master().Ask(wrong).rfind("RE 03635 ", 0));

    // The master names the active member; the slave answers -1 while it is active itself, -2 otherwise.
    // A member the cluster does not hold is refused.
    const std::string query = "ACT:FRACCOL:CLUSTER:ACTIVE?";
    const auto answer = [&](const char* value) { return "RA 00000 " + query.substr(0, query.size() - 1) + " " + value; };
    EXPECT_EQ(0u, cluster.Master().Ask("FRACCOL:CLUSTER:ACTIVE 3").rfind("RE 03635 ", 0));
    struct Switch
    {
        const char* member;
        const char* onMaster;
        const char* onSlave;
    };
    for (const Switch& each : {Switch{"2", "2", "-1"}, Switch{"1", "1", "-2"}})
    {
        const std::string request = std::string("FRACCOL:CLUSTER:ACTIVE ") + each.member;
        EXPECT_EQ("RA 00000 " + request, cluster.Master().Ask(request));
        EXPECT_EQ(answer(each.onMaster), cluster.Master().Ask(query)) << each.member;
        EXPECT_TRUE(WaitUntil([&] { return cluster.Slave().Ask(query) == answer(each.onSlave); })) << each.member;
    }

    for (const auto& member : cluster.members)
    {
        const int exit = member->host.Stop();
        EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << member->host.Program().ErrorOutput();
        EXPECT_EQ(std::string::npos, member->host.Program().ErrorOutput().find("PANIC")) << member->id;
    }
}

// Every collector listens to the begin- and end-of-fraction broadcasts of the others: the end of a rinse
// that a list of the first program runs reaches the second program's collector.
TEST(PelkoHostFractionCollectionTest, TheEndOfARinseOnOneProgramReachesTheCollectorOfTheOther)
{
    using namespace CollectorClusterMembers;
    CollectorCluster collectors("PelkoHostFractionBroadcast", 229);
    ASSERT_TRUE(collectors.Opened());
    ASSERT_TRUE(collectors.KnowEachOther());
    ChildProcess& listener = collectors.Slave().host.Program();
    listener.Type("set DeviceFractionCollection stream level 2");
    ASSERT_TRUE(TraceSettingsInForce(listener, "DeviceFractionCollection"));
    const size_t from = listener.ErrorOutput().size();
    for (const char* line : {"COSY:NEW 7", "COSY:ISEQ 7,'FRACCOL:RINSE:BEGIN'", "COSY:ISEQ 7,'FRACCOL:RINSE:END'",
                             "COSY:STRT 7"})
        EXPECT_EQ(0u, collectors.Master().Ask(line).rfind("RA 00000 ", 0)) << line;
    EXPECT_TRUE(listener.WaitForErrorTextAfter("handleFCClusterBroadcastSig(): EoF - beginRecovery FALSE", from))
        << listener.ErrorOutput().substr(from);
}
}  // namespace

// The dead volumes of the external trigger sources: refused forms answer 502, every table write sends
// its event on the EV unit, the list gives the peak detectors' records first, and after a restart the
// table is there again, its peak records of the second service's kind. The reserved and forbidden lists
// send their change events too.
TEST(PelkoHostFractionCollectionTest, DeadVolumesAreCheckedListedSentAsEventsAndKeptOverARestart)
{
    TestFolder root("PelkoHostFractionCollectionDeadVolumes");
    const std::string peak = "FRACCOL:DEADVOLUME:ADD '{\"Type\":1,\"TSrc\":\"P5112K:QXRTM00124\",\"DVol\":50}'";
    const std::string line = "FRACCOL:DEADVOLUME:ADD '{\"Type\":3,\"TSrc\":\"QTN_PEAKTRIGGER_2\",\"DVol\":0}'";
    std::string listed;
    {
        RunningHost host(root, 84);
        ASSERT_TRUE(host.Ready());
        CoreEventController events(host);
        EXPECT_EQ(0u, events.Ask(peak, Matches("EV 04771, .*, 0")).rfind("RA 00000 FRACCOL:DEADVOLUME:ADD", 0));
        EXPECT_EQ(0u, events.Ask(line, Matches("EV 04772, .*, 0")).rfind("RA 00000 FRACCOL:DEADVOLUME:ADD", 0));
        EXPECT_EQ("RA 00000 FRACCOL:RESERVED:ADD 2,1,1,1,1,1,1,0,0",
                  events.Ask("FRACCOL:RESERVED:ADD 2,1,1,1,1,1,1,0,0", Matches("EV 04775, .*")));
        EXPECT_EQ("RA 00000 FRACCOL:FORBIDDEN:ADD 3,1,1,1,2,0,0,0,0",
                  events.Ask("FRACCOL:FORBIDDEN:ADD 3,1,1,1,2,0,0,0,0", Matches("EV 04774, .*")));
        HostController controller(host);
        Listings listings(controller);
        ASSERT_TRUE(listings.Opened());
        const char* refused[] = {
            "FRACCOL:DEADVOLUME:ADD 'no object'",
            "FRACCOL:DEADVOLUME:ADD '[1,2]'",
            "FRACCOL:DEADVOLUME:ADD '{\"Type\":4,\"TSrc\":\"P5112K:QXRTM00124\",\"DVol\":1}'",
            "FRACCOL:DEADVOLUME:ADD '{\"TSrc\":\"P5112K:QXRTM00124\",\"DVol\":1}'",
            "FRACCOL:DEADVOLUME:ADD '{\"Type\":\"2\",\"TSrc\":\"P5112K:QXRTM00124\",\"DVol\":1}'",
            "FRACCOL:DEADVOLUME:ADD '{\"Type\":2,\"TSrc\":\"P5112K:QXRTM0012\",\"DVol\":1}'",
            "FRACCOL:DEADVOLUME:ADD '{\"Type\":2,\"TSrc\":7,\"DVol\":1}'",
            "FRACCOL:DEADVOLUME:ADD '{\"Type\":2,\"TSrc\":\"P5112K:QXRTM00124\",\"DVol\":\"1\"}'",
            "FRACCOL:DEADVOLUME:ADD '{\"Type\":3,\"TSrc\":\"QTN_PEAKTRIGGER_5\",\"DVol\":1}'",
            "FRACCOL:DEADVOLUME:ADD '{\"Type\":3,\"TSrc\":\"QTN_PEAKTRIGGER_\",\"DVol\":1}'",
            "FRACCOL:DEADVOLUME:DEL '{\"Type\":3,\"TSrc\":\"P5112K:QXRTM00124\"}'",
        };
        for (const char* each : refused)
            EXPECT_EQ(0u, listings.Ask(each).rfind("RE 00502 FRACCOL:DEADVOLUME:", 0)) << each;
        listed = listings.List("FRACCOL_DEADVOLUME");
        EXPECT_EQ("LIX0001 FRACCOL_DEADVOLUME, T\n{\"DVol\":\"50.000\",\"TSrc\":\"P5112K:QXRTM00124\",\"Type\":1};"
                  "{\"DVol\":\"0.000\",\"TSrc\":\"QTN_PEAKTRIGGER_2\",\"Type\":3};\n",
                  listed);
        host.Program().Type("bshell " + std::to_string(FRACTION_COLLECTOR_BLOCK));
        host.Program().Type("ton");
        // The module's tubing gives the dead volume from the sensor to the valve once its tag is read; a
        // server's dead volume is counted from the sensor.
        std::string text;
        EXPECT_TRUE(WaitUntil([&] {
            text = ShellText(host.Program(), "call FracCol_DeadVolumes()");
            return text.find("SensorToValve: -289.616ul") != std::string::npos;
        })) << text;
        EXPECT_NE(std::string::npos, text.find("FracCol_DeadVolumes:\n    SensorToValve: -289.616ul; ValveToTip: 40.000ul\n"
                                               "\n        server: P5112K:QXRTM00124 deadVol: -239.616ul lastAccess "))
            << text;
        EXPECT_NE(std::string::npos, text.find("    server: QTN_PEAKTRIGGER_2 deadVol: 0.000ul lastAccess ")) << text;
        EXPECT_TRUE(WIFEXITED(host.Stop()));
    }
    RunningHost host(root, 84);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    Listings listings(controller);
    ASSERT_TRUE(listings.Opened());
    std::string again = listed;
    again.replace(again.find("\"Type\":1"), 8, "\"Type\":2");
    EXPECT_EQ(again, listings.List("FRACCOL_DEADVOLUME"));
    EXPECT_EQ("RA 00000 FRACCOL:DEADVOLUME:DEL ", listings.Ask("FRACCOL:DEADVOLUME:DEL"));
    EXPECT_EQ("LIX0000 FRACCOL_DEADVOLUME, T\n\n", listings.List("FRACCOL_DEADVOLUME"));
    EXPECT_TRUE(WIFEXITED(host.Stop()));
}

// The peak-detector sets and the remote lines in the running program: a detector that no source serves
// makes the collector not ready and an empty server ready again; two sets naming one detector with
// conflicting delays are reported; a sync of the peak inputs reaches the device as the state of its line.
TEST(PelkoHostFractionCollectionTest, PeakDetectorSetsDecideReadinessAndTheSyncsOfThePeakInputsReachTheDevice)
{
    TestFolder root("PelkoHostFractionCollectionSources");
    RunningHost host(root, 85);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    for (const char* each : {"bshell 4", "ton", "set DeviceFractionCollection stream",
                             "set FractionCollectionExternalTriggerSource stream"})
        program.Type(each);
    HostController controller(host);
    const uint16_t unit = controller.Open(RunningHost::FIRST_CORE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    EXPECT_FALSE(ConditionTrue(program, 232));
    const size_t from = program.ErrorOutput().size();
    controller.ExpectAnswers(unit, {
                                       {"FRACCOL:PEAKDET1 \"p5112k:qxrtm00124\",1",
                                        "RA 00000 FRACCOL:PEAKDET1 \"p5112k:qxrtm00124\",1"},
                                   });
    EXPECT_TRUE(program.WaitForErrorText("unconfigured PeakDetector P5112K:QXRTM00124")) << program.ErrorOutput();
    EXPECT_TRUE(ConditionTrue(program, 232));
    controller.ExpectAnswers(unit, {
                                       {"FRACCOL:PEAKDET2 \"P5112K:QXRTM00124\",2",
                                        "RA 00000 FRACCOL:PEAKDET2 \"P5112K:QXRTM00124\",2"},
                                       {"FRACCOL:PEAKDET1:DELAYMODE 1", "RA 00000 FRACCOL:PEAKDET1:DELAYMODE 1"},
                                       {"FRACCOL:PEAKDET2:DELAYMODE 1", "RA 00000 FRACCOL:PEAKDET2:DELAYMODE 1"},
                                       {"FRACCOL:PEAKDET1:DELAY 0.5", "RA 00000 FRACCOL:PEAKDET1:DELAY 0.500"},
                                       {"FRACCOL:PEAKDET2:DELAY 0.6", "RA 00000 FRACCOL:PEAKDET2:DELAY 0.600"},
                                       {"FRACCOL:PEAKDET2:DEADVOLUME 0", "RA 00000 FRACCOL:PEAKDET2:DEADVOLUME 0.000"},
                                   });
    EXPECT_TRUE(program.WaitForErrorText("setFractionCollectionExternalSourceDeadVolume( PeakDet #2 ): 0.000"))
        << program.ErrorOutput().substr(from);
    const std::string proofs = program.ErrorOutput().substr(from);
    EXPECT_NE(std::string::npos, proofs.find("setFractionCollectionExternalSourceDelay( PeakDet #2 ): 0.600\n"
                                             "DeviceFractionCollection::proofDelaySettingsPeakDetectorSources(): "
                                             "NotReady"))
        << proofs;
    controller.ExpectAnswers(unit, {
                                       {"FRACCOL:PEAKDET1 \"\",0", "RA 00000 FRACCOL:PEAKDET1 \"\",0"},
                                       {"FRACCOL:PEAKDET2 \"\",0", "RA 00000 FRACCOL:PEAKDET2 \"\",0"},
                                   });
    EXPECT_TRUE(WaitUntil([&] { return !ConditionTrue(program, 232); }));

    // Sync 43003 is line 2 in peak.
    controller.ExpectAnswers(unit, {{"COSY:SND 43003", "RA 00000 COSY:SND 43003"}});
    EXPECT_TRUE(program.WaitForErrorText("receivedFractionCollectionQTN_PEAKTRIGGER(): 2, 1")) << program.ErrorOutput();
    EXPECT_TRUE(program.WaitForErrorText("FractionCollectionGPIO::eventFromRemoteGPIO(): QTN_PEAKTRIGGER_2 BoP runTime"))
        << program.ErrorOutput();
    EXPECT_TRUE(WIFEXITED(host.Stop()));
}
