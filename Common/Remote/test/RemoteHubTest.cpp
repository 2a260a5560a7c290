// The brokers of two programs on one hub: the provider's program joins after the client's, whose broker
// asks it for the service the client uses; the client then connects to the provider, sends a wrapper and
// a remote signal of its own class, both come back, and it disconnects. A broadcast of the provider's
// program reaches the client's listener whole.
#include "ChildProcess.h"
#include "PipePath.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

namespace
{
constexpr int START_WAIT_MS = 20000;
const std::string PROVIDER_ID = "P5160K:DEAAB00011";

std::unique_ptr<ChildProcess> StartNode(const TestFolder& roots, const std::string& pipe, const std::string& serial,
                                        bool provider)
{
    const std::string root = roots.Path() + "/" + serial;
    std::filesystem::create_directories(root);
    std::vector<std::string> arguments{"/ROOTDIR", root, "/PIPE", pipe, "/TYPE", "P5160K", "/SERIAL", serial};
    if (provider)
        arguments.push_back("/PROVIDER");
    return std::make_unique<ChildProcess>(REMOTE_SERVICE_NODE, arguments);
}

// The socket id of the client's answer number k to "connect"; -1 when it does not come.
long ConnectAnswer(ChildProcess& client, int k)
{
    const std::string tail = " for " + std::to_string(k) + "\n";
    if (!client.WaitForOutputText(tail, START_WAIT_MS))
        return -1;
    std::smatch match;
    const std::string text = client.Output();
    return std::regex_search(text, match, std::regex("rsid ([0-9]+)" + tail)) ? std::stol(match[1]) : -1;
}

// The hub with the client's program and, joined after it, the provider's; they end when the test does.
class RemoteHubTest : public ::testing::Test
{
protected:
    RemoteHubTest()
    {
        EXPECT_TRUE(hub.WaitForOutputLine("VeltoHub: listening on " + PipePath(pipe), START_WAIT_MS));
        client = StartNode(roots, pipe, "DEAAB00012", false);
        EXPECT_TRUE(client->WaitForOutputLine("started", START_WAIT_MS)) << client->ErrorOutput();
        provider = StartNode(roots, pipe, "DEAAB00011", true);
    }
    ~RemoteHubTest() override
    {
        for (ChildProcess* node : {client.get(), provider.get()})
        {
            node->Type("quit");
            EXPECT_EQ(0, node->WaitForEnd(START_WAIT_MS)) << node->Output() << node->ErrorOutput();
        }
        hub.Signal(SIGTERM);
        EXPECT_NE(-1, hub.WaitForEnd(5000));
    }

    // The client's broker asks the new node for the service and reports it offered.
    bool Offered()
    {
        const bool offered = client->WaitForOutputLine("offered " + PROVIDER_ID, START_WAIT_MS);
        EXPECT_TRUE(offered) << client->Output() << client->ErrorOutput() << provider->Output()
                             << provider->ErrorOutput();
        return offered;
    }

    const std::string pipe = "RemoteHub-" + std::to_string(getpid());
    ChildProcess hub{VELTO_HUB, {"/PIPE", pipe}};
    const TestFolder roots{"RemoteHub"};
    std::unique_ptr<ChildProcess> client;
    std::unique_ptr<ChildProcess> provider;
};

TEST_F(RemoteHubTest, AProviderJoiningLaterIsAskedForTheServiceAndItsClientConnectsExchangesAndDisconnects)
{
    ASSERT_TRUE(Offered());
    client->Type("connect " + PROVIDER_ID);
    const long rsid = ConnectAnswer(*client, 1);
    ASSERT_GT(rsid, 0) << client->Output() << client->ErrorOutput();

    client->Type("wrapper");
    EXPECT_TRUE(client->WaitForOutputLine("wrapper back", START_WAIT_MS)) << client->Output();
    client->Type("signal");
    EXPECT_TRUE(client->WaitForOutputLine("signal back 305419896", START_WAIT_MS)) << client->Output();
    client->Type("disconnect");
    EXPECT_TRUE(client->WaitForOutputLine("disconnected", START_WAIT_MS)) << client->Output();
}

// A begin- and an end-of-fraction broadcast are 7 bytes each: the bus carries them to every node in one
// frame, which arrives with its 8 data bytes.
TEST_F(RemoteHubTest, ABroadcastOfOneProgramReachesTheListenerOfTheOtherWhole)
{
    ASSERT_TRUE(Offered());
    for (const char* broadcast : {"broadcast 1 300", "broadcast 2 1"})
    {
        SCOPED_TRACE(broadcast);
        provider->Type(broadcast);
        EXPECT_TRUE(client->WaitForOutputLine(broadcast, START_WAIT_MS)) << client->Output() << client->ErrorOutput();
    }
}
}  // namespace
