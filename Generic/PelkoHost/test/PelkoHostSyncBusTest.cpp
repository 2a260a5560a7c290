#include "ChildProcess.h"
#include "PipePath.h"
#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

// Two instances of the program on one hub: a sync, a clear and counter changes of a list on one reach
// the sequencer of the other; syncs from 70000 up do not.
namespace
{
constexpr int START_WAIT_MS = 30000;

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
        EXPECT_NE(0, unit);
    }
    std::string Ask(const std::string& line) { return controller.Ask(unit, line); }
    // The sync history that "~COSY:DBUG:SYNC?" writes on the trace: its size line and one line per sync.
    std::string SyncHistory()
    {
        static const std::string head = "SYMA- Sync history size=";
        ChildProcess& program = host.Program();
        const size_t from = program.ErrorOutput().size();
        EXPECT_EQ("RA 00000 ~COSY:DBUG:SYNC", Ask("~COSY:DBUG:SYNC?"));
        size_t start = std::string::npos;
        for (int round = 0; round < 100 && start == std::string::npos; ++round)
        {
            program.WaitForErrorText("never", 100);  // reads what the program wrote meanwhile
            start = program.ErrorOutput().find(head, from);
        }
        if (start == std::string::npos)
            return "";
        const std::string& text = program.ErrorOutput();
        const int syncs = std::atoi(text.c_str() + start + head.size());
        size_t end = text.find('\n', start);
        for (int line = 0; line < syncs && end != std::string::npos; ++line)
            end = text.find('\n', end + 1);
        return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }

    RunningHost host;
    HostController controller;
    const uint16_t unit;
};

TEST(PelkoHostSyncBusTest, SyncsClearsAndCounterChangesOfOneInstanceReachTheOther)
{
    const std::string pipe = "SyncBus-" + std::to_string(getpid());
    Hub hub(pipe);
    TestFolder rootA("PelkoHostSyncBusA");
    TestFolder rootB("PelkoHostSyncBusB");
    Instance a(rootA, 150, pipe, "DEAAB09150");
    Instance b(rootB, 151, pipe, "DEAAB09151");
    ASSERT_TRUE(a.host.Ready() && b.host.Ready());
    // B's first module core (block 4) traces what its sync manager takes from the bus.
    for (const char* line : {"bshell 4", "ton", "set CosyVELTOSyncManager stream"})
        b.host.Program().Type(line);

    for (const char* line : {"COSY:NEW 7", "COSY:SYNC 7,100", "COSY:STRT 7"})
        EXPECT_EQ(0u, b.Ask(line).find("RA 00000")) << line;
    EXPECT_EQ("RA 00000 COSY:STAT 1", b.Ask("COSY:STAT?"));
    // Until the instances have found each other on the bus a sync reaches nobody: A sends it again.
    EXPECT_TRUE(WaitUntil([&] {
        EXPECT_EQ("RA 00000 COSY:SND 100", a.Ask("COSY:SND 100"));
        return b.Ask("COSY:STAT?") == "RA 00000 COSY:STAT 0";
    })) << "B's list waits for the sync that A sends";
    EXPECT_NE(std::string::npos, b.SyncHistory().find(": 100 [")) << b.host.Program().ErrorOutput();

    EXPECT_EQ("RA 00000 COSY:CLR0 100", a.Ask("COSY:CLR0 100"));
    EXPECT_TRUE(WaitUntil([&] {
        const std::string listing = b.SyncHistory();
        return !listing.empty() && listing.find(": 100 [") == std::string::npos;
    }))
        << "A's clear erases the sync on B";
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
    for (Instance* instance : {&a, &b})
    {
        const int status = instance->host.Stop();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << instance->host.Program().ErrorOutput();
    }
}
}  // namespace
