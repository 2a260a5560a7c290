#include "ChildProcess.h"
#include "PipePath.h"
#include "RunningHost.h"
#include "SyncBusMessage.h"
#include "SyncChannelClient.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// Two instances of the program on one hub: a sync, a clear and counter changes of a list on one reach
// the sequencer of the other; syncs from 70000 up do not, nor do syncs of another analysis.
namespace
{
constexpr int START_WAIT_MS = 30000;
constexpr const char* IDLE_WITH_FOUR_CORES = "RA 00000 ACT:~MOCA \"Idle\",0,4,";

class Hub
{
public:
    explicit Hub(const std::string& pipe) : program(VELTO_HUB, {"/PIPE", pipe})
    {
        EXPECT_TRUE(program.WaitForOutputLine("VeltoHub: listening on " + PipePath(pipe), START_WAIT_MS))
            << program.ErrorOutput();
    }
    ~Hub()
    {
        program.Signal(SIGTERM);
        EXPECT_NE(-1, program.WaitForEnd(START_WAIT_MS));
    }

private:
    ChildProcess program;
};

// One instance with the input unit of its first module core open.
struct Instance
{
    Instance(const TestFolder& root, unsigned address, const std::string& pipe, const std::string& serial)
        : host(root, address, {"/PIPE", pipe}, serial), controller(host),
          unit(controller.Open(RunningHost::FIRST_CORE_TYPE, "IN"))
    {
        EXPECT_NE(HostController::REFUSED, unit);
    }
    std::string Ask(const std::string& line) { return controller.Ask(unit, line); }
    // The first module core (block 4) traces what its sync manager takes from the bus, once this has
    // returned: the console runs the typed lines one after the other, each some time after it was typed,
    // and the listing of the scope in the shell's block shows its stream bits.
    void TraceTheSyncManager()
    {
        ChildProcess& program = host.Program();
        for (const char* line : {"bshell 4", "ton", "set CosyVELTOSyncManager stream", "list CosyVELTOSyncManager"})
            program.Type(line);
        EXPECT_TRUE(program.WaitForErrorText("CosyVELTOSyncManager       0x00010001", START_WAIT_MS))
            << program.ErrorOutput();
    }
    // Whether the run coordination is idle with the four module cores of two instances.
    bool IdleWithFourCores() { return Ask("ACT:~MOCA?").rfind(IDLE_WITH_FOUR_CORES, 0) == 0; }
    // The sync history that "~COSY:DBUG:SYNC?" writes on the trace, its size line and one line per sync,
    // once all of it has been read; empty when it does not come.
    std::string SyncHistory()
    {
        ChildProcess& program = host.Program();
        const size_t from = program.ErrorOutput().size();
        EXPECT_EQ("RA 00000 ~COSY:DBUG:SYNC", Ask("~COSY:DBUG:SYNC?"));
        std::string listing;
        for (int round = 0; round < 100 && listing.empty(); ++round)
        {
            program.WaitForErrorText("never", 100);  // reads what the program wrote meanwhile
            listing = WholeSyncHistory(program.ErrorOutput(), from);
        }
        return listing;
    }
    // The first sync history in text after from, its lines joined; empty until the size line and as many
    // whole sync lines as it announces are there. Other trace lines may come between them.
    static std::string WholeSyncHistory(const std::string& text, size_t from)
    {
        static const std::string head = "SYMA- Sync history size=";
        const size_t start = text.find(head, from);
        size_t end = start == std::string::npos ? start : text.find('\n', start);
        if (end == std::string::npos)
            return "";
        std::string listing = text.substr(start, end - start);
        for (int missing = std::atoi(text.c_str() + start + head.size()); missing > 0;)
        {
            const size_t line = end + 1;
            end = text.find('\n', line);
            if (end == std::string::npos)
                return "";
            if (text.compare(line, 5, "SYNC(") == 0)
            {
                listing += "\n" + text.substr(line, end - line);
                --missing;
            }
        }
        return listing;
    }

    RunningHost host;
    HostController controller;
    const uint16_t unit;
};

// Sends sync 100 from A, again every 100 ms (until the instances have found each other on the bus a sync
// reaches nobody), until B's list 7 that waits for it has gone on.
bool SendUntilBGoesOn(Instance& a, Instance& b)
{
    std::chrono::steady_clock::time_point sent{};
    return WaitUntil(
        [&] {
            if (std::chrono::steady_clock::now() - sent >= std::chrono::milliseconds(100))
            {
                EXPECT_EQ("RA 00000 COSY:SND 100", a.Ask("COSY:SND 100"));
                sent = std::chrono::steady_clock::now();
            }
            return b.Ask("COSY:STAT?") == RunningHost::FirstCoreSequencerStat(0);
        },
        "B's list waits for the sync that A sends");
}

TEST(PelkoHostSyncBusTest, SyncsClearsAndCounterChangesOfOneInstanceReachTheOther)
{
    const std::string pipe = "SyncBus-" + std::to_string(getpid());
    Hub hub(pipe);
    TestFolder rootA("PelkoHostSyncBusA");
    TestFolder rootB("PelkoHostSyncBusB");
    Instance a(rootA, 150, pipe, "DEAAB09150");
    Instance b(rootB, 151, pipe, "DEAAB09151");
    ASSERT_TRUE(a.host.Ready() && b.host.Ready());
    b.TraceTheSyncManager();

    for (const char* line : {"COSY:NEW 7", "COSY:SYNC 7,100", "COSY:STRT 7"})
        EXPECT_EQ(0u, b.Ask(line).find("RA 00000")) << line;
    EXPECT_EQ(RunningHost::FirstCoreSequencerStat(1), b.Ask("COSY:STAT?"));
    EXPECT_TRUE(SendUntilBGoesOn(a, b));
    EXPECT_NE(std::string::npos, b.SyncHistory().find(": 100 [")) << b.host.Program().ErrorOutput();

    EXPECT_EQ("RA 00000 COSY:CLR0 100", a.Ask("COSY:CLR0 100"));
    EXPECT_TRUE(WaitUntil([&] {
        const std::string listing = b.SyncHistory();
        return !listing.empty() && listing.find(": 100 [") == std::string::npos;
    }))
        << "A's clear erases the sync on B\nA:\n" << a.host.Program().ErrorOutput() << "\nB:\n"
        << b.host.Program().ErrorOutput();
    static const std::string clearLine = "SYMA- VELTO-CLR '100' by node ";
    ASSERT_TRUE(b.host.Program().WaitForErrorText(clearLine, START_WAIT_MS));
    const std::string& trace = b.host.Program().ErrorOutput();
    const int node = std::atoi(trace.c_str() + trace.find(clearLine) + clearLine.size());
    EXPECT_TRUE(node >= 0 && node <= 31) << "the clear names A's bus node, not B's own (42): " << node;

    // Syncs from 70000 up stay on their node; the global sync sent after one arrives alone.
    EXPECT_EQ("RA 00000 COSY:SND 80001", a.Ask("COSY:SND 80001"));
    EXPECT_EQ("RA 00000 COSY:SND 101", a.Ask("COSY:SND 101"));
    std::string listing;
    EXPECT_TRUE(WaitUntil([&] {
        listing = b.SyncHistory();
        return listing.find(": 101 [") != std::string::npos;
    }));
    EXPECT_EQ(std::string::npos, listing.find(": 80001 [")) << listing;
    EXPECT_NE(std::string::npos, a.SyncHistory().find(": 80001 ["));

    for (const char* line : {"COSY:NEW 9", "COSY:INC 9,12,0", "COSY:INC 9,12,0", "COSY:DEC 9,12,0", "COSY:STRT 9"})
        EXPECT_EQ(0u, a.Ask(line).find("RA 00000")) << line;
    EXPECT_TRUE(WaitUntil([&] { return a.Ask("~COSY:CNT? 12") == "RA 00000 ~COSY:CNT 12,1,0"; }));
    EXPECT_TRUE(WaitUntil([&] { return b.Ask("~COSY:CNT? 12") == "RA 00000 ~COSY:CNT 12,1,0"; }))
        << "B counts what A's list counts";
    // The counter manager over the command port.
    const struct
    {
        const char* line;
        const char* answer;
    } questions[] = {
        {"~COSY:CNT? 13", "RE 00912 ~COSY:CNT 13"},
        {"~COSY:DBUG:CNT?", "RA 00001 ~COSY:DBUG:CNT"},
        {"~TCNT:SET 3,5", "RA 00000 ~TCNT:SET 3,5"},
        {"~TCNT:INC 3", "RA 00000 ~TCNT:INC 3"},
        {"~TCNT:DEC 3,2", "RA 00000 ~TCNT:DEC 3,2"},
        {"ACT:~TCNT? 3", "RA 00000 ACT:~TCNT 3,4"},
        {"ACT:~TCNT? 4", "RA 00000 ACT:~TCNT 4,0"},
    };
    for (const auto& question : questions)
        EXPECT_EQ(question.answer, b.Ask(question.line)) << question.line;
    EXPECT_TRUE(b.host.Program().WaitForErrorText("COSY:CNT = 1 counters", START_WAIT_MS));
    for (Instance* instance : {&a, &b})
    {
        const int status = instance->host.Stop();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << instance->host.Program().ErrorOutput();
    }
}

// The first sync with the number that the client sees on the bus after begin, and its opening.
bool AwaitSync(SyncChannelClient& bus, SyncChannelClient::Clock::time_point begin, int32_t number,
               SyncChannelClient::Opening& opening, SyncBusMessage& sync)
{
    return bus.Await(
        begin,
        [&](const SyncChannelClient::Opening& seen) {
            return SyncBusMessage::decode(seen.data.data(), SyncBusMessage::LENGTH, sync) &&
                   sync.function() == SyncBusMessage::SYNC && sync.syncNumber() == number;
        },
        opening);
}

// Syncs carry the analysis stamp of their sender: a program keeps a sync from the bus only with stamp 0
// or with its own current stamp, which is 0 while it runs no analysis. A further client of the hub puts
// syncs onto the bus from A's node, as A's sync manager would.
TEST(PelkoHostSyncBusTest, ASyncWithTheStampOfAnotherAnalysisIsNotKept)
{
    const std::string pipe = "SyncStamp-" + std::to_string(getpid());
    Hub hub(pipe);
    SyncChannelClient bus(pipe);
    TestFolder rootA("PelkoHostSyncStampA");
    TestFolder rootB("PelkoHostSyncStampB");
    Instance a(rootA, 208, pipe, "DEAAB09208");
    Instance b(rootB, 209, pipe, "DEAAB09209");
    ASSERT_TRUE(a.host.Ready() && b.host.Ready());
    ChildProcess& programB = b.host.Program();
    b.TraceTheSyncManager();

    // Once B's list has taken A's sync 100, both are on the bus with their node numbers; the next sync
    // 100 of A shows the client A's node.
    for (const char* line : {"COSY:NEW 7", "COSY:SYNC 7,100", "COSY:STRT 7"})
        EXPECT_EQ(0u, b.Ask(line).find("RA 00000")) << line;
    ASSERT_TRUE(SendUntilBGoesOn(a, b));
    const auto begin = SyncChannelClient::Clock::now();
    EXPECT_EQ("RA 00000 COSY:SND 100", a.Ask("COSY:SND 100"));
    SyncChannelClient::Opening fromA{};
    SyncBusMessage sync = SyncBusMessage::sync(0, 0);
    ASSERT_TRUE(AwaitSync(bus, begin, 100, fromA, sync));

    // Sync 120 with stamp 5 and 122 with the capture flag, then 121 with stamp 0: once 121 is there, B
    // has dealt with the others.
    const size_t from = programB.ErrorOutput().size();
    ASSERT_TRUE(bus.SendToAll(fromA.node, SyncBusMessage::sync(120, 5).encode()));
    ASSERT_TRUE(bus.SendToAll(fromA.node, SyncBusMessage::sync(0x20000 | 122, 0).encode()));
    ASSERT_TRUE(bus.SendToAll(fromA.node, SyncBusMessage::sync(121, 0).encode()));
    std::string listing;
    EXPECT_TRUE(WaitUntil([&] {
        listing = b.SyncHistory();
        return listing.find(": 121 [") != std::string::npos;
    }))
        << programB.ErrorOutput().substr(from);
    EXPECT_EQ(std::string::npos, listing.find(": 120 [")) << listing;
    EXPECT_EQ(std::string::npos, listing.find(": 122 [")) << listing;
    for (const char* line : {"SYMA- VELTO sync out of date : analysis stamp=5 / sync=120",
                             "SYMA- VELTO Semaphore not yet implemented!"})
        EXPECT_NE(std::string::npos, programB.ErrorOutput().find(line, from)) << programB.ErrorOutput().substr(from);

    // The same sync with stamp 0 is kept.
    ASSERT_TRUE(bus.SendToAll(fromA.node, SyncBusMessage::sync(120, 0).encode()));
    EXPECT_TRUE(WaitUntil([&] { return b.SyncHistory().find(": 120 [") != std::string::npos; }));

    // In an analysis the current stamp is the analysis's own. Every module core of both runs list 8 as
    // its main list: A's first core sends sync 150 with the stamp, and all wait for sync 300. The units
    // of the second cores open once the run coordination knows all four.
    Instance* instances[] = {&a, &b};
    uint16_t secondUnits[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        Instance& instance = *instances[i];
        ASSERT_TRUE(WaitUntil([&] { return instance.IdleWithFourCores(); })) << i << instance.Ask("ACT:~MOCA?");
        secondUnits[i] = instance.controller.OpenOnceKnown(RunningHost::SECOND_CORE_TYPE, "IN");
        ASSERT_NE(HostController::REFUSED, secondUnits[i]) << i;
        // Each core is told that its start-up is done (trigger 4): a core in start-up takes part in no
        // analysis.
        for (const uint16_t unit : {instance.unit, secondUnits[i]})
        {
            if (unit == instance.unit)
                ASSERT_TRUE(EndTheStartUpWithTheRobotReady(instance.controller, unit)) << i;
            else
                EXPECT_EQ("RA 00000 ~TRIG 4", instance.controller.Ask(unit, "~TRIG 4"));
            std::vector<std::string> lines{"COSY:NEW 8"};
            if (&instance == &a && unit == a.unit)
                lines.push_back("COSY:SEND 8,150");
            for (const char* line : {"COSY:SYNC 8,300", "MAIN 8"})
                lines.push_back(line);
            for (const std::string& line : lines)
                EXPECT_EQ(0u, instance.controller.Ask(unit, line).find("RA 00000")) << line;
            EXPECT_TRUE(WaitUntil([&] {
                return instance.controller.Ask(unit, "ACT:STAT?") == "RA 00000 ACT:STAT 0,0,0,0,0";
            }));
        }
    }
    const auto started = SyncChannelClient::Clock::now();
    EXPECT_EQ("RA 00000 STRT", b.Ask("STRT"));
    SyncChannelClient::Opening ofTheAnalysis{};
    ASSERT_TRUE(AwaitSync(bus, started, 150, ofTheAnalysis, sync)) << programB.ErrorOutput().substr(from);
    const int32_t stamp = sync.stamp();
    ASSERT_NE(0, stamp);
    EXPECT_TRUE(WaitUntil([&] { return b.SyncHistory().find(": 150 [") != std::string::npos; }));
    // Sync 130 with another stamp, then 131 with the analysis's.
    const int32_t otherStamp = stamp % 4095 + 1;
    const size_t inAnalysis = programB.ErrorOutput().size();
    ASSERT_TRUE(bus.SendToAll(fromA.node, SyncBusMessage::sync(130, otherStamp).encode()));
    ASSERT_TRUE(bus.SendToAll(fromA.node, SyncBusMessage::sync(131, stamp).encode()));
    EXPECT_TRUE(WaitUntil([&] {
        listing = b.SyncHistory();
        return listing.find(": 131 [") != std::string::npos;
    })) << "a sync with B's current stamp is kept";
    EXPECT_EQ(std::string::npos, listing.find(": 130 [")) << listing;
    EXPECT_NE(std::string::npos, programB.ErrorOutput().find("SYMA- VELTO sync out of date : analysis stamp=" +
                                                                 std::to_string(otherStamp) + " / sync=130",
                                                             inAnalysis));
    // Sync 300 lets every main list end, and with them the analysis.
    ASSERT_TRUE(bus.SendToAll(fromA.node, SyncBusMessage::sync(300, stamp).encode()));
    for (Instance* instance : instances)
    {
        EXPECT_TRUE(WaitUntil([&] { return instance->IdleWithFourCores(); })) << instance->Ask("ACT:~MOCA?");
        const int status = instance->host.Stop();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << instance->host.Program().ErrorOutput();
    }
}
}  // namespace
