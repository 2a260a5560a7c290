#include "RunningHost.h"
#include "RunningHub.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <unistd.h>

// The remote-service brokers of the program's dynamic cores, from outside: each core's broker learns
// the brokers of the other cores on its bus, in its own program and in another program on the hub, and
// lists them on the debug shell of standard input.
namespace
{
constexpr int BUS_WAIT_MS = 30000;
// The block of the first dynamic core, whose trace the shell's answers come on.
constexpr int FIRST_CORE_BLOCK = 4;
const std::string HEADING = "----- LIST OF MODULES -----\n";

std::string Pipe(const std::string& test)
{
    return "HostRemote-" + std::to_string(getpid()) + "-" + test;
}

// The modules table of the first core's broker once it holds every text of wanted; the last table
// in any case (empty when none came).
std::string WaitForModules(ChildProcess& host, const std::vector<std::string>& wanted)
{
    std::string table;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(BUS_WAIT_MS);
    while (std::chrono::steady_clock::now() < deadline)
    {
        const size_t from = host.ErrorOutput().size();
        host.Type("call RemoteModules()");
        host.WaitForErrorText("never", 200);
        const std::string text = host.ErrorOutput().substr(from);
        const size_t start = text.rfind(HEADING);
        if (start != std::string::npos)
        {
            const size_t end = text.find("\n\n", start + HEADING.size() + 1);
            table = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            bool all = true;
            for (const std::string& line : wanted)
                all = all && table.find(line) != std::string::npos;
            if (all)
                return table;
        }
    }
    return table;
}

void ShellOnFirstCore(ChildProcess& host)
{
    host.Type("bshell " + std::to_string(FIRST_CORE_BLOCK));
    host.Type("ton");
}
}  // namespace

TEST(PelkoHostRemoteTest, TheTwoModuleCoresOfOneProgramLearnEachOther)
{
    TestFolder root("PelkoHostRemoteTwoCores");
    RunningHost host(root, 245, {"/PIPE", Pipe("cores")});
    ASSERT_TRUE(host.Ready());
    ShellOnFirstCore(host.Program());
    const std::string own = "\nnode = 255, id = " + std::string(RunningHost::FIRST_CORE_TYPE) + ":" + host.Serial();
    const std::string other = ", id = " + std::string(RunningHost::SECOND_CORE_TYPE) + ":" + host.Serial();
    const std::string table = WaitForModules(host.Program(), {own, other});
    EXPECT_NE(std::string::npos, table.find(HEADING + own + "\nnode = ")) << table << host.Program().ErrorOutput();
    EXPECT_NE(std::string::npos, table.find(other)) << table;
    EXPECT_EQ(std::string::npos, host.Program().ErrorOutput().find("PANIC"));
    EXPECT_EQ(0, host.Stop());
}

TEST(PelkoHostRemoteTest, TheBrokersOfTwoProgramsOnOneHubLearnEachOther)
{
    const std::string pipe = Pipe("hub");
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder firstRoot("PelkoHostRemoteFirst");
    TestFolder secondRoot("PelkoHostRemoteSecond");
    RunningHost first(firstRoot, 246, {"/PIPE", pipe}, "DEAAB00246");
    RunningHost second(secondRoot, 247, {"/PIPE", pipe}, "DEAAB00247");
    ASSERT_TRUE(first.Ready());
    ASSERT_TRUE(second.Ready());
    ShellOnFirstCore(first.Program());
    const std::string table = WaitForModules(first.Program(), {":DEAAB00246", "P5162K:DEAAB00247", "P5163K:DEAAB00247"});
    for (const char* id : {"P5163K:DEAAB00246", "P5162K:DEAAB00247", "P5163K:DEAAB00247"})
        EXPECT_NE(std::string::npos, table.find(std::string(", id = ") + id)) << table;
    // The second program leaves: its cores go from the table.
    EXPECT_EQ(0, second.Stop());
    std::string after;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(BUS_WAIT_MS);
    do
        after = WaitForModules(first.Program(), {"P5163K:DEAAB00246"});
    while (after.find("DEAAB00247") != std::string::npos && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(std::string::npos, after.find("DEAAB00247")) << after;
    EXPECT_EQ(std::string::npos, first.Program().ErrorOutput().find("PANIC"));
    EXPECT_EQ(0, first.Stop());
    StopHub(hub);
}
