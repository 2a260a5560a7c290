#include "RunningHost.h"
#include "RunningHub.h"
#include "RunningSlaveHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

// The program hosts at most three slave cores: every "/SLAVE" beyond them is named in a line that says
// why no core was made for it, and the three that the bus found first start.
namespace
{
TEST(PelkoHostHostingLimitTest, EachSlaveBeyondTheHostingLimitIsNamedAndTheOthersStart)
{
    const std::vector<std::string> types = {"P5107K", "P5108K", "P5109K", "P5110K", "P5111K", "P5112K", "P5113K"};
    constexpr size_t LIMIT = 3;
    const std::string pipe = "PelkoHostHostingLimit-" + std::to_string(::getpid());
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder root("PelkoHostHostingLimit");
    RunningHost host(root, 169, RunningSlaveHost::Arguments(pipe, types));
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();

    const std::string head = "CoreManagement::AddHostedCore(): 3 hosted cores already run, no core created for ";
    const auto named = [&] {
        std::set<std::string> ids;
        const std::string output = program.ErrorOutput();
        for (size_t at = output.find(head); at != std::string::npos; at = output.find(head, at + 1))
        {
            const size_t from = at + head.size();
            ids.insert(output.substr(from, output.find('\n', from) - from));
        }
        return ids;
    };
    // The cores are made one after another, each over all its phases: the refusals come behind them.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(RunningHost::START_WAIT_MS) * types.size();
    while (named().size() < types.size() - LIMIT && std::chrono::steady_clock::now() < deadline)
        (void)program.WaitForErrorText("\x01", 100);
    const std::set<std::string> refused = named();
    ASSERT_EQ(types.size() - LIMIT, refused.size()) << program.ErrorOutput();
    // Each line names a slave of the command line; each slave not named starts.
    size_t namedSlaves = 0;
    for (size_t i = 0; i < types.size(); ++i)
    {
        const std::string core = types[i] + "_" + RunningSlaveHost::SlaveSerial(i);
        SCOPED_TRACE(core);
        if (refused.count(types[i] + ":" + RunningSlaveHost::SlaveSerial(i)) != 0)
            ++namedSlaves;
        else
            EXPECT_TRUE(program.WaitForErrorText(HostedCoreStartedLine(types[i], RunningSlaveHost::SlaveSerial(i))));
    }
    EXPECT_EQ(refused.size(), namedSlaves);
    EXPECT_EQ(0, host.Stop());
    StopHub(hub);
}
}  // namespace
