#include "RunningHost.h"
#include "RunningSlaveHost.h"
#include "TestFolder.h"
#include "TextOccurrences.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

// A "/SLAVE" whose type no core of the program serves keeps announcing itself on the bus: it is named
// once, and the slaves of the other types beside it start as they would without it.
namespace
{
TEST(PelkoHostUnknownSlaveTest, ASlaveOfNoCoreTypeIsNamedOnceAndTheOthersStart)
{
    const std::vector<std::string> types = {"P5107K", "P5199K", "P5109K"};
    constexpr size_t UNKNOWN = 1;
    const std::string pipe = "PelkoHostUnknownSlave-" + std::to_string(::getpid());
    std::unique_ptr<ChildProcess> hub = StartHub(pipe);
    TestFolder root("PelkoHostUnknownSlave");
    RunningHost host(root, 173, RunningSlaveHost::Arguments(pipe, types));
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();

    const std::string unknown = types[UNKNOWN] + ":" + RunningSlaveHost::SlaveSerial(UNKNOWN);
    const std::string refusal = "no core type for " + types[UNKNOWN] + ", slave " + unknown + " not hosted";
    EXPECT_TRUE(program.WaitForErrorText(refusal)) << program.ErrorOutput();
    for (size_t i = 0; i < types.size(); ++i)
    {
        if (i == UNKNOWN)
            continue;
        SCOPED_TRACE(types[i]);
        EXPECT_TRUE(program.WaitForErrorText(HostedCoreStartedLine(types[i], RunningSlaveHost::SlaveSerial(i))))
            << program.ErrorOutput();
    }
    // The slave kept announcing itself while the others started: it was still named once only.
    EXPECT_EQ(1u, Occurrences(program.ErrorOutput(), refusal));
    EXPECT_EQ(0, host.Stop());
    StopHub(hub);
}
}  // namespace
